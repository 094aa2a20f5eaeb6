/*
 * Copies the stream settings into the platform's configuration beside fixed values, leaving fields
 * it does not name as the caller set them.
 */
#include "Capture/DisplayCaptureConfiguration.hpp"

#include <algorithm>
#include <limits>

namespace ostrel {

namespace {

// The settings hold 64-bit sides and the configuration takes int: a negative side becomes 0 and an
// oversized one the largest int, instead of a wrapped number.
int side(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

void DisplayCaptureConfiguration::apply(const DisplayStreamSettings& settings, ScreenCaptureConfiguration& configuration)
{
    configuration.width = side(settings.width);
    configuration.height = side(settings.height);
    configuration.pixelFormat = settings.pixelFormat;
    configuration.showsCursor = settings.showsCursor;
    configuration.capturesAudio = settings.capturesAudio;
    configuration.sampleRate = 48000;
    configuration.channelCount = 2;
    configuration.excludesCurrentProcessAudio = true;
    configuration.queueDepth = 3;
    configuration.scalesToFit = false;
    configuration.preservesAspectRatio = true;
    // The floor of 1 keeps the division below from meeting zero or a negative rate. A rate of 60
    // gives 16,666,666 ns, as the integer division drops the remainder.
    const std::int64_t rate = settings.framesPerSecond < 2 ? 1 : settings.framesPerSecond;
    configuration.minimumFrameInterval = std::chrono::nanoseconds(1'000'000'000 / rate);
    configuration.repeatsStillFrames = settings.repeatsStillFrames;
    configuration.streamName = streamName;
    configuration.capturesMicrophone = false;
}

} // namespace ostrel
