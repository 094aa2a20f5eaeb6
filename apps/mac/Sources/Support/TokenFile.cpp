/*
 * Reads the whole text through StoredFile and trims it before the emptiness test, so a lone
 * newline gives none just as a failed read does.
 */
#include "Support/TokenFile.hpp"

#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

namespace ostrel {

std::optional<std::string> TokenFile::load(const std::filesystem::path& path, const FileManager& fileManager)
{
    const auto text = StoredFile::text(path, fileManager);
    if (!text)
        return std::nullopt;
    auto token = trimmed(*text);
    if (token.empty())
        return std::nullopt;
    return token;
}

} // namespace ostrel
