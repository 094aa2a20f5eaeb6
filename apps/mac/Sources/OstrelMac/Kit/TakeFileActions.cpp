/*
 * Runs the two file commands and turns every outcome, standard exceptions included, into the text
 * the host shows, so callers have one string to handle and no error path.
 */
#include "Kit/TakeFileActions.hpp"

#include "Library/LibraryTakeFile.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Support/FileManager.hpp"

#include <exception>
#include <variant>

namespace ostrel {

std::string TakeFileActions::reveal(std::string_view path, const std::filesystem::path& folder,
    const FileManager& fileManager, Workspace& workspace)
{
    try {
        // The check gives either a path or a problem, and only a checked path reaches the
        // workspace. An empty optional from there becomes the empty string that means success.
        const auto checked = LibraryTakeFile::file(path, folder, fileManager);
        if (const auto* problem = std::get_if<LibraryTakeFile::Problem>(&checked))
            return LibraryTakeFile::message(*problem);
        // A file manager that does not answer is said, rather than a press that silently does nothing.
        return workspace.reveal(std::get<std::filesystem::path>(checked)).value_or(std::string());
    } catch (const std::exception&) {
        return "could not reveal the take";
    }
}

std::string TakeFileActions::copy(std::string_view path, const std::filesystem::path& folder,
    const FileManager& fileManager, Clipboard& clipboard)
{
    try {
        return LibraryTakeFile::copy(path, folder, fileManager, clipboard);
    } catch (const std::exception&) {
        return "could not copy the take";
    }
}

} // namespace ostrel
