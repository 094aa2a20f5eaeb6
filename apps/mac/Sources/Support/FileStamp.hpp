// What identifies the file at a path as it stands: its device, inode, size and times. A
// replacement (a new file renamed over it) changes the inode, a write in place its size or times,
// so an equal stamp means the same bytes as when it was taken. Read straight from the disk.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace ostrel {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds

    bool operator==(const FileStamp&) const = default;

    // Were the times set more than a second before now? The file system keeps times in coarse
    // ticks, so a write in place within the tick of an earlier one may leave size and times as
    // they were; a stamp is only trusted to tell a change once it has settled.
    [[nodiscard]] bool isSettled() const;

    // The stamp of what the path leads to (a link is followed); none when nothing can be looked at.
    [[nodiscard]] static std::optional<FileStamp> of(const std::filesystem::path& path);
    [[nodiscard]] static std::optional<FileStamp> of(const char* path);
};

} // namespace ostrel
