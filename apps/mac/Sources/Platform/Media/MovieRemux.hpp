// Copies compressed samples unchanged into a new MP4 laid out for progressive playback (the index
// before the samples): a movie's first picture track, with its display rotation, and the first
// sound track of the same or of another file. The two are read side by side in time order, packet
// by packet, so memory stays small whatever the movie's length. Backed by libavformat. Any thread;
// never throws.
#pragma once

#include <filesystem>
#include <optional>

namespace ostrel::MovieRemux {

// Writes `output` (replacing what the caller reserved there) from the first picture track of
// `pictures` and, when given, the first sound track of `sound`. False on any failure: a track
// missing, one MP4 cannot carry, a read or write error; the caller then deletes the output.
[[nodiscard]] bool copyTracks(const std::filesystem::path& pictures, const std::optional<std::filesystem::path>& sound,
    const std::filesystem::path& output);

} // namespace ostrel::MovieRemux
