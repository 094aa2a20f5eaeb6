// A take's movie file as the take file actions use it: checked to be a file inside the recording
// folder before it is revealed or copied, the reveal command, the script that puts it on the
// clipboard on the desktop the system was designed for, and the copy itself through our clipboard
// layer. Caller's thread; the checks only test existence and resolve links.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace ostrel {

class Clipboard;
class FileManager;

namespace LibraryTakeFile {

enum class Problem { needsPath, notOnDisk, folderMissing, outsideLibrary };

[[nodiscard]] std::string message(Problem problem);

// The resolved file when the trimmed path names a file (not a folder) inside the recording folder,
// compared by whole path components after resolving links; otherwise the problem.
[[nodiscard]] std::variant<std::filesystem::path, Problem> file(std::string_view path,
    const std::filesystem::path& folder, const FileManager& fileManager);

[[nodiscard]] std::string copiedNotice();

// Checks the take and puts its file on the clipboard; returns the sentence to show: the problem's
// message, copiedNotice(), or "could not copy the take" with the clipboard's reason after ": ".
[[nodiscard]] std::string copy(std::string_view path, const std::filesystem::path& folder,
    const FileManager& fileManager, Clipboard& clipboard);

} // namespace LibraryTakeFile
} // namespace ostrel
