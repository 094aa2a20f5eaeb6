/*
 * Reads, checks and rewrites the settings file, and keeps the cloud secret in the keychain. Both
 * setters pass a change function to editSettings, which holds the lock while it loads the object,
 * applies the change, moves a clear-text secret out and writes the result. A throw before the
 * write leaves the file as it was. cloudStorage and damagedSettingsNote only read, and do not take
 * that lock here. Cloud settings are reported through cloud(), which tells whether a secret exists
 * but does not return it.
 */
#include "Library/LibrarySettings.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Home/SettingsLock.hpp"

#include "Platform/Keychain/Keychain.hpp"
#include "Platform/Keychain/KeychainError.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/DamagedFileLog.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Support/WordList.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ostrel {

static constexpr const char* oldSecretKey = "secret_access_key";

nlohmann::json LibraryDesk::settingsObject(const std::filesystem::path& url, const FileManager& fileManager)
{
    // Missing and damaged are kept apart: a missing file may start as an empty object, but a
    // damaged one has to stop the caller, since editSettings would otherwise write a nearly empty
    // object over whatever can still be rescued.
    auto file = JSONFile::load(url, fileManager);
    if (file.isMissing())
        return nlohmann::json::object();
    if (file.isDamaged() || !file.value.is_object()) {
        DamagedFileLog::note(url, file.damagedSentence(url));
        throw LibraryError(damagedSettings);
    }
    return deepValue(std::move(file.value));
}

namespace {

// What a reader accepts: folderText a string only, text also a number because LibraryRules::string
// turns 7 into "7", flag a Boolean or a number, boolean a Boolean only. An endpoint of 7 therefore
// fits, but a folder of 7 does not.
enum class SettingsValueType { folderText, text, flag, boolean };

// The keys of the file whose readers take only some JSON types, and what each reader takes.
constexpr std::array<std::pair<std::string_view, SettingsValueType>, 10> settingsValueTypes {{
    {"folder", SettingsValueType::folderText},
    {"cloud_enabled", SettingsValueType::flag},
    {"endpoint", SettingsValueType::text},
    {"bucket", SettingsValueType::text},
    {"region", SettingsValueType::text},
    {"access_key_id", SettingsValueType::text},
    {"secret_access_key", SettingsValueType::text},
    {"camera_overlay", SettingsValueType::boolean},
    {"hide_bubble_while_recording", SettingsValueType::boolean},
    {"auto_upload", SettingsValueType::boolean},
}};

bool settingsValueFits(const nlohmann::json& value, SettingsValueType type)
{
    switch (type) {
    case SettingsValueType::folderText:
        return value.is_string();
    case SettingsValueType::text:
        return value.is_string() || value.is_number();
    case SettingsValueType::flag:
        return value.is_boolean() || value.is_number();
    case SettingsValueType::boolean:
        return value.is_boolean();
    }
    return false;
}

} // namespace

