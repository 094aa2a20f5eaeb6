/*
 * Leaves an unsaved script in the first place that takes it, and looks for it again later. folders
 * builds the list that write and find walk, both in the same order and over the names leftoverName
 * gives, so find needs the same list to see what write left.
 */
#include "Studio/PrompterLeftover.hpp"

#include "Home/LegacyPaths.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"

#include <stdexcept>

namespace ostrel {

namespace {

std::filesystem::path leftoverName(const std::filesystem::path& folder, int index)
{
    return folder / (index == 1 ? std::string("prompter-unsaved.txt")
                                : "prompter-unsaved-" + std::to_string(index) + ".txt");
}

std::string leftoverVariable(const std::map<std::string, std::string>& environment, const std::string& name)
{
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

} // namespace

std::vector<std::filesystem::path> PrompterLeftover::folders(
    const LegacyPaths& paths, const std::map<std::string, std::string>& environment)
{
    std::vector<std::filesystem::path> found {paths.dotOstrel()};
    // An unset variable gives an empty path, which is not absolute, so unset, empty and relative
    // values all fall through: the first to HOME, and HOME to no state folder.
    const std::filesystem::path state(leftoverVariable(environment, "XDG_STATE_HOME"));
    const std::filesystem::path home(leftoverVariable(environment, "HOME"));
    if (state.is_absolute())
        found.push_back(state / "ostrel");
    else if (home.is_absolute())
        found.push_back(home / ".local" / "state" / "ostrel");
    return found;
}

std::filesystem::path PrompterLeftover::write(
    const std::string& text, const std::vector<std::filesystem::path>& folders, FileManager& fileManager)
{
    // Thrown as it stands when `folders` is empty; otherwise each folder that fails replaces it.
    std::string failure = "there is no folder to write it in";
    for (const std::filesystem::path& folder : folders) {
        // The try sits inside the folder loop, so an error gives up this folder's remaining names
        // and moves on to the next folder.
        try {
            fileManager.createDirectories(folder);
            for (int index = 1; index <= namesPerFolder; ++index) {
                const std::filesystem::path file = leftoverName(folder, index);
                // Anything found under the name counts as taken, a directory included.
                if (fileManager.entryType(file) != std::filesystem::file_type::not_found)
                    continue;
                fileManager.writeFile(file, text, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
                return file;
            }
            failure = "every name for it in " + folder.string() + " is taken";
        } catch (const std::exception& error) {
            failure = error.what();
        }
    }
    throw std::runtime_error(failure);
}

std::optional<PrompterLeftover::Found> PrompterLeftover::find(
    const std::vector<std::filesystem::path>& folders, const FileManager& fileManager)
{
    for (const std::filesystem::path& folder : folders)
        for (int index = 1; index <= namesPerFolder; ++index) {
            // A gap does not end the search: with the first name gone, "prompter-unsaved-2.txt" is
            // still found.
            const std::filesystem::path file = leftoverName(folder, index);
            if (std::optional<std::string> text = StoredFile::text(file, fileManager))
                return Found {file, std::move(*text)};
        }
    return std::nullopt;
}

} // namespace ostrel
