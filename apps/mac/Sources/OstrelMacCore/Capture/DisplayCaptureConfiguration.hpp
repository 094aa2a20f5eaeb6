// Turns stream settings into the screen stream's configuration. Pure; any thread.
#pragma once

#include "Capture/DisplayStreamSettings.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"

namespace ostrel::DisplayCaptureConfiguration {

// The stream's name in every configuration.
inline constexpr const char* streamName = "Ostrel preview";

// Size, format, pointer and sound from the settings; 48 kHz stereo without this process's own
// sound; three frames in flight; the aspect kept; one frame per 1/rate seconds (a rate below 2
// counts as 1).
void apply(const DisplayStreamSettings& settings, ScreenCaptureConfiguration& configuration);

} // namespace ostrel::DisplayCaptureConfiguration