std::vector<std::string> LibraryDesk::wrongTypedSettings(const nlohmann::json& settings)
{
    std::vector<std::string> keys;
    for (const auto& [key, type] : settingsValueTypes)
        if (const auto* value = member(settings, key); value && !settingsValueFits(*value, type))
            keys.emplace_back(key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<std::string> LibraryDesk::damagedSettingsNote(const LegacyPaths& paths, const FileManager& fileManager)
{
    nlohmann::json settings;
    try {
        // A file that cannot be used at all gets its note from the catch and returns there; the
        // key-by-key check below runs only on an object that loaded.
        settings = settingsObject(paths.settingsFile(), fileManager);
    } catch (const LibraryError&) {
        // Read again only for the sentence, bounded like any read of the file.
        const std::string sentence = JSONFile::loadObject(paths.settingsFile(), fileManager).damagedSentence(paths.settingsFile());
        return sentence + ". Until it is mended or moved aside the studio records into "
            + paths.dotOstrel().string()
            + ", and what it keeps there (the recording folder, cloud storage, automatic upload) cannot be changed.";
    }
    const std::vector<std::string> wrong = wrongTypedSettings(settings);
    if (wrong.empty())
        return std::nullopt;
    std::vector<std::string> quoted;
    for (const std::string& key : wrong)
        quoted.push_back("\"" + key + "\"");
    const std::string named = listedInWords(quoted);
    const std::filesystem::path file = paths.settingsFile();
    std::string note = file.filename().string() + " in " + file.parent_path().string() + " is damaged: " + named
        + (wrong.size() == 1 ? " holds a value of the wrong type, which counts as not set until it is mended."
                             : " hold values of the wrong type, which count as not set until they are mended.");
    // A wrong folder also changes where recordings go, so it gets a sentence of its own. The
    // search uses the bare keys, not the quoted ones.
    if (std::find(wrong.begin(), wrong.end(), "folder") != wrong.end())
        note += " Until then the studio records into " + paths.dotOstrel().string() + ".";
    return note;
}

void LibraryDesk::writeSettings(const nlohmann::json& settings, const std::filesystem::path& url, FileManager& fileManager)
{
    AtomicFile::writeJSON(url, settings, fileManager, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    fileManager.setPermissions(url, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void LibraryDesk::ensureRecordingDirectory(const std::filesystem::path& url, FileManager& fileManager)
{
    if (fileManager.exists(url)) {
        if (!fileManager.isDirectory(url))
            throw LibraryError(missingRecordingFolder);
        return;
    }
    try {
        fileManager.createDirectories(url);
    } catch (const std::filesystem::filesystem_error&) {
        throw LibraryError(missingRecordingFolder);
    }
    // Asked again after creation, so a path that still is not a directory is refused with the same
    // sentence as the other failures.
    if (!fileManager.isDirectory(url))
        throw LibraryError(missingRecordingFolder);
}

// A stored but blank secret counts as none. KeychainError passes through, and the two callers
// treat it differently: moveOldSecret keeps the clear-text key, while cloud() reports no saved
// secret.
static bool keychainHoldsSecret(Keychain& keychain)
{
    const auto saved = keychain.read(LibraryDesk::cloudSecretAccount);
    return saved && !isBlank(*saved);
}

// An older settings file keeps the cloud secret in clear text. It moves into the keychain unless
// the keychain already holds a newer one; while the keychain cannot be reached the key stays, so
// the secret is never lost.
static void moveOldSecret(nlohmann::json& settings, Keychain& keychain)
{
    const auto found = settings.find(oldSecretKey);
    if (found == settings.end())
        return;
    // A blank or non-string value holds no secret to save, so it skips the keychain and is simply
    // erased below.
    if (found->is_string() && !isBlank(found->get<std::string>())) {
        try {
            if (!keychainHoldsSecret(keychain))
                keychain.write(LibraryDesk::cloudSecretAccount, trimmed(found->get<std::string>()));
        } catch (const KeychainError&) {
            // Returning here skips the erase, and the next editSettings call tries the move again.
            return;
        }
    }
    settings.erase(oldSecretKey);
}

nlohmann::json LibraryDesk::editSettings(const LegacyPaths& paths, FileManager& fileManager, Keychain& keychain,
    const std::function<void(nlohmann::json& settings)>& change)
{
    // Held until the function returns, so no other holder of this lock can change the file between
    // the read and the write.
    const SettingsLock lock(paths, fileManager);
    auto settings = settingsObject(paths.settingsFile(), fileManager);
    // Runs before the secret is moved: a change that stores a new secret erases the old key
    // itself, and moveOldSecret then finds nothing to do.
    change(settings);
    moveOldSecret(settings, keychain);
    writeSettings(settings, paths.settingsFile(), fileManager);
    return settings;
}

LibraryView LibraryDesk::setStorageFolder(const LegacyPaths& paths, std::string_view folder, FileManager& fileManager,
    Keychain& keychain)
{
    const auto path = trimmed(folder);
    if (path.empty())
        return load(paths, fileManager, LibraryScope::offers);
    editSettings(paths, fileManager, keychain, [&](nlohmann::json& settings) {
        // Checked first, so an unusable folder throws before the old catalog or the settings are
        // touched.
        ensureRecordingDirectory(path, fileManager);
        // The catalog left behind notes where the library went; a file in the old folder's
        // place has no catalog to note it in.
        const auto oldFolder = catalogURL(paths, fileManager).parent_path();
        if (!fileManager.exists(oldFolder) || fileManager.isDirectory(oldFolder)) {
            // Runs while the settings file still names the old folder, so the note lands in the
            // catalog being left. If this edit throws, the new folder is not written to the
            // settings.
            edit(paths, fileManager, {}, [&path](nlohmann::json& catalog) {
                auto* stored = catalog.contains("settings") ? &catalog["settings"] : nullptr;
                // Starts from a copy of the stored section so that its other keys survive; a
                // missing or non-object section starts empty.
                auto section = stored && stored->is_object() ? *stored : nlohmann::json::object();
                section["recording_folder"] = path;
                catalog["settings"] = std::move(section);
            }, LibraryScope::offers);
        }
        settings["folder"] = path;
    });
    // By now the lock is released and the file names the new folder, so this load reads the
    // library found there.
    return load(paths, fileManager, LibraryScope::offers);
}

CloudStorage LibraryDesk::cloud(const nlohmann::json& settings, Keychain& keychain)
{
    CloudStorage storage;
    storage.enabled = flag(member(settings, "cloud_enabled"));
    storage.endpoint = LibraryRules::text(settings, "endpoint");
    storage.bucket = LibraryRules::text(settings, "bucket");
    storage.accessKeyID = LibraryRules::text(settings, "access_key_id");
    const auto region = trimmed(LibraryRules::text(settings, "region"));
    storage.region = region.empty() ? "auto" : region;
    const auto* oldSecret = member(settings, oldSecretKey);
    // A clear-text secret that has not moved yet counts as saved, and the keychain is then not
    // asked at all.
    storage.secretSaved = oldSecret && oldSecret->is_string() && !isBlank(oldSecret->get<std::string>());
    if (!storage.secretSaved) {
        try {
            storage.secretSaved = keychainHoldsSecret(keychain);
        } catch (const KeychainError&) {
            storage.secretSaved = false;
        }
    }
    return storage;
}

CloudStorage LibraryDesk::cloudStorage(const LegacyPaths& paths, const FileManager& fileManager, Keychain& keychain)
{
    return cloud(settingsObject(paths.settingsFile(), fileManager), keychain);
}

CloudStorage LibraryDesk::setCloudStorage(const LegacyPaths& paths, bool enabled, std::string_view endpoint,
    std::string_view bucket, std::string_view region, std::string_view accessKeyID, std::string_view secret,
    FileManager& fileManager, Keychain& keychain)
{
    const auto written = editSettings(paths, fileManager, keychain, [&](nlohmann::json& settings) {
        settings["cloud_enabled"] = enabled;
        settings["endpoint"] = trimmed(endpoint);
        settings["bucket"] = trimmed(bucket);
        const auto trimmedRegion = trimmed(region);
        settings["region"] = trimmedRegion.empty() ? "auto" : trimmedRegion;
        const auto keyID = trimmed(accessKeyID);
        if (!keyID.empty())
            settings["access_key_id"] = keyID;
        const auto newSecret = trimmed(secret);
        // Callers learn only whether a secret is saved, not its text, so a blank one has to mean
        // keep, not delete.
        if (!newSecret.empty()) {
            // Comes before the erase and before the file is written: if the keychain throws, the
            // file still holds whatever secret it had.
            keychain.write(cloudSecretAccount, newSecret);
            // The new secret replaces a clear-text one an older file still holds.
            settings.erase(oldSecretKey);
        }
    });
    return cloud(written, keychain);
}

} // namespace ostrel
