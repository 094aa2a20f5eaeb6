// The frames-per-second meter behind the camera and preview status lines: a rolling window of
// arrival times (seconds, oldest first, kept by the callers) turned into a whole rate, and the two
// status lines with the tests that tell them from other messages in the same place. Stateless;
// any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::LiveRate {

// The times t with 0 <= now - t < window, in order: future times and those at the window's age
// or older are dropped.
[[nodiscard]] std::vector<double> retain(const std::vector<double>& times, double now, double window);
// (retained - 1) / span, rounded half away from zero; 0 for fewer than two times or a span below
// 0.05 s.
[[nodiscard]] int framesPerSecond(const std::vector<double>& times, double now, double window);

// "Camera · <name> · <fps> fps".
[[nodiscard]] std::string camera(std::string_view name, int framesPerSecond);
// "Display preview · <width>×<height> · <fps> fps".
[[nodiscard]] std::string preview(int width, int height, int framesPerSecond);
[[nodiscard]] bool isCameraStatus(std::string_view text);
[[nodiscard]] bool isPreviewStatus(std::string_view text);

} // namespace ostrel::LiveRate
