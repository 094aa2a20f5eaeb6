// Encodes a BGRA picture as baseline JPEG data with the system's JPEG encoder (FFmpeg's mjpeg),
// at its default quality. Any thread; nothing is shared between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ostrel::JPEGWriter {

// None when the sizes are refused (a side below 1 or above 16384, rows shorter than width × 4)
// or the encoder fails.
[[nodiscard]] std::optional<std::string> encodeBGRA(const std::uint8_t* pixels, int width, int height,
    std::size_t bytesPerRow);

} // namespace ostrel::JPEGWriter
