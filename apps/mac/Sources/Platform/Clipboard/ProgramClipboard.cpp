/*
 * Puts data on the desktop clipboard by feeding it to wl-copy or xclip on standard input. The
 * three copy methods differ only in the bytes and type names they give put(), which picks the
 * program from the environment, runs it and turns its outcome into none or a reason. The
 * environment is copied at construction and serves both the choice and the child, so later changes
 * to the process's variables have no effect.
 */
#include "Platform/Clipboard/ProgramClipboard.hpp"

#include "Support/ChildProcess.hpp"
#include "Support/SearchPath.hpp"
#include "Support/Text.hpp"

#include <unistd.h>

#include <chrono>
#include <sstream>
#include <system_error>

extern char** environ;

namespace ostrel {

static std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        // Splits at the first equals sign, so A=b=c gives A the value b=c; an entry without one is
        // skipped.
        if (equals != std::string::npos)
            environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

ProgramClipboard::ProgramClipboard() : ProgramClipboard(processEnvironment()) {}

ProgramClipboard::ProgramClipboard(std::map<std::string, std::string> environment)
    : m_environment(std::move(environment))
{
}

std::string ProgramClipboard::fileURI(const std::filesystem::path& file)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // unsigned keeps bytes from 0x80 up positive, so byte >> 4 stays a valid index into hex.
    for (unsigned char byte : file.string()) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri.push_back(static_cast<char>(byte));
            continue;
        }
        uri.push_back('%');
        uri.push_back(hex[byte >> 4]);
        uri.push_back(hex[byte & 0x0f]);
    }
    return uri;
}

static std::string variable(const std::map<std::string, std::string>& environment, const std::string& name)
{
    const auto found = environment.find(name);
    return found == environment.end() ? std::string() : found->second;
}

static std::optional<std::filesystem::path> onSearchPath(const std::string& searchPath, const std::string& name)
{
    std::error_code missing;
    std::filesystem::path found = SearchPath::program(name, searchPath, missing);
    return missing ? std::nullopt : std::optional(std::move(found));
}

std::optional<std::string> ProgramClipboard::copyFile(const std::filesystem::path& file)
{
    // The uri-list format ends each line with CR LF, even a single one.
    return put(fileURI(file) + "\r\n", "text/uri-list", "text/uri-list");
}

std::optional<std::string> ProgramClipboard::copyText(const std::string& text)
{
    return put(text, "text/plain;charset=utf-8", "UTF8_STRING");
}

std::optional<std::string> ProgramClipboard::copyJPEG(const std::string& bytes)
{
    return put(bytes, "image/jpeg", "image/jpeg");
}

std::optional<std::string> ProgramClipboard::put(const std::string& bytes, const std::string& waylandType,
    const std::string& xTarget)
{
    const std::string searchPath = variable(m_environment, "PATH");
    ProcessOptions options;
    options.environment = m_environment;
    options.pipeInput = true;
    options.discardOutput = true;
    const auto wlCopy = onSearchPath(searchPath, "wl-copy");
    const auto xclip = onSearchPath(searchPath, "xclip");
    // Wayland comes first when both displays are set, but without wl-copy an X display still lets
    // xclip serve.
    if (!variable(m_environment, "WAYLAND_DISPLAY").empty() && wlCopy) {
        options.program = *wlCopy;
        options.arguments = {"--type", waylandType};
    } else if (!variable(m_environment, "DISPLAY").empty() && xclip) {
        options.program = *xclip;
        options.arguments = {"-selection", "clipboard", "-target", xTarget, "-in"};
    } else if (!wlCopy && !xclip) {
        // With a program installed but no display variable that suits it, the next branch answers
        // instead.
        return "no clipboard program is installed (xclip or wl-copy)";
    } else {
        return "no desktop session to hold the clipboard";
    }
    try {
        auto child = ChildProcess::launch(std::move(options));
        child->writeInput(bytes);
        // End of input tells the program that the data is complete; left open, it would keep
        // reading and the wait below would run out.
        child->closeInput();
        auto exit = child->waitFor(std::chrono::seconds(5));
        if (!exit) {
            child->kill();
            return "the clipboard program did not answer";
        }
        // The program's own words are the reason; a program that says nothing leaves it empty.
        if (exit->status != 0)
            return trimmed(child->standardError());
        return std::nullopt;
    } catch (const std::system_error& error) {
        return error.what();
    }
}

} // namespace ostrel
