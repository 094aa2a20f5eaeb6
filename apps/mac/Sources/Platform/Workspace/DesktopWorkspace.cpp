/*
 * Shows files and web pages by running desktop programs and waiting briefly for their exit status.
 * Both public actions go through run, which looks the program up on the stored environment's PATH
 * and starts it with that same environment. Failures come back as text and success as an empty
 * optional, so a caller tests for the absence of a message.
 */
#include "Platform/Workspace/DesktopWorkspace.hpp"

#include "Platform/Clipboard/ProgramClipboard.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/SearchPath.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <system_error>

extern char** environ;

namespace ostrel {

namespace {

// Copies the process's variables into a map. An entry splits at its first equals sign, so A=b=c
// gives A the value b=c; one without the sign is skipped, and the first of two equal names wins.
std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

std::optional<std::filesystem::path> onSearchPath(const std::map<std::string, std::string>& environment,
    const std::string& name)
{
    const auto found = environment.find("PATH");
    std::error_code missing;
    std::filesystem::path program
        = SearchPath::program(name, found == environment.end() ? std::string() : found->second, missing);
    return missing ? std::nullopt : std::optional(std::move(program));
}

} // namespace

DesktopWorkspace::DesktopWorkspace() : DesktopWorkspace(processEnvironment()) {}

DesktopWorkspace::DesktopWorkspace(std::map<std::string, std::string> environment)
    : m_environment(std::move(environment))
{
}

bool DesktopWorkspace::isWebAddress(const std::string& url)
{
    std::string lower = url;
    // Lowers ASCII letters only, so the result does not depend on the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    for (const std::string scheme : {"http://", "https://"}) {
        if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0)
            return true;
    }
    return false;
}

std::optional<std::string> DesktopWorkspace::run(const std::string& name, std::vector<std::string> arguments) const
{
    // Looked up before the launch so that a missing program gets its own message.
    const std::optional<std::filesystem::path> program = onSearchPath(m_environment, name);
    if (!program)
        return name + " is not installed";
    ProcessOptions options;
    options.program = *program;
    options.arguments = std::move(arguments);
    options.environment = m_environment;
    // xdg-open may leave the opened program running with our pipes; that program is the person's,
    // to outlive a timed-out xdg-open and the studio.
    options.discardOutput = true;
    options.handsOverWhatItStarts = true;
    try {
        // The caller's thread may block here for up to five seconds.
        const ProcessResult result = runProcess(std::move(options), std::chrono::seconds(5));
        if (result.exit.status != 0)
            return name + " could not show it";
        return std::nullopt;
    } catch (const std::system_error& error) {
        return error.what();
    }
}

std::optional<std::string> DesktopWorkspace::reveal(const std::filesystem::path& file)
{
    // With --print-reply, dbus-send waits for the answer, so an error from the file manager shows
    // in its exit status and leads to the fallback below.
    const std::optional<std::string> shown = run("dbus-send",
        {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1", "--type=method_call",
            "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + ProgramClipboard::fileURI(file), "string:"});
    if (!shown)
        return std::nullopt;
    // No file manager on the bus: its folder, without the selection.
    return run("xdg-open", {file.parent_path().string()});
}

std::optional<std::string> DesktopWorkspace::openURL(const std::string& url)
{
    // xdg-open would also act on file paths and other schemes, so the check has to come before the
    // launch.
    if (!isWebAddress(url))
        return "only web addresses are opened";
    return run("xdg-open", {url});
}

} // namespace ostrel
