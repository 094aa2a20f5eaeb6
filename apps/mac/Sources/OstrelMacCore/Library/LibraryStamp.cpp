/*
 * Asks the file manager for the time and size of each file in a fixed order: settings, recording
 * folder, the named files inside it, then the caller's extras. Stamps compare that list in order,
 * so the same extras passed in another order make an unequal stamp.
 */
#include "Library/LibraryStamp.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"
#include "Takes/EditorWatch.hpp"

#include <algorithm>
#include <utility>

namespace ostrel {

LibraryStamp LibraryStamp::read(const LegacyPaths& paths, const std::vector<std::filesystem::path>& others,
    std::vector<std::string> open, const FileManager& fileManager)
{
    LibraryStamp stamp;
    const auto look = [&](const std::filesystem::path& path) {
        stamp.m_files.push_back({path, fileManager.modificationTime(path), fileManager.fileSize(path)});
    };
    look(paths.settingsFile());
    const std::filesystem::path root = paths.recordingFolder(paths.settingsText(fileManager));
    look(root);
    for (const std::string_view name : {HomeFiles::catalog, HomeFiles::recoveryOpen, HomeFiles::takeLayout})
        look(root / name);
    for (const auto& other : others)
        look(other);
    // Sorted so that the same open takes listed in another order still compare equal.
    std::sort(open.begin(), open.end());
    stamp.m_open = std::move(open);
    stamp.m_watched = EditorWatch::shared().paths();
    return stamp;
}

} // namespace ostrel
