// One line of Twitch chat (IRC with IRCv3 message tags), parsed into tags, prefix, command,
// middle parameters and trailing text. The parser never rejects a line. A plain value; any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct TwitchIRCLine {
    std::map<std::string, std::string> tags; // values already unescaped
    std::string prefix;                       // without its ":"
    std::string command;                      // letter case kept
    std::vector<std::string> parameters;
    std::string trailing; // without its ":"

    TwitchIRCLine() = default;
    // With or without its line terminator.
    explicit TwitchIRCLine(std::string_view line);

    [[nodiscard]] static std::string unescape(std::string_view raw);

    bool operator==(const TwitchIRCLine&) const = default;
};

} // namespace ostrel
