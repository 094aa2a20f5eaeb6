#include "Support/StoredFile.hpp"

#include "Support/FileManager.hpp"

#include <exception>

namespace ostrel {

StoredFile StoredFile::read(const std::filesystem::path& path, const FileManager& fileManager, std::uintmax_t limit)
{
    if (!fileManager.exists(path))
        return {Kind::missing, {}, {}};
    // A plain file that says it is over the limit is not read at all.
    if (const auto size = fileManager.fileSize(path); size && *size > limit)
        return {Kind::tooLarge, {}, {}};
    try {
        std::string bytes = fileManager.readFile(path, limit);
        if (bytes.size() > limit)
            return {Kind::tooLarge, {}, {}};
        return {Kind::text, std::move(bytes), {}};
    } catch (const NotPlainFile&) {
        return {Kind::notPlainFile, {}, {}};
    } catch (const std::filesystem::filesystem_error& error) {
        return {Kind::unreadable, {}, error.code().message()};
    } catch (const std::exception& error) {
        return {Kind::unreadable, {}, error.what()};
    }
}

std::optional<std::string> StoredFile::text(const std::filesystem::path& path, const FileManager& fileManager, std::uintmax_t limit)
{
    StoredFile file = read(path, fileManager, limit);
    if (!file.isText())
        return std::nullopt;
    return std::move(file.bytes);
}

// The file with its folder, or its name alone for a path without one.
std::string StoredFile::named(const std::filesystem::path& path)
{
    if (path.parent_path().empty())
        return path.filename().string();
    return path.filename().string() + " in " + path.parent_path().string();
}

std::string StoredFile::damaged(const std::filesystem::path& path)
{
    return named(path) + " " + damagedWords;
}

std::string StoredFile::tooLarge(const std::filesystem::path& path)
{
    return named(path) + " " + tooLargeWords;
}

std::string StoredFile::notPlainFile(const std::filesystem::path& path)
{
    return named(path) + " " + notPlainFileWords;
}

std::string StoredFile::refusal(const std::filesystem::path& path) const
{
    switch (kind) {
    case Kind::tooLarge:
        return tooLarge(path);
    case Kind::notPlainFile:
        return notPlainFile(path);
    case Kind::text:
    case Kind::missing:
    case Kind::unreadable:
        break;
    }
    return damaged(path);
}

} // namespace ostrel
