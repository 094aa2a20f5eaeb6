#include "Support/StoredFile.hpp"

#include "Support/FileManager.hpp"

#include <exception>

namespace ostrel {

StoredFile StoredFile::read(const std::filesystem::path& path, const FileManager& fileManager)
{
    if (!fileManager.exists(path))
        return {Kind::missing, {}};
    if (const auto size = fileManager.fileSize(path); size && *size > largest)
        return {Kind::tooLarge, {}};
    try {
        std::string bytes = fileManager.readFile(path);
        // Grown between the look and the read.
        if (bytes.size() > largest)
            return {Kind::tooLarge, {}};
        return {Kind::text, std::move(bytes)};
    } catch (const std::exception&) {
        return {Kind::unreadable, {}};
    }
}

std::optional<std::string> StoredFile::text(const std::filesystem::path& path, const FileManager& fileManager)
{
    StoredFile file = read(path, fileManager);
    if (!file.isText())
        return std::nullopt;
    return std::move(file.bytes);
}

std::string StoredFile::damaged(const std::filesystem::path& path)
{
    return path.filename().string() + " in " + path.parent_path().string() + " is damaged and was not replaced";
}

} // namespace ostrel
