/*
 * Parses a chat line from left to right over a view that shrinks as words are taken off it. The
 * order is fixed: tags, prefix, command, then parameters up to the trailing text. The optional
 * parts are recognised by their first character, and a part that is absent stays empty, since no
 * step reports an error.
 */
#include "Live/Chat/TwitchIRCLine.hpp"

#include <array>

namespace ostrel {

namespace {

// Strips both ends until a full round removes nothing, because line ends can be mixed: for
// "PING\r\n" the first round takes the "\n" and the second the "\r".
std::string_view trimLineBreaks(std::string_view text)
{
    static constexpr std::array<std::string_view, 3> wide = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
    bool changed = true;
    while (changed && !text.empty()) {
        changed = false;
        const char first = text.front();
        if (first == '\r' || first == '\n' || first == '\v' || first == '\f') {
            text.remove_prefix(1);
            changed = true;
        }
        // The text may have been a single line break, and back() on an empty view is undefined.
        if (!text.empty()) {
            const char last = text.back();
            if (last == '\r' || last == '\n' || last == '\v' || last == '\f') {
                text.remove_suffix(1);
                changed = true;
            }
        }
        for (const auto separator : wide) {
            if (text.starts_with(separator)) {
                text.remove_prefix(separator.size());
                changed = true;
            }
            if (text.ends_with(separator)) {
                text.remove_suffix(separator.size());
                changed = true;
            }
        }
    }
    return text;
}

std::string_view trimHorizontal(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Cuts the first word off `rest` and trims what remains, so a run of spaces gives no empty words.
// The trim also drops blanks at the very end of the line, even those of the trailing text.
std::string takeWord(std::string_view& rest)
{
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) {
        std::string word(rest);
        rest = {};
        return word;
    }
    std::string word(rest.substr(0, space));
    rest = trimHorizontal(rest.substr(space + 1));
    return word;
}

} // namespace

// Reads in one pass with a flag, so an escaped backslash followed by "s" stays a backslash and an
// "s" instead of becoming a space. An unknown escape loses only its backslash, and a lone
// backslash at the end is dropped.
std::string TwitchIRCLine::unescape(std::string_view raw)
{
    std::string result;
    bool escaped = false;
    for (const char c : raw) {
        if (escaped) {
            escaped = false;
            switch (c) {
            case 's': result += ' '; break;
            case ':': result += ';'; break;
            case 'r': result += '\r'; break;
            case 'n': result += '\n'; break;
            default: result += c; break;
            }
        } else if (c == '\\') {
            escaped = true;
        } else {
            result += c;
        }
    }
    return result;
}

TwitchIRCLine::TwitchIRCLine(std::string_view line)
{
    std::string_view rest = trimLineBreaks(line);
    if (rest.starts_with('@')) {
        const std::string section = takeWord(rest).substr(1);
        std::size_t start = 0;
        while (true) {
            const auto end = section.find(';', start);
            const std::string_view piece = std::string_view(section).substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Splits at the first "=", so later ones belong to the value: "a=1=2;b" gives a as
            // "1=2" and b as empty. Unescaping waits until after the split, or an escaped ";"
            // would end its tag early. Of repeated names the last wins.
            const auto equals = piece.find('=');
            if (equals == std::string_view::npos)
                tags[std::string(piece)] = "";
            else
                tags[std::string(piece.substr(0, equals))] = unescape(piece.substr(equals + 1));
            // Without this exit, npos + 1 would wrap to 0 and the section would be read again
            // forever.
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    if (rest.starts_with(':'))
        prefix = takeWord(rest).substr(1);
    command = takeWord(rest);
    while (!rest.empty()) {
        // The first parameter that starts with ":" takes the rest of the line, spaces and further
        // colons included: "#room :hi :)" gives one parameter and the trailing text "hi :)".
        if (rest.starts_with(':')) {
            trailing = std::string(rest.substr(1));
            return;
        }
        parameters.push_back(takeWord(rest));
    }
}

} // namespace ostrel
