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
    std::optional<std::string> text;
    try {
        text = fileManager.readFile(paths.settingsFile());
    } catch (const std::exception&) {
        // An unreadable settings file names no folder: the data folder serves.
    }
    return paths.recordingFolder(text);
}

} // namespace ostrel
