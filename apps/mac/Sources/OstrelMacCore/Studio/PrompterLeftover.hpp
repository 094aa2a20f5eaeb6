// A prompter script that no save could store before the studio quit, kept as a plain text file
// where the studio can write: the data folder, else the user's state folder ($XDG_STATE_HOME/ostrel,
// or ~/.local/state/ostrel). The file is "prompter-unsaved.txt"; a file already there is never
// replaced, so a second such script takes the next free name ("prompter-unsaved-2.txt", and so on).
// The next start finds the first of them, in the same order, to tell the presenter.
//
// Caller's thread. write throws the last failure when no folder took the file; the others never
// throw.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace PrompterLeftover {

inline constexpr int namesPerFolder = 20;

struct Found {
    std::filesystem::path file;
    std::string text;

    bool operator==(const Found&) const = default;
};

// The data folder of `paths`, then the state folder of `environment` (XDG_STATE_HOME when it is an
// absolute path, else HOME/.local/state, with "ostrel" below it; none without either).
[[nodiscard]] std::vector<std::filesystem::path> folders(
    const LegacyPaths& paths, const std::map<std::string, std::string>& environment);
// Writes the text, owner-only, to the first free name in the first folder that takes it; returns
// the file.
std::filesystem::path write(const std::string& text, const std::vector<std::filesystem::path>& folders,
    FileManager& fileManager);
// The first script file there is, with its text; a file that cannot be read is passed over.
[[nodiscard]] std::optional<Found> find(const std::vector<std::filesystem::path>& folders, const FileManager& fileManager);

} // namespace PrompterLeftover
} // namespace ostrel
