// The review board of a fresh quick take: its kept ranges shown as numbered spans with their
// start and end in seconds; one is selected, changed, added or removed, every change written into
// the take's timeline document and into the editor's timeline copy, and then the take's
// crash-recovery entry in the studio catalog is closed. Stateless over the movie path.
//
// present and select never throw and report problems in the board's `error`; change, add and
// remove throw EditorError (and write errors) and hold the take's gate from their first read to
// their last write, releasing it before the catalog is touched. A damaged timeline or editor file
// is never overwritten. Caller's thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace ReviewClips {

struct Span {
    std::string id;
    std::uint64_t startMs = 0;
    std::uint64_t endMs = 0;
    std::string title; // "Clip 2: 1.5s – 4.0s"

    bool operator==(const Span&) const = default;
};

struct Board {
    std::vector<Span> spans;
    int selected = 0;
    std::uint64_t durationMs = 0;
    std::string startText = "0.0";
    std::string endText = "0.0";
    std::string error;

    [[nodiscard]] static Board empty() { return {}; }
    bool operator==(const Board&) const = default;
};

inline constexpr std::string_view addLabel = "Add this range";
inline constexpr std::string_view removeLabel = "Remove";
inline constexpr std::string_view startLabel = "Start (seconds)";
inline constexpr std::string_view endLabel = "End (seconds)";
inline constexpr std::string_view badOrder = "A clip has to end after it starts.";
inline constexpr std::string_view pastEnd = "A clip cannot run past the end of the take.";
inline constexpr std::string_view notOnDisk = "that take is not on disk";

// The board with the first span selected; `durationMs` 0 when the movie reports none.
[[nodiscard]] Board present(const std::filesystem::path& video, std::uint64_t durationMs, const FileManager& fileManager);
// The board with span `index` selected, clamped to the spans.
[[nodiscard]] Board select(const std::filesystem::path& video, int index, std::uint64_t durationMs,
    const FileManager& fileManager);

// Throw "that clip is not on the timeline" for an index outside the spans, badOrder, pastEnd, a
// damage notice, "damaged" for an editor file that is JSON but no editor document, or notOnDisk.
[[nodiscard]] Board change(const std::filesystem::path& video, int index, std::uint64_t startMs, std::uint64_t endMs,
    std::uint64_t durationMs, const LegacyPaths& paths, FileManager& fileManager);
[[nodiscard]] Board add(const std::filesystem::path& video, std::uint64_t startMs, std::uint64_t endMs,
    std::uint64_t durationMs, const LegacyPaths& paths, FileManager& fileManager);
// The last span is never removed: with one span the board is answered unchanged.
[[nodiscard]] Board remove(const std::filesystem::path& video, int index, std::uint64_t durationMs,
    const LegacyPaths& paths, FileManager& fileManager);

// A seconds text as milliseconds, read with "." decimals whatever the locale; none for a blank,
// unreadable, negative, infinite or too large value.
[[nodiscard]] std::optional<std::uint64_t> milliseconds(std::string_view seconds);
// One decimal: 1500 gives "1.5".
[[nodiscard]] std::string secondsText(std::uint64_t ms);

} // namespace ReviewClips
} // namespace ostrel
