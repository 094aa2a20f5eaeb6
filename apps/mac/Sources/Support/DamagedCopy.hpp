// A stored file that cannot be used is never lost to the write that replaces it: its bytes are
// kept first beside it, as "<name>.damaged" (the last damaged file replaced; an older copy goes).
// Caller's thread; the caller holds the file's own lock, if it has one.
#pragma once

#include <filesystem>

namespace ostrel {

class FileManager;

namespace DamagedCopy {

// <file>.damaged
[[nodiscard]] std::filesystem::path of(const std::filesystem::path& file);

// Copies `file` to of(file), over an older copy. Throws the file-system error: the caller then
// writes nothing over the file.
void keep(const std::filesystem::path& file, FileManager& fileManager);

} // namespace DamagedCopy
} // namespace ostrel
