// The studio presets' twin of LibraryLock: the same `catalog.lock` in the recording folder, held
// with flock(2) for a whole read-modify-write of the catalog's presets. The two are never nested:
// a second open of the file by one holder would wait for the first forever.
//
// The constructor creates the folder with its parents (throwing the file-system error when it
// cannot), then blocks until the lock is granted; it throws StudioPresetError "could not save: <the
// system's text>" when the file cannot be opened or locked. Letting the object go unlocks.
#pragma once

#include <filesystem>

namespace ostrel {

class FileManager;

class CatalogLock {
public:
    CatalogLock(const std::filesystem::path& directory, FileManager& fileManager);
    ~CatalogLock();

    CatalogLock(const CatalogLock&) = delete;
    CatalogLock& operator=(const CatalogLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace ostrel
