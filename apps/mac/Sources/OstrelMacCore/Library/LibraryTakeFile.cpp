/*
 * Checks a take's path before its file is copied and turns each outcome into a sentence to show.
 * file() yields either a resolved path or a Problem, and copy() runs it first, so the clipboard is
 * handed only a path that passed every check.
 */
#include "Library/LibraryTakeFile.hpp"

#include "Platform/Clipboard/Clipboard.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

namespace ostrel {

std::string LibraryTakeFile::message(Problem problem)
{
    switch (problem) {
    case Problem::needsPath:
        return "a take needs a path";
    case Problem::notOnDisk:
        return "that take is not on disk";
    case Problem::folderMissing:
        return "That recording folder is not on disk.";
    case Problem::outsideLibrary:
        return "that take is not in the library";
    }
    return {};
}

// Links resolved and "." and ".." gone; none when that fails (a dangling link included).
static std::optional<std::filesystem::path> resolved(const std::filesystem::path& path)
{
    // With an error code, canonical reports a failure here instead of throwing.
    std::error_code error;
    auto result = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return result;
}

std::variant<std::filesystem::path, LibraryTakeFile::Problem> LibraryTakeFile::file(std::string_view path,
    const std::filesystem::path& folder, const FileManager& fileManager)
{
    const std::string take = trimmed(path);
    if (take.empty())
        return Problem::needsPath;
    // The take is looked at before the folder, so when both are gone the answer is notOnDisk, not
    // folderMissing.
    if (!fileManager.exists(take))
        return Problem::notOnDisk;
    const auto movie = resolved(take);
    // Tested on the resolved path, so a link that leads to a folder is turned down as well.
    if (!movie || !fileManager.exists(*movie) || fileManager.isDirectory(*movie))
        return Problem::notOnDisk;
    if (!fileManager.exists(folder))
        return Problem::folderMissing;
    const auto root = resolved(folder);
    if (!root || !fileManager.exists(*root))
        return Problem::folderMissing;
    const std::vector<std::filesystem::path> rootParts(root->begin(), root->end());
    const std::vector<std::filesystem::path> movieParts(movie->begin(), movie->end());
    // With the folder "/rec", "/rec/a.mov" passes, while "/recent/a.mov" fails at the second part,
    // though its text also begins with "/rec". The size test turns down the folder itself and
    // keeps std::equal from reading past the end of movieParts.
    if (rootParts.size() < movieParts.size() && std::equal(rootParts.begin(), rootParts.end(), movieParts.begin()))
        return *movie;
    return Problem::outsideLibrary;
}

std::string LibraryTakeFile::copiedNotice()
{
    return "Copied the take.";
}

std::string LibraryTakeFile::copy(std::string_view path, const std::filesystem::path& folder,
    const FileManager& fileManager, Clipboard& clipboard)
{
    const auto checked = file(path, folder, fileManager);
    if (const auto* problem = std::get_if<Problem>(&checked))
        return message(*problem);
    // An empty optional means the copy worked; a value holds the reason it failed.
    const auto failure = clipboard.copyFile(std::get<std::filesystem::path>(checked));
    if (!failure)
        return copiedNotice();
    const std::string reason = trimmed(*failure);
    return reason.empty() ? "could not copy the take" : "could not copy the take: " + reason;
}

} // namespace ostrel
