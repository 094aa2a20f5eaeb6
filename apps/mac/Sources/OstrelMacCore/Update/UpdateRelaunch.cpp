/*
 * Starts the installed app after this one ends, by writing a small bash script and launching it
 * detached. relaunch() first settles on an owner-only folder, then writes the script there, then
 * starts bash on it, so a failure at one step leaves the later ones undone. runtimeFolder() may
 * return an empty path, which privateFolder() answers with a fresh temporary folder.
 */
#include "Update/UpdateRelaunch.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/UUID.hpp"
#include "Update/UpdateError.hpp"

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

fs::filesystem_error folderError(const char* what, const fs::path& path, int error)
{
    return fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The folder the script and its log go to: made owner-only when missing, and refused unless it is
// a real folder (not a link) of this user that nobody else may enter.
fs::path privateFolder(const fs::path& folder)
{
    if (folder.empty()) {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a mutable
        // string; it creates the folder with mode 0700.
        std::string pattern = (fs::temp_directory_path() / "ostrel-relaunch-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw folderError("cannot make the relaunch folder", pattern, errno);
        return pattern;
    }
    // An existing entry is no error yet: the checks below decide whether it may be used. Missing
    // parent folders are not made, so they end in the error.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw folderError("cannot make the relaunch folder", folder, errno);
    struct stat status {};
    // lstat describes a link itself rather than its target, so a link fails the folder test below.
    // This has to come before chmod, which would follow the link.
    if (::lstat(folder.c_str(), &status) != 0)
        throw folderError("cannot read the relaunch folder", folder, errno);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        throw folderError("the relaunch folder is not this user's", folder, EPERM);
    // 077 covers the group and other bits: 0755 leaves 055 and is tightened to 0700, while 0700
    // leaves 0 and is not touched.
    if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw folderError("cannot keep the relaunch folder private", folder, errno);
    return folder;
}

} // namespace

fs::path UpdateRelaunch::runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    return fs::path(runtime) / "ostrel";
}

std::string UpdateRelaunch::quoted(const std::string& text)
{
    // Inside single quotes the shell treats no character specially, so only the quote needs care:
    // it closes the string, adds an escaped quote and reopens it. For example, a'b becomes
    // 'a'\''b'.
    std::string result = "'";
    for (const char c : text) {
        if (c == '\'')
            result += "'\\''";
        else
            result.push_back(c);
    }
    result.push_back('\'');
    return result;
}

std::string UpdateRelaunch::relaunchScript(pid_t pid, const fs::path& app)
{
    // kill -0 sends no signal and only tests that the process can be signalled. exec lets the app
    // take over the shell's process, so no bash stays behind.
    return "#!/bin/bash\nwhile kill -0 " + std::to_string(pid) + " 2>/dev/null; do\n  sleep 0.2\ndone\nexec "
        + quoted((app / "bin" / "OstrelMac").string());
}

fs::path UpdateRelaunch::relaunch(const fs::path& app, const fs::path& folder, pid_t waitFor)
{
    const fs::path place = privateFolder(folder);
    // The UUID gives each relaunch its own script, while the log name is shared.
    const fs::path script = place / ("ostrel-relaunch-" + makeUUID() + ".sh");
    AtomicFile::write(script, relaunchScript(waitFor, app), FileManager::standard(), fs::perms(0755));
    ProcessOptions options;
    options.program = "/bin/bash";
    options.arguments = {script.string()};
    options.outputFile = place / logName;
    // Only the launch is translated into the update's sentence; errors from the folder or the
    // script write have already left as they are.
    try {
        static_cast<void>(launchDetached(options));
    } catch (const std::system_error&) {
        throw UpdateError("The updated app could not be opened.");
    }
    return place;
}

} // namespace ostrel
