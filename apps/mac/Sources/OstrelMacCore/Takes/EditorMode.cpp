#include "Takes/EditorMode.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

namespace ostrel {

std::optional<std::string> EditorMode::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    const auto file = LegacyPaths{home}.dotOstrel() / HomeFiles::editorMode;
    if (!fileManager.exists(file))
        return std::nullopt;
    try {
        auto token = trimmed(fileManager.readFile(file));
        if (token.empty())
            return std::nullopt;
        return token;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string EditorMode::resolved(const std::optional<std::string>& token)
{
    const auto text = token ? trimmed(*token) : std::string();
    if (text == "sequence" || text == "single")
        return "sequence";
    return "multi";
}

} // namespace ostrel
