// The waveform the editor timeline draws under a take: at most 480 peaks in 0..1 from the take's
// raw audio side file (the one AudioLevels reads), or from a cache file "<movie file name>.wave.json"
// or "<stem>.wave.json" beside the movie that still matches the movie's size and modification
// time. Results are kept in a small process-wide memory cache; no cache file is ever written.
// Also the slice of a waveform under one clip bar. Nothing here reports an error; any thread, several
// at once (only the cache lookup and store are locked, so two callers may both compute a take).
#pragma once

#include "Takes/AudioLevels.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace EditorStage {

inline constexpr int waveBuckets = 480;

using ostrel::pcmCandidates;

// The movie file's size and modification time in whole ms since 1970 (0 when before it).
struct FileIdentity {
    std::uint64_t bytes = 0;
    std::uint64_t modifiedMs = 0;
    bool operator==(const FileIdentity&) const = default;
};

[[nodiscard]] std::optional<FileIdentity> fileIdentity(const std::filesystem::path& file, const FileManager& fileManager);

// The take's waveform: from memory, else the first matching cache file, else the raw audio, each
// bucket the loudest frame mapped to it rounded to three decimals; empty when there is none.
[[nodiscard]] std::vector<double> waveform(const std::filesystem::path& beside, const FileManager& fileManager);

// The peaks of raw frames in memory, fed `chunkBytes` at a time (at least 1); unrounded. Empty for
// fewer than 4 bytes or no buckets. The chunk size never changes the values.
[[nodiscard]] std::vector<double> peaks(std::string_view stereoPCM, int buckets, std::size_t chunkBytes);

// The values under a clip from `startMs` to `endMs` of a take `durationMs` long: at least one value
// while the clip starts inside the take; empty for an empty clip, waveform or take.
[[nodiscard]] std::vector<double> clipPeaks(const std::vector<double>& waveform, std::uint64_t durationMs,
    std::uint64_t startMs, std::uint64_t endMs);

} // namespace EditorStage
} // namespace ostrel
