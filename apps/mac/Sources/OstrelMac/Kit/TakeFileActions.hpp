// The two file commands beside a take player (the review bar, the library): show the take's movie
// selected in the file manager, and put the file on the clipboard for pasting elsewhere. Both
// check first that the path names a file inside the recording folder, and answer the one-line
// notice the host shows. Main thread (the file manager is asked over the session bus, for at most
// a few seconds); nothing throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

class Clipboard;
class FileManager;
class Workspace;

namespace TakeFileActions {

// Empty when the file manager shows the file; the check's problem ("a take needs a path", "that
// take is not on disk", "That recording folder is not on disk.", "that take is not in the
// library"), the file manager's own reason, or "could not reveal the take".
[[nodiscard]] std::string reveal(std::string_view path, const std::filesystem::path& folder, const FileManager& fileManager,
    Workspace& workspace);
// "Copied the take.", the check's problem, "could not copy the take: " and the clipboard's reason,
// or "could not copy the take".
[[nodiscard]] std::string copy(std::string_view path, const std::filesystem::path& folder, const FileManager& fileManager,
    Clipboard& clipboard);

} // namespace TakeFileActions
} // namespace ostrel
