// The web copy of a take: the MP4 that is uploaded in place of the movie, laid out for progressive
// playback, with H.264 video of at most 1920 pixels on its long edge at a bit rate suited to its
// size and frame rate, and AAC sound. A source that is already H.264, small enough and not much
// above the target rate is copied as it is (remux); any other is decoded and encoded again through
// the media layer's encoder and writer (libx264, H.264 High at the target rate, a key frame every
// 2 s, turned upright). AAC sound is kept as it is; mono or stereo sound of another kind becomes
// AAC at 128 kb/s; any other sound makes the copy fail. Any failure gives no copy, and the caller
// uploads the source itself.
//
// Copies live in a folder of the temporary folder that belongs to this user alone (0700, checked
// before use), each created fresh under a new name, so another user of a shared /tmp cannot plant
// or read one. The caller owns a returned copy and deletes it when the upload ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace ostrel {

class FileManager;

namespace WebCopy {

inline constexpr int longEdge = 1920;
inline constexpr std::int64_t floorBitrate = 1'500'000;
inline constexpr std::int64_t capBitrate = 8'000'000;
inline constexpr int keyframeSeconds = 2;
inline constexpr std::int64_t audioBitrate = 128'000;

struct Encode {
    int width = 0;
    int height = 0;
    std::int64_t bitrate = 0;
    bool operator==(const Encode&) const = default;
};
struct Remux {
    bool operator==(const Remux&) const = default;
};
using Plan = std::variant<Encode, Remux>;

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// "ostrel-web-copy-<uid>" in the temporary folder.
[[nodiscard]] std::filesystem::path folder();
// The source's stem ("video" when empty) with the extension ".mp4".
[[nodiscard]] std::string uploadName(const std::filesystem::path& source);

// Both sides even and at least 2; scaled to a long edge of 1920 when longer.
[[nodiscard]] Size fitted(int width, int height);
// height × width × effective rate × 0.08 (rates above 30 count half), kept within 1.5 to 8 Mb/s.
[[nodiscard]] std::int64_t targetBitrate(int width, int height, double fps);
// Remux for H.264 of at most 1920 on its long edge whose known rate is at most a quarter above the
// target; otherwise encode at the fitted size and target rate.
[[nodiscard]] Plan plan(bool h264, int width, int height, double fps, std::int64_t bitrate);

// Makes the copy in `in` and returns its location; none on any failure (a copy begun is deleted).
// Blocks the calling thread for the whole copy: call it from background work.
[[nodiscard]] std::optional<std::filesystem::path> make(const std::filesystem::path& source,
    const std::filesystem::path& in, FileManager& fileManager);
// Removes every copy in `in` (a copy half made or left whole by a studio that crashed), when the
// folder is this user's; the studio calls it at start, before any upload runs.
void sweep(const std::filesystem::path& in);

} // namespace WebCopy
} // namespace ostrel
