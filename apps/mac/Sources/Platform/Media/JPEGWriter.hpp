// Encodes a BGRA picture as baseline JPEG data with the system's JPEG encoder (FFmpeg's mjpeg), at
// its default (high) quality or a chosen one. Any thread; nothing is shared between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::JPEGWriter {

// None when the sizes are refused (a side below 1 or above 16384, rows shorter than width × 4)
// or the encoder fails. `quality` runs from 0 (smallest) to 1 (best), as image encoders take a
// lossy compression quality; values outside are clamped.
[[nodiscard]] std::optional<std::string> encodeBGRA(const std::uint8_t* pixels, int width, int height,
    std::size_t bytesPerRow, std::optional<double> quality = std::nullopt);

// The mjpeg quantiser scale (2 best … 31 smallest) a quality stands for; none gives the default 3.
[[nodiscard]] int quantizerFor(std::optional<double> quality);

} // namespace ostrel::JPEGWriter
