// The colour matrix of every H.264 and HEVC picture the studio encodes, and the conversions into
// it. Players draw untagged high-definition video as BT.709 and smaller video as BT.601, so the
// studio encodes by that same rule and tags what it encodes: then every player shows the same
// colours. One place decides the matrix, converts BGRA to it, and gives ffmpeg's words for it.
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Both limited (video) range.
enum class ColourMatrix { bt601, bt709 };

namespace VideoColour {

// BT.709 for high definition and above (at least 1280 wide or 720 high, either way up), BT.601
// below it. A size not known yet (0) counts as high definition, what the studio records.
[[nodiscard]] ColourMatrix matrixFor(int width, int height);

// The code point of the matrix's primaries, transfer and matrix coefficients, which are equal for
// both (1 for BT.709, 6 for BT.601's 525-line system), as the SPS and FFmpeg's enums number them.
[[nodiscard]] int codePoint(ColourMatrix matrix);

// ffmpeg's name for the matrix, primaries and transfer: "bt709" or "smpte170m".
[[nodiscard]] std::string_view ffmpegName(ColourMatrix matrix);

// The output options that tag an ffmpeg encode: colour space, primaries, transfer, limited range.
[[nodiscard]] std::vector<std::string> taggingArguments(ColourMatrix matrix);

// A scale filter that converts RGB pictures into the matrix's limited-range YUV; YUV pictures
// pass with their own matrix (ffmpeg's conversion only changes the matrix of RGB input).
[[nodiscard]] std::string conversionFilter(ColourMatrix matrix);

// Options of an ffmpeg scale filter that convert pictures written in `from` (YUV of its matrix in
// the range its frames are tagged with, or RGB) into `to`'s limited-range YUV.
[[nodiscard]] std::string conversionOptions(ColourMatrix from, ColourMatrix to);

// The matrix ffprobe's colour-space word names ("bt709"; "smpte170m" or "bt470bg"); none for any
// other word, "unknown" included.
[[nodiscard]] std::optional<ColourMatrix> matrixNamed(std::string_view ffprobeWord);

// BGRA rows (`stride` bytes apart) of width × height into limited-range 4:2:0 of the matrix: the
// luma plane and either interleaved chroma (NV12, `uv`) or two chroma planes (I420, `u` and `v`).
// Chroma is the average of each 2 × 2 block. False, writing nothing, when a side is under 2 or odd.
bool toNV12(ColourMatrix matrix, const std::uint8_t* bgra, int stride, std::uint8_t* y, int yStride,
    std::uint8_t* uv, int uvStride, int width, int height);
bool toI420(ColourMatrix matrix, const std::uint8_t* bgra, int stride, std::uint8_t* y, int yStride,
    std::uint8_t* u, int uStride, std::uint8_t* v, int vStride, int width, int height);

} // namespace VideoColour
} // namespace ostrel
