// The length of a take movie in whole milliseconds, as the editor, the library and the uploads
// show it, and the size its picture is shown at. Never fails: 0 when the length cannot be read.
// Reads the file on the caller's thread.
#pragma once

#include "Platform/Media/MovieProbe.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace ostrel {

namespace MovieDuration {

[[nodiscard]] std::uint64_t milliseconds(const std::filesystem::path& movie);
// The rule behind milliseconds(): a length that is unknown, not finite, not above zero or too long
// for 64 bits gives 0; otherwise it is rounded to the nearest millisecond, halves away from zero.
[[nodiscard]] std::uint64_t fromSeconds(std::optional<double> seconds);

} // namespace MovieDuration

namespace MovieSize {

// Width and height in points, the rotation of a portrait recording applied; 0 by 0 without picture.
[[nodiscard]] MovieProbe::ShownSize shown(const std::filesystem::path& movie);

} // namespace MovieSize
} // namespace ostrel
