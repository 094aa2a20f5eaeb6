// The size rules every producer of frames sizes its pictures with: even sides, fitting to a long
// edge without enlarging, the size the program has after fit or fill, the record page's caption,
// and nearest-neighbour scaling of BGRA pixels. Pure functions; any thread.
#pragma once

#include "Studio/FramePicture.hpp"
#include "Studio/OutputFrame.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel::OutputSizeMath {

// The long edge the studio preview picture is fitted to.
inline constexpr std::int64_t previewLongEdge = 960;

// 2 below 3; otherwise the number with its lowest bit cleared.
[[nodiscard]] std::int64_t even(std::int64_t n);

// Never enlarges; both sides even and at least 2; the fraction of a scaled side is dropped.
[[nodiscard]] OutputFrame fit(std::int64_t width, std::int64_t height, std::int64_t longEdge);

// The program's size for a source, after the presenter's fit or fill (16:9 or 9:16 fill crops
// first). A source below 2 pixels on a side counts as 1920 × 1080.
[[nodiscard]] OutputFrame delivered(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t longEdge,
    const FramePicture& picture);

// "Output 1920×1246 · 63% of the canvas", or the choice's title while there is no source size.
[[nodiscard]] std::string caption(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t longEdge,
    const FramePicture& picture);

// Nearest neighbour over 4-byte pixels in rows of exactly width × 4 bytes. None for a side below 2
// or a short buffer; the same size gives the input back.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> scale(std::span<const std::uint8_t> bgra,
    std::int64_t width, std::int64_t height, const OutputFrame& to);
// The same into `into`, whose memory is reused (a picture of the same size each time needs none
// new, and no pixel is cleared first); false, `into` untouched, where `scale` gives none.
[[nodiscard]] bool scaleInto(std::span<const std::uint8_t> bgra, std::int64_t width, std::int64_t height,
    const OutputFrame& to, std::vector<std::uint8_t>& into);

} // namespace ostrel::OutputSizeMath
