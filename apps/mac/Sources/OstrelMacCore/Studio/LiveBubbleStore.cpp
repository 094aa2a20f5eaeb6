/*
 * Reads and writes two boolean choices in the settings file. load turns a LibraryError into a
 * damaged flag with both choices on, while the two savers share saveFlag, which changes one key
 * under the settings lock and turns exceptions into messages.
 */
#include "Studio/LiveBubbleStore.hpp"

#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
#include "Home/SettingsLock.hpp"
#include "Library/LibrarySettings.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

namespace {

bool flagOrTrue(const nlohmann::json& settings, const char* key)
{
    const auto found = settings.find(key);
    return found == settings.end() || !found->is_boolean() || found->get<bool>();
}

std::optional<std::string> saveFlag(const char* key, bool value, const std::filesystem::path& home,
    FileManager& fileManager)
{
    const LegacyPaths paths {home};
    try {
        // Taken before the read and held until after the write, so that another holder of the lock
        // cannot change the file in between and have its change overwritten by this older copy.
        const SettingsLock lock(paths, fileManager);
        // The whole object is read and written back with one key changed, which is what keeps the
        // other settings. If the read throws, writeSettings is not reached.
        nlohmann::json settings = LibraryDesk::settingsObject(paths.settingsFile(), fileManager);
        settings[key] = value;
        LibraryDesk::writeSettings(settings, paths.settingsFile(), fileManager);
    } catch (const LibraryError& error) {
        return std::string(error.what());
    } catch (const std::exception& error) {
        return StoredFile::failure(error);
    }
    return std::nullopt;
}

} // namespace

LiveBubbleStore::Load LiveBubbleStore::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    nlohmann::json settings;
    try {
        settings = LibraryDesk::settingsObject(LegacyPaths {home}.settingsFile(), fileManager);
    } catch (const LibraryError&) {
        return {true, true, true};
    }
    return {flagOrTrue(settings, "camera_overlay"), flagOrTrue(settings, "hide_bubble_while_recording"), false};
}

std::optional<std::string> LiveBubbleStore::save(bool shown, const std::filesystem::path& home,
    FileManager& fileManager)
{
    return saveFlag("camera_overlay", shown, home, fileManager);
}

std::optional<std::string> LiveBubbleStore::saveHideWhileRecording(bool hide, const std::filesystem::path& home,
    FileManager& fileManager)
{
    return saveFlag("hide_bubble_while_recording", hide, home, fileManager);
}

} // namespace ostrel
