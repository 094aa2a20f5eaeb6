// A movie of known colours written by the studio's own encoder and writer: bars of equal width
// from left to right, by default navy (0, 0, 128) on the left half and yellow (255, 255, 0) on the
// right, for reading colours back from takes and what is made of them.
#pragma once

#include "Platform/Media/VideoEncoder.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

struct BarColour {
    int red = 0;
    int green = 0;
    int blue = 0;
};
inline constexpr BarColour navyBar {0, 0, 128}, yellowBar {255, 255, 0}, redBar {255, 0, 0};

// BGRA bytes of width × height, the bars from left to right.
[[nodiscard]] std::string colourBarsBGRA(int width, int height, const std::vector<BarColour>& bars = {navyBar, yellowBar});

// One second at 30 frames a second; the writer's error, empty when it was written.
[[nodiscard]] std::string writeColourBars(const std::filesystem::path& movie, int width, int height, VideoCodec codec,
    const std::vector<BarColour>& bars = {navyBar, yellowBar});

// Expects the first picture of a file or stream of bars at width × height to hold navy and yellow
// in BT.709 limited range, within 2 code values: Y/Cb/Cr 24/184/123 and 219/16/138, read a quarter
// and three quarters across on `row` (none: the middle one); of a file, the first picture from
// `seconds` on.
void expectBT709ColourBars(const std::string& input, int width, int height, std::optional<int> row = std::nullopt,
    double seconds = 0);

} // namespace ostrel::testing
