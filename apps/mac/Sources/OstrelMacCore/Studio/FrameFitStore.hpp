// frame-fit.json in the data folder: the FramePicture each screen source (a display by its stable
// key, a window, or the automatic pick) remembers.
//
// load never fails; save returns a message and never overwrites a damaged file. Main thread.
#pragma once

#include "Studio/CaptureChoice.hpp"
#include "Studio/FrameFitBook.hpp"
#include "Studio/ListedDisplay.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace FrameFitStore {

[[nodiscard]] std::filesystem::path file(const std::filesystem::path& home);

// A listed display's stable key (so a reconnected display keeps its setting), else "display:<id>";
// "window:<id>"; "display:any" for the automatic pick whatever it resolves to.
[[nodiscard]] std::string key(const CaptureChoice::Picture& picture, const std::vector<ListedDisplay>& displays);

// Every object member of the file, field by field with the defaults for unknown texts; an empty
// book when the file is missing or damaged.
[[nodiscard]] FrameFitBook load(const std::filesystem::path& home, const FileManager& fileManager);

// None on success; "The source has no name to remember.", "The frame fit file is damaged. It was
// left alone.", "The frame fit could not be saved." or the system's description otherwise.
[[nodiscard]] std::optional<std::string> save(const FramePicture& picture, std::string_view forKey,
    const std::filesystem::path& home, FileManager& fileManager);

} // namespace FrameFitStore
} // namespace ostrel
