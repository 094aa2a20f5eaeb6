// settings.json in the data folder: the recording folder and the cloud-storage settings, read and
// written by the library desk. Every writer merges: it reads the whole object, changes its own
// keys and writes the whole object back (mode 0600) under SettingsLock, so keys of other
// subsystems and unknown keys survive. The cloud secret access key lives in the keychain and never
// in the file; an older file's clear-text "secret_access_key" moves to the keychain on the next
// write and leaves the file.
//
// Throws LibraryError with the library's sentences, KeychainError, or the file-system error of a
// failed write. Runs on the caller's thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
class Keychain;
struct LegacyPaths;
struct LibraryView;

// What the settings page shows of the cloud-storage settings; the secret itself never leaves the
// store, only whether one is saved.
struct CloudStorage {
    bool enabled = false;
    std::string endpoint;
    std::string bucket;
    std::string region = "auto";
    std::string accessKeyID;
    bool secretSaved = false;
    bool operator==(const CloudStorage&) const = default;
};

namespace LibraryDesk {

inline constexpr const char* damagedSettings = "settings.json is damaged and was not replaced";
inline constexpr const char* missingRecordingFolder =
    "The recording folder is missing. Choose a folder that is still connected.";
// The keychain account of the cloud secret access key (service "com.ostrel.desktop").
inline constexpr std::string_view cloudSecretAccount = "cloud-secret-access-key";

// The settings object; an empty object when there is no file. Throws LibraryError
// damagedSettings for an unreadable, empty, non-JSON or non-object file.
[[nodiscard]] nlohmann::json settingsObject(const std::filesystem::path& url, const FileManager& fileManager);

// The keys of a settings object whose values their readers do not take (a "folder" that is not a
// text, a "camera_overlay" that is not a Boolean, ...), sorted. They read as not set.
[[nodiscard]] std::vector<std::string> wrongTypedSettings(const nlohmann::json& settings);

// What Settings says while settings.json cannot be used (as settingsObject finds it), or while
// values in it have the wrong types: the file, its folder, and what the studio does meanwhile;
// none for a usable or missing file. Never throws.
[[nodiscard]] std::optional<std::string> damagedSettingsNote(const LegacyPaths& paths, const FileManager& fileManager);

// Writes the object pretty-printed with sorted keys, atomically, owner read and write only.
void writeSettings(const nlohmann::json& settings, const std::filesystem::path& url, FileManager& fileManager);

// A directory at the path passes; otherwise it is created. Throws LibraryError
// missingRecordingFolder when something else lies there or it cannot be made.
void ensureRecordingDirectory(const std::filesystem::path& url, FileManager& fileManager);

// The one read-modify-write of settings.json for every subsystem: under SettingsLock, reads the
// object (a damaged file is refused and left alone), lets `change` edit it, moves a clear-text
// secret into the keychain, and writes it back. Returns the object as written. What `change`
// throws ends the operation with nothing written.
nlohmann::json editSettings(const LegacyPaths& paths, FileManager& fileManager, Keychain& keychain,
    const std::function<void(nlohmann::json& settings)>& change);

// Makes `folder` (trimmed) the recording folder and returns what the catalog found there says
// beside its takes (LibraryScope::offers).
// A blank folder changes nothing. The catalog left behind records the new place under "settings"
// -> "recording_folder"; it is not moved. Throws LibraryError or the file-system error.
LibraryView setStorageFolder(const LegacyPaths& paths, std::string_view folder, FileManager& fileManager,
    Keychain& keychain);

// The cloud settings of a settings object; never fails (an unreachable keychain counts as no
// saved secret there).
[[nodiscard]] CloudStorage cloud(const nlohmann::json& settings, Keychain& keychain);

[[nodiscard]] CloudStorage cloudStorage(const LegacyPaths& paths, const FileManager& fileManager, Keychain& keychain);

// Stores the cloud settings and returns them as stored. A blank access key id or secret keeps the
// saved one; a blank region becomes "auto"; endpoint and bucket are stored trimmed, even empty.
// A secret the keychain refuses ends the operation before anything is written.
CloudStorage setCloudStorage(const LegacyPaths& paths, bool enabled, std::string_view endpoint,
    std::string_view bucket, std::string_view region, std::string_view accessKeyID, std::string_view secret,
    FileManager& fileManager, Keychain& keychain);

} // namespace LibraryDesk
} // namespace ostrel
