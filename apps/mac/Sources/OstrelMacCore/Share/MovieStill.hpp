// The poster frame of a share: the picture shown half a second into the movie, upright, scaled
// down to fit a square of `maxEdge`, as one JPEG image in memory (quality 0.7). None when the
// movie cannot be opened, has no picture, or the encoder fails. Reads the file on the calling
// thread; any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::MovieStill {

[[nodiscard]] std::optional<std::string> jpeg(const std::filesystem::path& movie, double maxEdge);

} // namespace ostrel::MovieStill
