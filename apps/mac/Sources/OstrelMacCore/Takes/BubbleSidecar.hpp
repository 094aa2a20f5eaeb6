// The bubble track written beside every take movie: the bubble samples noted while recording
// become bubble segments at stop, stored as "<movie file name>.bubbles.json", and read back by the
// take editor.
//
// Nothing here fails outwardly: a write that cannot be made leaves the take without a track (or
// with its previous one), and an unusable track reads as none. Any thread.
#pragma once

#include "Takes/BubbleSegment.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

// One state of the bubble, from `atMs` of recording time on.
struct BubbleSample {
    std::uint64_t atMs = 0;
    double x = 1;
    double y = 1;
    double size = 0.22; // fraction of the program picture's width
    std::string shape;
    bool operator==(const BubbleSample&) const = default;
};

namespace BubbleSidecar {

// Consecutive, non-empty segments from the samples (sorted by time; unusable and repeated ones
// dropped), the last reaching durationMs. `shape` is used only when no usable sample remains; an
// unknown name then gives no segments.
[[nodiscard]] std::vector<BubbleSegment> segments(std::uint64_t durationMs, const std::string& shape,
    const std::vector<BubbleSample>& samples);

// Writes the track beside the movie; an empty list writes nothing.
void store(const std::vector<BubbleSegment>& segments, const std::filesystem::path& beside, FileManager& fileManager);

// The segments in file order; none when there is no file, or it is empty, unreadable, not a JSON
// array, or any element is damaged.
[[nodiscard]] std::optional<std::vector<BubbleSegment>> read(const std::filesystem::path& beside,
    const FileManager& fileManager);

// take-….mp4 gives take-….mp4.bubbles.json in the same folder.
[[nodiscard]] std::filesystem::path file(const std::filesystem::path& beside);

} // namespace BubbleSidecar
} // namespace ostrel
