// The data folder a running studio began with, as it stood then (its device and inode). Renamed
// away or removed while the studio runs, it is never made again behind the user's back, with a
// fresh catalog and a looser mode than the one it had: the folders the studio makes in its place
// are refused, and the pages and the record press say it went away. Moved back, it is the same
// folder again. Any thread; nothing throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::HeldFolder {

// Remembers the folder as it stands now, in place of one held before; nothing is held when it
// is not there.
void hold(const std::filesystem::path& folder);

// The held folder when it is no longer there as it was (gone, or another one in its place); none
// while it is, or when nothing is held.
[[nodiscard]] std::optional<std::filesystem::path> lost();

// The held folder when `path` is it or lies in it and it is lost: making that path would make it
// again, and a failure there is the folder's going away. None for a path elsewhere.
[[nodiscard]] std::optional<std::filesystem::path> lostAt(const std::filesystem::path& path);

// "The data folder /home/a/.ostrel went away while Ostrel ran (it was moved or removed): nothing
// more is recorded or saved until it is back, or Ostrel starts again."
[[nodiscard]] std::string lostSentence(const std::filesystem::path& folder);

} // namespace ostrel::HeldFolder
