/*
 * Serves settings from a JSON object that is read from disk again before each read or change. A
 * change reloads, edits m_values and writes the whole object back, all under m_mutex. Once the
 * file is found damaged, loading and saving both stop and m_values alone carries the settings.
 */
#include "Platform/UserDefaults/FileUserDefaults.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <cstdlib>

namespace ostrel {

FileUserDefaults::FileUserDefaults(std::filesystem::path file, FileManager& fileManager)
    : m_file(std::move(file))
    , m_fileManager(fileManager)
{
}

std::filesystem::path FileUserDefaults::defaultFile()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path folder;
    // An empty variable counts as unset. With neither variable set, the result is
    // /tmp/.config/ostrel/user-defaults.json.
    if (config && *config) {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::filesystem::path(home ? home : "/tmp") / ".config";
    }
    return folder / "ostrel" / "user-defaults.json";
}

// Another process of the studio may have changed the file, so every read looks at it again.
void FileUserDefaults::reloadLocked() const
{
    // Reading again would replace changes that now exist only in m_values.
    if (m_damaged)
        return;
    const auto file = JSONFile::load(m_file, m_fileManager);
    if (file.isMissing()) {
        m_values = nlohmann::json::object();
        return;
    }
    // Valid JSON that is not an object, such as [1, 2], also counts as damaged, because keys need
    // an object.
    if (file.isDamaged() || !file.value.is_object()) {
        m_damaged = true;
        return;
    }
    m_values = file.value;
}

// Owner-only: the settings hold the desktop's screen-cast restore tokens.
void FileUserDefaults::saveLocked()
{
    if (!m_damaged)
        AtomicFile::writeJSON(m_file, m_values, m_fileManager,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::optional<nlohmann::json> FileUserDefaults::value(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    reloadLocked();
    const auto found = m_values.find(key);
    if (found == m_values.end())
        return std::nullopt;
    return *found;
}

void FileUserDefaults::setValue(std::string_view key, const nlohmann::json& value)
{
    std::lock_guard lock(m_mutex);
    // Without this reload, saving the whole object would undo keys another process wrote since the
    // last read.
    reloadLocked();
    m_values[std::string(key)] = value;
    saveLocked();
}

void FileUserDefaults::removeValue(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    reloadLocked();
    m_values.erase(std::string(key));
    saveLocked();
}

UserDefaults& UserDefaults::standard()
{
    static FileUserDefaults defaults(FileUserDefaults::defaultFile(), FileManager::standard());
    return defaults;
}

} // namespace ostrel
