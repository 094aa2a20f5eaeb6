/*
 * Finds the recording folder by reading the settings text under a home folder and letting
 * LegacyPaths choose the path from it; current() is of() applied to the default home.
 */
#include "Capture/RecordingFolder.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"

#include <optional>
#include <string>

namespace ostrel {

std::filesystem::path RecordingFolder::current(const FileManager& fileManager)
{
    return of(SourceBoard::defaultHome(), fileManager);
}

std::filesystem::path RecordingFolder::of(const std::filesystem::path& home, const FileManager& fileManager)
{
    const LegacyPaths paths{home};
    return paths.recordingFolder(paths.settingsText(fileManager));
}

} // namespace ostrel
