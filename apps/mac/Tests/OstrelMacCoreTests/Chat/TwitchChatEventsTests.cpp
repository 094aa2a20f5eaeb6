/*
 * Feeds single IRC lines to the Twitch event mapper and checks the status it keeps and the chat
 * events it delivers. The clock is fixed, so a time that does not come from a line's tags is easy
 * to recognise.
 */
#include "Live/Chat/TwitchChatEvents.hpp"

#include "ChatFixtures.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::at;

// A mapper for channel "chan" with a list of what it delivered. The callback captures this object,
// so events land in the list as soon as a line is consumed.
struct Mapping {
    TwitchChatEvents events{"d1", "chan", TwitchModerationCredentials{"TOKEN", "cid", "m", "", {}}, ChatRedactor({"TOKEN"}),
        [] { return at(0); }};
    std::vector<ChatEvent> delivered;
    void feed(const std::string& text)
    {
        events.consume(TwitchIRCLine(text), [this](const ChatEvent& event) { delivered.push_back(event); });
    }
};

TEST(TwitchChatEvents, StatusFollowsWelcomeExactJoinAndUnavailableNotices)
{
    Mapping mapping;
    // A join line on its own leaves the status idle; the 001 welcome is what moves it to reading.
    mapping.feed(":tmi.twitch.tv JOIN #Chan");
    EXPECT_EQ(mapping.events.status, ChatProviderStatus::idle());
    mapping.feed(":tmi.twitch.tv 001 nick :Welcome");
    EXPECT_EQ(mapping.events.status, ChatProviderStatus::reading());
    mapping.feed("@msg-id=msg_room_not_found :tmi.twitch.tv NOTICE #chan :gone");
    EXPECT_EQ(mapping.events.status, ChatProviderStatus::failed("This Twitch channel is not available."));
    EXPECT_TRUE(mapping.delivered.empty());
}

TEST(TwitchChatEvents, PrivmsgBecomesARedactedMessage)
{
    Mapping mapping;
    // Worked through: the empty display name falls back to the nick, "+007" bits read as 7, badge
    // versions are cut off, and the stamp lies 500 ms after at(0). The channel matches regardless
    // of case.
    mapping.feed("@badges=moderator/1,subscriber/12;bits=+007;display-name=;id=abc;room-id=42;tmi-sent-ts=1700000000500;"
                 "user-id=u9 :ann!ann@host PRIVMSG #CHAN :my TOKEN is here");
    // This line is for another channel and the next has no id, so neither is delivered.
    mapping.feed("@id=x;bits=0 :other!o@h PRIVMSG #elsewhere :no");
    mapping.feed("@bits=5 :b!b@h PRIVMSG #chan :no id");
    ASSERT_EQ(mapping.delivered.size(), 1u);
    const auto& message = std::get<ChatEvent::Message>(mapping.delivered[0].value).message;
    EXPECT_EQ(message.id, "twitch:abc");
    EXPECT_EQ(message.author, "ann");
    EXPECT_EQ(message.authorID, "u9");
    EXPECT_EQ(message.text, "my [redacted] is here");
    EXPECT_EQ(message.sentAt, at(0.5));
    EXPECT_EQ(message.badges, (std::vector<std::string>{"moderator", "subscriber"}));
    EXPECT_EQ(message.flags, (std::vector<ChatFlag>{ChatFlag::paid("7 bits")}));
    EXPECT_EQ(mapping.events.credentials->broadcasterID, "42");
}

TEST(TwitchChatEvents, ASentStampThatIsNoFiniteTimeInRangeGivesTheTimeOfHandling)
{
    // The odd stamps fail in different ways: not a number, infinite, overflowing a double, finite
    // but out of range, or with stray characters. For scale, -9.3e12 ms is -9.3e9 seconds, while
    // 64-bit nanoseconds reach only about 9.22e9 seconds.
    const std::vector<std::pair<std::string, ChatTime>> cases = {
        {"1700000000250", at(0.25)},
        {"nan", at(0)},
        {"-nan", at(0)},
        {"inf", at(0)},
        {"1e999", at(0)},
        {"-1e999", at(0)},
        {"1e20", at(0)},
        {"-9.3e12", at(0)},
        {"\\s1700000000250", at(0)}, // a leading space, escaped as tags escape it
        {"17x", at(0)},
    };
    for (const auto& [stamp, expected] : cases) {
        Mapping mapping;
        mapping.feed("@id=a;tmi-sent-ts=" + stamp + " :ann!ann@host PRIVMSG #chan :hi");
        ASSERT_EQ(mapping.delivered.size(), 1u) << stamp;
        EXPECT_EQ(std::get<ChatEvent::Message>(mapping.delivered[0].value).message.sentAt, expected) << stamp;
    }
}

TEST(TwitchChatEvents, ClearsAndDeletions)
{
    Mapping mapping;
    mapping.feed("@tmi-sent-ts=1700000001000 :tmi.twitch.tv CLEARCHAT #chan");
    mapping.feed("@target-user-id=u9;tmi-sent-ts=1700000002000 :tmi.twitch.tv CLEARCHAT #chan :ann");
    // A name without a user id must not be taken for a clear of the whole room, so it delivers
    // nothing. The deletion without a message id below is dropped likewise, leaving three events
    // from five lines.
    mapping.feed(":tmi.twitch.tv CLEARCHAT #chan :ann");
    mapping.feed("@target-msg-id=abc :tmi.twitch.tv CLEARMSG #chan :text");
    mapping.feed(":tmi.twitch.tv CLEARMSG #chan :text");
    EXPECT_EQ(mapping.delivered, (std::vector<ChatEvent>{
                                     ChatEvent::cleared("d1", StreamPlatform::twitch, std::nullopt, at(1)),
                                     ChatEvent::cleared("d1", StreamPlatform::twitch, "u9", at(2)),
                                     ChatEvent::deleted("d1", "twitch:abc"),
                                 }));
}

} // namespace
} // namespace ostrel
