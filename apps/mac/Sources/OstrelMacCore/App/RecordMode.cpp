/*
 * Stores the last chosen record mode as a short token in a file under the home folder and turns it
 * back into a section. `load` returns the raw token and `resolved` interprets it, so `resolved`
 * must know each word that `tokenOf` writes.
 */
#include "App/RecordMode.hpp"

#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Support/TokenFile.hpp"

namespace ostrel {

static std::filesystem::path modeFile(const std::filesystem::path& home)
{
    return LegacyPaths{home}.dotOstrel() / HomeFiles::recordMode;
}

std::optional<std::string> RecordMode::load(const std::filesystem::path& home, const FileManager& fileManager)
{
    return TokenFile::load(modeFile(home), fileManager);
}

ShellSection RecordMode::resolved(const std::optional<std::string>& token)
{
    // Trimming lets "studio" followed by a newline still match. A missing, empty or unknown token
    // falls through to quick.
    const auto text = token ? trimmed(*token) : std::string();
    if (text == "studio")
        return ShellSection::studio;
    if (text == "project")
        return ShellSection::project;
    return ShellSection::quick;
}

static std::optional<std::string> tokenOf(ShellSection section)
{
    switch (section) {
    case ShellSection::quick:
        return "quick";
    case ShellSection::studio:
        return "studio";
    case ShellSection::project:
        return "project";
    // Sections that are no record mode are named one by one without a default, so a compiler can
    // warn when a new section is added.
    case ShellSection::library:
    case ShellSection::editor:
    case ShellSection::goLive:
    case ShellSection::looks:
    case ShellSection::settings:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> RecordMode::save(ShellSection section, const std::filesystem::path& home, FileManager& fileManager)
{
    const auto token = tokenOf(section);
    // Returns before the disk is touched, so opening the library, for instance, leaves the stored
    // mode as it was. The empty result means no failure, the same as after a good save.
    if (!token)
        return std::nullopt;
    // Whatever stands in the file's place that is no plain file is left as it is.
    if (fileManager.exists(modeFile(home)) && !fileManager.isRegularFile(modeFile(home)))
        return StoredFile::notPlainFile(modeFile(home));
    // Exceptions from creating the folder or writing the file end here and become the returned
    // text.
    try {
        fileManager.createDirectories(modeFile(home).parent_path());
        AtomicFile::write(modeFile(home), *token, fileManager);
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

} // namespace ostrel
