#include "Support/TokenFile.hpp"

#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

namespace ostrel {

std::optional<std::string> TokenFile::load(const std::filesystem::path& path, const FileManager& fileManager)
{
    if (!fileManager.exists(path))
        return std::nullopt;
    try {
        auto token = trimmed(fileManager.readFile(path));
        if (token.empty())
            return std::nullopt;
        return token;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace ostrel
