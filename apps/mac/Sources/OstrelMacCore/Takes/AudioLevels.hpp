// A take's raw audio side files and the loudness of its sound in 20 ms windows. The raw files are
// headerless two-channel signed 16-bit little-endian frames at 48 000 frames a second, named
// "<movie file name>.<suffix>" or "<stem>.<suffix>" for the suffixes "mix.pcm", "system.pcm",
// "mic.pcm" and "camera.pcm", tried in that order; only the first usable one is read. Clean cut
// uses the levels to confirm that a gap between words is quiet; the waveform reads the same file.
//
// Nothing here reports an error: no usable file, or a read that fails, gives none. One pass in
// 64 KiB chunks, so memory does not grow with the take. Any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class FileManager;

// An open raw audio file, positioned at its first byte, and its number of whole frames. The
// handle closes when the value goes.
struct PCMSidecar {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> handle{nullptr, &std::fclose};
    std::int64_t frames = 0;
    std::filesystem::path path;
};

// The candidate files of a movie, in the order they are tried.
[[nodiscard]] std::vector<std::filesystem::path> pcmCandidates(const std::filesystem::path& movie);

// The first candidate that exists, has a size above 3 bytes and opens; none otherwise.
[[nodiscard]] std::optional<PCMSidecar> openPCMSidecar(const std::filesystem::path& beside, const FileManager& fileManager);

struct AudioLevels {
    static constexpr std::uint64_t windowMs = 20;
    static constexpr std::size_t windowFrames = 960;
    static constexpr int frameRate = 48000;

    std::vector<double> rms; // one per 20 ms window from the file's start; 0 silence, 1 full scale

    // The levels of the take's raw audio; none without a usable file, for an empty one, or when a
    // read fails.
    [[nodiscard]] static std::optional<AudioLevels> read(const std::filesystem::path& beside, const FileManager& fileManager);

    // Whether at least 85 % of the 20 ms windows the range touches are below 0.01 (−40 dB); false
    // for an empty range or one reaching past the measured sound.
    [[nodiscard]] bool isQuiet(std::uint64_t startMs, std::uint64_t endMs) const;

    bool operator==(const AudioLevels&) const = default;
};

} // namespace ostrel
