/*
 * Finds an ffmpeg program, runs it for its text listings, and reads from them what that build can
 * do. The checks take plain text, normally what commandText() returned, and share the small line
 * and word splitters at the top. Those splitters return views into the caller's text, which must
 * outlive them. Missing or unexpected text does not throw in the checks; it gives false, no
 * version, or a refusal sentence.
 */
#include "Live/Publisher.hpp"

#include "Support/ChildProcess.hpp"
#include "Live/LiveText.hpp"
#include "Support/SearchPath.hpp"
#include "Support/Text.hpp"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace ostrel {
namespace {

// Pieces between line breaks (LF, VT, FF, CR, CR LF, NEL, LS, PS), empty pieces skipped.
std::vector<std::string_view> lines(std::string_view text)
{
    // CR LF needs no case of its own: "a\r\nb" breaks at CR, the piece between CR and LF is empty
    // and skipped, and "a" and "b" remain.
    std::vector<std::string_view> result;
    std::size_t start = 0;
    auto push = [&](std::size_t end) {
        if (end > start)
            result.push_back(text.substr(start, end - start));
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t breakLength = 0;
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r')
            breakLength = 1;
        else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x85)
            breakLength = 2;
        else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80
            && (static_cast<unsigned char>(text[i + 2]) == 0xA8 || static_cast<unsigned char>(text[i + 2]) == 0xA9))
            breakLength = 3;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        push(i);
        i += breakLength;
        start = i;
    }
    push(text.size());
    return result;
}

bool isSpace(char c)
{
    // Compares characters directly, so the locale plays no part and bytes above 127, which may be
    // negative as char, are simply not spaces.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !isSpace(line[i]))
            ++i;
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string Publisher::ffmpegProgram(const std::optional<std::string>& env, const std::optional<std::string>& exeDirectory,
    std::string_view path, const ExistsTest& exists)
{
    // The default test does not follow symbolic links, so a link counts even when its target is
    // gone, and it does not ask whether the file can be executed. A lookup error counts as absent.
    const ExistsTest test = exists ? exists : [](const std::string& candidate) {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored));
    };
    // A set value that is blank or names nothing is passed over, and the search goes on beside the
    // executable and then along the path.
    if (env) {
        const std::string trimmedEnv = trimmed(*env);
        if (!trimmedEnv.empty() && test(trimmedEnv))
            return trimmedEnv;
    }
    if (exeDirectory && !exeDirectory->empty()) {
        const std::string candidate = (std::filesystem::path(*exeDirectory) / "ffmpeg").string();
        if (test(candidate))
            return candidate;
    }
    for (const std::filesystem::path& folder : SearchPath::folders(path)) {
        const std::string candidate = (folder / "ffmpeg").string();
        if (test(candidate))
            return candidate;
    }
    return {};
}

std::string Publisher::commandText(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return {};
    ProcessOptions options;
    options.program = program;
    options.arguments = arguments;
    try {
        const ProcessResult result = runProcess(std::move(options));
        // Both streams are joined, standard output first, so the checks find their rows whichever
        // one the program used.
        std::string text = result.output + result.error;
        if (!LiveText::isValidUTF8(text))
            return {};
        return text;
    } catch (const std::system_error& error) {
        // The sentence is returned in place of the output, so a caller cannot tell it by type. The
        // checks find no matching row in it, and ffmpegMajor() finds no version.
        return "This FFmpeg could not be started (" + program + "): " + error.code().message() + ". " + std::string(tlsNeed);
    }
}

bool Publisher::hasLibopus(std::string_view encodersText)
{
    for (const auto line : lines(encodersText)) {
        const auto parts = words(line);
        // A row holds flags, then the name, then a description. The name must match as a whole
        // word in second place, so a mention in another encoder's description does not count.
        if (parts.size() >= 2 && parts[1] == "libopus" && parts[0].starts_with('A'))
            return true;
    }
    return false;
}

bool Publisher::hasWhipMuxer(std::string_view muxersText)
{
    for (const auto line : lines(muxersText)) {
        const auto parts = words(line);
        if (parts.size() >= 2 && parts[1] == "whip" && parts[0].find('E') != std::string_view::npos)
            return true;
    }
    return false;
}

std::optional<long long> Publisher::ffmpegMajor(std::string_view versionText)
{
    const auto all = lines(versionText);
    if (all.empty())
        return std::nullopt;
    std::string_view first = trimSpaces(all.front());
    constexpr std::string_view prefix = "ffmpeg version ";
    if (!first.starts_with(prefix))
        return std::nullopt;
    const auto rest = words(first.substr(prefix.size()));
    std::string_view token = rest.empty() ? std::string_view() : rest.front();
    // "n7.1" becomes "7.1" and gives 7. "N-118000-gabc" becomes "-118000-gabc", whose empty first
    // piece is skipped, and gives 118000, so a build numbered this way ranks above any release.
    if (token.starts_with('n') || token.starts_with('N'))
        token.remove_prefix(1);
    std::string_view piece;
    std::size_t start = 0;
    while (start < token.size()) {
        const std::size_t end = std::min(token.find_first_of(".-", start), token.size());
        if (end > start) {
            piece = token.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    if (piece.empty())
        return std::nullopt;
    // Pieces with any other character, as in "git-2024", give no version instead of a partly read
    // number.
    for (char c : piece)
        if (c < '0' || c > '9')
            return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size())
        return std::nullopt;
    return value;
}

bool Publisher::opensslSkipsHostname(std::string_view versionText)
{
    for (const auto line : lines(versionText)) {
        if (!trimSpaces(line).starts_with("configuration:"))
            continue;
        for (const auto word : words(line)) {
            if (word == "--enable-openssl") {
                const auto major = ffmpegMajor(versionText);
                // An unreadable version counts as older than 8, so it is refused like 7, while 8
                // and up pass. Only OpenSSL builds get here; a configuration line without that
                // flag gives false whatever the version.
                return !major || *major < 8;
            }
        }
        return false;
    }
    return false;
}

std::string Publisher::rtmpsRefusal(const std::string& program, std::string_view protocolsText, std::string_view versionText)
{
    bool hasRTMPS = false;
    // The whole trimmed line must be "rtmps", so "rtmp" does not pass for it. Empty text, as after
    // a failed run, has no such line and ends in the TLS refusal; an empty result means RTMPS may
    // be used.
    for (const auto line : lines(protocolsText))
        hasRTMPS = hasRTMPS || trimSpaces(line) == "rtmps";
    if (!hasRTMPS)
        return "This FFmpeg has no TLS (" + program + "). " + std::string(tlsNeed);
    if (opensslSkipsHostname(versionText))
        return "This FFmpeg does not check RTMPS hostnames (" + program
            + "). An OpenSSL build older than FFmpeg 8 accepts a trusted certificate for another name. RTMPS needs "
              "FFmpeg 8 or newer, or a build with gnutls, mbedtls, or securetransport.";
    return {};
}

} // namespace ostrel
