/*
 * Checks how one item of a YouTube live chat page becomes a chat event: a message, a deletion, a
 * ban that clears a user, or nothing. The tests build items as JSON, pass them through the mapper
 * with a fixed destination, redactor and receipt time, and compare the result. Items that lack a
 * needed field, or have it with the wrong JSON type, must give no event instead of a broken one.
 */
#include "Live/Chat/YouTubeChatItem.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;

// Differs from the send times used below, so a message that fell back to its receipt time can be
// told from one whose own time was read.
const ChatTime receivedAt = ChatTime(std::chrono::seconds(1'800'000'000));
const ChatRedactor redactor({"s3cret"});

ChatTime utc(int year, unsigned month, unsigned day, int hour, int minute, int second, int millis = 0)
{
    return std::chrono::sys_days(std::chrono::year(year) / month / day) + std::chrono::hours(hour) + std::chrono::minutes(minute)
        + std::chrono::seconds(second) + std::chrono::milliseconds(millis);
}

// Fills in publishedAt only when the snippet has none, so the time tests can pass their own text,
// malformed or not, and the other tests get a valid time.
json item(const std::string& type, json snippet, json author = json::object())
{
    snippet["type"] = type;
    snippet["publishedAt"] = snippet.value("publishedAt", "2026-01-02T03:04:05Z");
    return {{"id", "m1"}, {"snippet", snippet}, {"authorDetails", author}};
}

// A missing or different event records a failure and gives a default message, so the caller's
// remaining checks and table cases still run.
ChatMessage messageOf(const json& value)
{
    const auto event = YouTubeChatItem::event(value, "d1", redactor, receivedAt);
    if (!event || !std::holds_alternative<ChatEvent::Message>(event->value)) {
        ADD_FAILURE() << "no message from " << value.dump();
        return {};
    }
    return std::get<ChatEvent::Message>(event->value).message;
}

TEST(YouTubeChatItem, MapsTextAndSuperChatMessages)
{
    struct Case {
        const char* label;
        json item;
        std::string text;
        std::vector<ChatFlag> flags;
    };
    // A super chat's text is its amount, a middle dot and its comment. A missing comment falls
    // back to the display message and a missing amount to "Super Chat", but with no details at all
    // the display message stands alone.
    const std::vector<Case> cases = {
        {"display text", item("textMessageEvent", {{"displayMessage", "hi"}, {"textMessageDetails", {{"messageText", "raw"}}}}), "hi", {}},
        {"text details", item("textMessageEvent", {{"textMessageDetails", {{"messageText", "raw"}}}}), "raw", {}},
        {"no text", item("textMessageEvent", json::object()), "", {}},
        {"super chat", item("superChatEvent", {{"displayMessage", "shown"}, {"superChatDetails", {{"amountDisplayString", "$5.00"}, {"userComment", "thanks"}}}}),
            "$5.00 \u00B7 thanks", {ChatFlag::paid("$5.00")}},
        {"super chat without details", item("superChatEvent", {{"displayMessage", "shown"}}), "shown", {ChatFlag::paid("Super Chat")}},
        {"super chat without comment", item("superChatEvent", {{"displayMessage", "shown"}, {"superChatDetails", {{"amountDisplayString", "$5.00"}}}}),
            "$5.00 \u00B7 shown", {ChatFlag::paid("$5.00")}},
        {"super chat without amount", item("superChatEvent", {{"displayMessage", "shown"}, {"superChatDetails", {{"userComment", "c"}}}}),
            "Super Chat \u00B7 c", {ChatFlag::paid("Super Chat")}},
        {"secret in text", item("textMessageEvent", {{"displayMessage", "my s3cret"}}), "my [redacted]", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ChatMessage message = messageOf(c.item);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.flags, c.flags);
        // The native id m1 gets a platform prefix. Deletions must build the same form, or they
        // would not find their message.
        EXPECT_EQ(message.id, "youtube:m1");
        EXPECT_EQ(message.platform, StreamPlatform::youtube);
        EXPECT_EQ(message.destinationID, "d1");
        EXPECT_FALSE(message.isDeleted);
    }
}

TEST(YouTubeChatItem, TakesAuthorBadgesInTableOrderAndDefaultsAMissingAuthor)
{
    const ChatMessage badged = messageOf(item("textMessageEvent", {{"displayMessage", "hi"}},
        {{"displayName", "Ann s3cret"}, {"channelId", "UC1"}, {"isChatOwner", true}, {"isChatModerator", true},
            {"isChatSponsor", "true"}, {"isVerified", false}}));
    // A badge needs a JSON true: the string "true" for the sponsor and the false for verified give
    // none.
    EXPECT_EQ(badged.badges, (std::vector<std::string>{"moderator", "owner"}));
    EXPECT_EQ(badged.author, "Ann [redacted]");
    EXPECT_EQ(badged.authorID, "UC1");
    EXPECT_EQ(badged.receivedAt, receivedAt);

    json anonymous = item("textMessageEvent", {{"displayMessage", "hi"}});
    // A string in place of the author object must not throw; the author's fields take their
    // defaults.
    anonymous["authorDetails"] = "someone";
    const ChatMessage message = messageOf(anonymous);
    EXPECT_EQ(message.author, "Viewer");
    EXPECT_EQ(message.authorID, "");
    EXPECT_TRUE(message.badges.empty());
}

TEST(YouTubeChatItem, ReadsSendTimesAndFallsBackToReceipt)
{
    // Offsets are taken off to reach UTC: 03:04:05.25 at +01:30 is 01:34:05.250, and 03:04:05 at
    // -05:00 is 08:04:05. An impossible date, a space for the T, a missing zone or a dot without
    // digits gives the receipt time.
    const std::vector<std::pair<std::string, ChatTime>> cases = {
        {"2026-01-02T03:04:05Z", utc(2026, 1, 2, 3, 4, 5)},
        {"2026-01-02T03:04:05.250Z", utc(2026, 1, 2, 3, 4, 5, 250)},
        {"2026-01-02T03:04:05.25+01:30", utc(2026, 1, 2, 1, 34, 5, 250)},
        {"2026-01-02T03:04:05-05:00", utc(2026, 1, 2, 8, 4, 5)},
        {"2026-02-30T03:04:05Z", receivedAt},
        {"2026-01-02 03:04:05Z", receivedAt},
        {"2026-01-02T03:04:05", receivedAt},
        {"2026-01-02T03:04:05.Z", receivedAt},
        {"yesterday", receivedAt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(messageOf(item("textMessageEvent", {{"publishedAt", text}})).sentAt, expected);
    }
}

TEST(YouTubeChatItem, MapsDeletionsAndBansAndSkipsMalformedItems)
{
    const json deletion = item("messageDeletedEvent", {{"messageDeletedDetails", {{"deletedMessageId", "m0"}}}});
    EXPECT_EQ(YouTubeChatItem::event(deletion, "d1", redactor, receivedAt), ChatEvent::deleted("d1", "youtube:m0"));
    const json ban = item("userBannedEvent", {{"publishedAt", "2026-01-02T03:05:00Z"},
                                                 {"userBannedDetails", {{"bannedUserDetails", {{"channelId", "UC2"}}}}}});
    // The ban carries its own publication time, not the receipt time, and names the banned user's
    // channel, not the item's author.
    EXPECT_EQ(YouTubeChatItem::event(ban, "d1", redactor, receivedAt),
        ChatEvent::cleared("d1", StreamPlatform::youtube, "UC2", utc(2026, 1, 2, 3, 5, 0)));

    json noID = item("textMessageEvent", {{"displayMessage", "hi"}});
    noID["id"] = "";
    // The numeric deletedMessageId shows that a value of the wrong type counts as missing and is
    // not converted.
    const std::vector<std::pair<const char*, json>> skipped = {
        {"empty item", json::object()},
        {"no snippet", {{"id", "m1"}, {"snippet", "text"}}},
        {"no type", {{"id", "m1"}, {"snippet", {{"displayMessage", "hi"}}}}},
        {"no id", noID},
        {"other type", item("pollEvent", json::object())},
        {"deletion without id", item("messageDeletedEvent", {{"messageDeletedDetails", {{"deletedMessageId", 3}}}})},
        {"ban without user", item("userBannedEvent", {{"userBannedDetails", {{"banType", "permanent"}}}})},
    };
    for (const auto& [label, value] : skipped) {
        SCOPED_TRACE(label);
        EXPECT_EQ(YouTubeChatItem::event(value, "d1", redactor, receivedAt), std::nullopt);
    }
}

} // namespace
} // namespace ostrel
