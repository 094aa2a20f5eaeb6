#include "Support/StoredFile.hpp"

#include "Support/FileManager.hpp"
#include "Support/HeldFolder.hpp"

#include <array>
#include <cctype>
#include <exception>
#include <string_view>
#include <system_error>
#include <utility>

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

// What the sentence says could not be done, from the operation a file-system error names in its
// text ("filesystem error: cannot read [...]", the file manager's and the standard library's
// words alike); an operation it does not know says only that the file could not be used.
static std::string_view undone(std::string_view what)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> operations {{
        {"cannot read", "could not be read"},
        {"cannot look at", "could not be read"},
        {"cannot list", "could not be read"},
        {"cannot open", "could not be read"},
        {"cannot write", "could not be written"},
        {"cannot create", "could not be written"},
        {"cannot sync", "could not be written"},
        {"cannot close", "could not be written"},
        {"cannot set permissions", "could not be written"},
        {"cannot move", "could not be moved"},
        {"cannot rename", "could not be moved"},
        {"cannot remove", "could not be removed"},
        {"cannot copy", "could not be copied"},
    }};
    for (const auto& [operation, words] : operations)
        if (what.find(operation) != std::string_view::npos)
            return words;
    return "could not be used";
}

std::string StoredFile::failure(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        // A file of the data folder that went away fails for that reason, whatever the system
        // says: it is gone, or its folder would be made again.
        if (const std::optional<std::filesystem::path> lost = HeldFolder::lostAt(system->path1()))
            return HeldFolder::lostSentence(*lost);
        const std::string reason = system->code().message();
        if (system->path1().empty())
            return "A file of the studio " + std::string(undone(system->what())) + ": " + reason + ".";
        return named(system->path1()) + " " + std::string(undone(system->what())) + ": " + reason + ".";
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        std::string reason = system->code().message();
        if (!reason.empty())
            reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        return reason + ".";
    }
    return error.what();
}

} // namespace ostrel
