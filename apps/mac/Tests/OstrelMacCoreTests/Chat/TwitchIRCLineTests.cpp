/*
 * Checks how one raw Twitch chat line splits into tags, prefix, command, parameters and trailing
 * text, and how tag escapes are undone.
 */
#include "Live/Chat/TwitchIRCLine.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(TwitchIRCLine, SplitsTagsPrefixCommandParametersAndTrailing)
{
    const TwitchIRCLine line("@badges=moderator/1;display-name=Ann\\sB;id=abc :ann!ann@ann.tmi.twitch.tv PRIVMSG #chan :hi:  there\r\n");
    EXPECT_EQ(line.tags, (std::map<std::string, std::string>{{"badges", "moderator/1"}, {"display-name", "Ann B"}, {"id", "abc"}}));
    EXPECT_EQ(line.prefix, "ann!ann@ann.tmi.twitch.tv");
    EXPECT_EQ(line.command, "PRIVMSG");
    EXPECT_EQ(line.parameters, (std::vector<std::string>{"#chan"}));
    EXPECT_EQ(line.trailing, "hi:  there");
    // The closing CR LF does not reach the fields, so both forms compare equal.
    EXPECT_EQ(line, TwitchIRCLine("@badges=moderator/1;display-name=Ann\\sB;id=abc :ann!ann@ann.tmi.twitch.tv PRIVMSG #chan :hi:  there"));
}

TEST(TwitchIRCLine, ShortAndOddLines)
{
    EXPECT_EQ(TwitchIRCLine(""), TwitchIRCLine());
    const TwitchIRCLine ping("PING :tmi.twitch.tv");
    EXPECT_TRUE(ping.tags.empty() && ping.prefix.empty() && ping.parameters.empty());
    EXPECT_EQ(ping.command, "PING");
    EXPECT_EQ(ping.trailing, "tmi.twitch.tv");
    // Runs of spaces give no empty parameters. The trailing text keeps its two leading spaces but
    // loses the three at its end.
    const TwitchIRCLine spaced("CAP   * ACK  :  x   ");
    EXPECT_EQ(spaced.parameters, (std::vector<std::string>{"*", "ACK"}));
    EXPECT_EQ(spaced.trailing, "  x");
}

TEST(TwitchIRCLine, TagPiecesAndEscapes)
{
    const TwitchIRCLine line("@a=;b;;c=x=y;a=2 CMD");
    // The later a=2 replaces the empty a, the gap between two semicolons becomes a nameless tag,
    // and c splits at its first equals sign.
    EXPECT_EQ(line.tags, (std::map<std::string, std::string>{{"a", "2"}, {"b", ""}, {"", ""}, {"c", "x=y"}}));
    EXPECT_EQ(TwitchIRCLine::unescape("a\\sb\\:c\\\\d\\r\\n\\qe\\"), "a b;c\\d\r\nqe");
}

} // namespace
} // namespace ostrel
