// The words of the source strip's cards under the stage: what each card names, and how a screen
// reader hears it. Pure; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::SourceCards {

// "Mic · NR" while noise reduction is on, else "Mic".
[[nodiscard]] std::string micKind(bool noiseReduction);
// Whether the camera is drawn, not only asked for: switched on and with a picture of some width.
// With no camera found the camera's switch and card say it is off.
[[nodiscard]] bool cameraDrawn(bool enabled, std::int64_t pictureWidth);
// The open camera's name while the camera is drawn, else "Off".
[[nodiscard]] std::string cameraName(bool drawn, std::string_view name);
// The open microphone's name; while the feed waits for one that went away, the sentence that says
// so (`loss`); "None" without either.
[[nodiscard]] std::string micName(const std::optional<std::string>& name, const std::optional<std::string>& loss = {});
// "Screen, Display 1".
[[nodiscard]] std::string accessibleLabel(std::string_view kind, std::string_view name);
// "42 percent" (the fraction cut off); empty without a level.
[[nodiscard]] std::string accessibleValue(std::optional<double> level);
// "Choose the mic · nr".
[[nodiscard]] std::string accessibleHint(std::string_view kind);

} // namespace ostrel::SourceCards
