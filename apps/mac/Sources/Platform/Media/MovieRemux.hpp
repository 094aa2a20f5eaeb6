// Copies the compressed samples of a movie's first picture track, and optionally of its first
// sound track, unchanged into a new MP4 laid out for progressive playback (the index before the
// samples). The picture keeps its display rotation. Reads and writes packet by packet, so memory
// stays small whatever the movie's length. Backed by libavformat. Any thread; never throws.
#pragma once

#include <filesystem>

namespace ostrel::MovieRemux {

// Writes `output` (replacing what the caller reserved there). False on any failure: no picture
// track, a track MP4 cannot carry, a read or write error; the caller then deletes the output.
[[nodiscard]] bool copyTracks(const std::filesystem::path& source, const std::filesystem::path& output,
    bool includeAudio);

} // namespace ostrel::MovieRemux
