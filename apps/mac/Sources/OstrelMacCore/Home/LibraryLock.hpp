// The exclusive lock of a recording folder: `catalog.lock` beside `studio-catalog.json`, held with
// flock(2) for the whole read-modify-write of one catalog transaction. It serialises the windows of
// one process and separate processes alike. The lock belongs to the open file description, so a
// holder must never take it again (through LibraryLock or the presets' twin lock): the second open
// would wait for the first forever, even inside one process.
//
// The constructor blocks until the lock is granted and throws LibraryError "could not save: <the
// system's text>" when the file cannot be opened or locked, or the file-system error when the
// folder cannot be created. Any thread; one object is used by one thread.
#pragma once

#include "Home/HomeFiles.hpp"

#include <filesystem>
#include <string_view>

namespace ostrel {

class FileManager;

class LibraryLock {
public:
    static constexpr std::string_view fileName = HomeFiles::catalogLock;

    LibraryLock(const std::filesystem::path& directory, FileManager& fileManager);
    ~LibraryLock();

    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;

    [[nodiscard]] int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

namespace detail {
// Opens (creating with mode 0644) and flocks the file; throws LibraryError "could not save: …".
// Returns the descriptor, which the caller closes to let go.
[[nodiscard]] int lockFile(const std::filesystem::path& path);
} // namespace detail

} // namespace ostrel
