// The exclusive lock around every read-modify-write of settings.json: "settings.lock" beside it in
// the data folder, held with flock(2). Several subsystems write the same file (the library, the
// bubble store, uploads); without it two overlapping writers drop each other's keys.
//
// Blocks until granted; throws LibraryError "could not save: …" or the file-system error when the
// data folder cannot be created. Never take it while holding the catalog lock.
#pragma once

#include "Home/HomeFiles.hpp"

#include <string_view>

namespace ostrel {

class FileManager;
struct LegacyPaths;

class SettingsLock {
public:
    static constexpr std::string_view fileName = HomeFiles::settingsLock;

    SettingsLock(const LegacyPaths& paths, FileManager& fileManager);
    ~SettingsLock();

    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
    int m_fd = -1;
};

} // namespace ostrel
