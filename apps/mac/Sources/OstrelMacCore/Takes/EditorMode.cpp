/*
 * Reduces the stored token to one of two modes; the match is exact after trimming, so " single "
 * gives "sequence" while "Single" falls through to "multi", as missing or blank text does.
 */
#include "Takes/EditorMode.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/Text.hpp"
#include "Support/TokenFile.hpp"

namespace ostrel {

std::optional<std::string> EditorMode::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    return TokenFile::load(LegacyPaths{home}.dotOstrel() / HomeFiles::editorMode, fileManager);
}

std::string EditorMode::resolved(const std::optional<std::string>& token)
{
    const auto text = token ? trimmed(*token) : std::string();
    if (text == "sequence" || text == "single")
        return "sequence";
    return "multi";
}

} // namespace ostrel
