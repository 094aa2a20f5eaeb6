// The video codec recordings are made with. Plain values; any thread.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace ostrel {

enum class RecordCodec { h264, hevc };

namespace RecordCodecs {

inline constexpr std::array<RecordCodec, 2> allCases{RecordCodec::h264, RecordCodec::hevc};

// "h264", "hevc": also what presets and codec.json store.
[[nodiscard]] std::string_view rawValue(RecordCodec codec);
// "H.264", "HEVC".
[[nodiscard]] std::string_view title(RecordCodec codec);
// "H.264 · MP4".
[[nodiscard]] std::string line(RecordCodec codec);
// Trimmed and lower-cased "hevc" is HEVC; every other text H.264.
[[nodiscard]] RecordCodec parse(std::string_view text);

} // namespace RecordCodecs
} // namespace ostrel
