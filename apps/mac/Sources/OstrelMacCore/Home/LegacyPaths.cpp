/*
 * Works out the recording folder from a text of settings.json, and the home folder from the
 * environment. Reading and interpreting are kept apart: settingsText() fetches the text, while
 * recordingFolder() and catalogFile() take it as an argument, so a caller that passes both the
 * same text gets a catalog path inside that very folder.
 */
#include "Home/LegacyPaths.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

std::filesystem::path LegacyPaths::recordingFolder(const std::optional<std::string>& settingsText) const
{
    if (!settingsText)
        return dotOstrel();
    const auto settings = nlohmann::json::parse(*settingsText, nullptr, /*allow_exceptions=*/false);
    // Without exceptions, broken JSON comes back as a discarded value; sound JSON that is no
    // object, such as [1], has no key to find.
    if (settings.is_discarded() || !settings.is_object())
        return dotOstrel();
    const auto folder = settings.find("folder");
    if (folder == settings.end() || !folder->is_string())
        return dotOstrel();
    const auto path = trimmed(folder->get<std::string>());
    if (path.empty())
        return dotOstrel();
    return std::filesystem::path(path);
}

std::optional<std::string> LegacyPaths::settingsText(const FileManager& fileManager) const
{
    return StoredFile::text(settingsFile(), fileManager);
}

std::filesystem::path LegacyPaths::catalogFile(const std::optional<std::string>& settingsText) const
{
    return recordingFolder(settingsText) / HomeFiles::catalog;
}

std::filesystem::path LegacyPaths::homeFolder(const std::map<std::string, std::string>& environment, const std::filesystem::path& fallback)
{
    const auto found = environment.find("OSTREL_HOME");
    if (found == environment.end() || found->second.empty())
        return fallback;
    return std::filesystem::path(found->second);
}

} // namespace ostrel
