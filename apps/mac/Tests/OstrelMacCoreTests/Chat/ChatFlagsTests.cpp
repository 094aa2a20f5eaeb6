/*
 * Checks the labels put on chat messages: questions, mentions, reports, moderators, paid messages
 * and questions several viewers ask. Many of them depend on what was sent before, so a flagger
 * keeps its history across sends and the order and times of the calls matter. Expected lists are
 * compared in order, which fixes the order of the flags too.
 */
#include "Live/Chat/ChatFlags.hpp"

#include "ChatFixtures.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::at;
using testing::chatMessage;
using Kind = ChatFlag::Kind;

std::vector<Kind> kinds(const std::vector<ChatFlag>& flags)
{
    std::vector<Kind> result;
    for (const auto& flag : flags)
        result.push_back(flag.kind);
    return result;
}

// Holds the history and book between sends, with streamer as the handle and Sam Host as the
// display name.
struct Flagger {
    ChatFlags flags;
    AnswerBook book;
    std::vector<Kind> send(const std::string& author, const std::string& text, double when, std::vector<std::string> badges = {})
    {
        // The id comes from the time alone, so two sends at the same second share an id even with
        // different authors.
        auto message = chatMessage("m" + std::to_string(when), when, "d1", StreamPlatform::twitch, author, text);
        message.badges = std::move(badges);
        return kinds(flags.apply(message, "streamer", "Sam Host", book, at(when)));
    }
};

TEST(ChatFlags, QuestionsByQuestionMarkOrFirstWord)
{
    EXPECT_TRUE(ChatFlags::isQuestion("When do we start"));
    EXPECT_TRUE(ChatFlags::isQuestion("Great stream?"));
    EXPECT_TRUE(ChatFlags::isQuestion("  ok?  "));
    EXPECT_FALSE(ChatFlags::isQuestion("great stream"));
    EXPECT_FALSE(ChatFlags::isQuestion(""));
}

TEST(ChatFlags, MentionsWholeWordsAndCountsTheQuestionAfterTheHandle)
{
    Flagger flagger;
    // There is no question mark here. The handle is skipped, which makes "when" the first word.
    EXPECT_EQ(flagger.send("a", "@streamer: when do we start", 0), (std::vector<Kind>{Kind::mention, Kind::question}));
    // The handle must stand as a whole word, so "streamers" is no mention.
    EXPECT_EQ(flagger.send("b", "streamers unite", 1), (std::vector<Kind>{}));
    EXPECT_EQ(flagger.send("c", "hi sam host", 2), (std::vector<Kind>{Kind::mention}));
}

TEST(ChatFlags, OneQuestionPerAuthorEveryTenMinutes)
{
    Flagger flagger;
    EXPECT_EQ(flagger.send("a", "why though", 0), (std::vector<Kind>{Kind::question}));
    EXPECT_EQ(flagger.send("a", "how come", 300), (std::vector<Kind>{}));
    // 960 seconds is more than ten minutes after both earlier questions, so the result holds
    // whether the wait runs from the flagged one or from the one at 300.
    EXPECT_EQ(flagger.send("a", "what now", 300 + 660), (std::vector<Kind>{Kind::question}));
}

TEST(ChatFlags, ReportsWordsAlwaysAndLinksFromNewAuthors)
{
    Flagger flagger;
    EXPECT_EQ(flagger.send("a", "see www.example.test", 0), (std::vector<Kind>{Kind::report}));
    EXPECT_EQ(flagger.send("b", "first", 0), (std::vector<Kind>{}));
    // This author was first seen at second 0, so a link at second 120 is no longer reported. The
    // suspicious word ten seconds later still is.
    EXPECT_EQ(flagger.send("b", "see HTTPS://example.test", 120), (std::vector<Kind>{}));
    EXPECT_EQ(flagger.send("b", "this is a scam", 130), (std::vector<Kind>{Kind::report}));
    EXPECT_EQ(flagger.send("c", "hey", 131, {"broadcaster"}), (std::vector<Kind>{Kind::moderator}));
    // The capitalized badge earns no flag.
    EXPECT_EQ(flagger.send("d", "hey", 132, {"Moderator"}), (std::vector<Kind>{}));
}

TEST(ChatFlags, FindsLinksAnywhereInAMessageOfAnyLength)
{
    const struct {
        const char* label;
        std::string text;
        bool link;
    } cases[] = {
        {"a link in capitals", "go to WWW.Example.test now", true},
        {"a link inside a word", "xhttp://y", true},
        {"a link after a tab", "see\thttps://e", true},
        {"a scheme followed by a space", "type http:// then the name", false},
        {"a scheme at the very end", "ends with https://", false},
        {"another scheme", "ftp://example.test", false},
        {"an address without www", "example.test/path", false},
        {"half a scheme", "http:/example.test", false},
        // Twitch lines reach 1 MiB and YouTube's have no cap.
        {"a 64 KiB link", std::string("http://").append(64 * 1024, 'a'), true},
        {"a 1 MiB link", std::string("https://").append(1024 * 1024, 'b'), true},
        {"1 MiB of text without one", std::string(1024 * 1024, 'w').append(" www."), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new flagger for each case keeps the author unknown, since links are reported only from
        // new authors.
        Flagger flagger;
        EXPECT_EQ(flagger.send("first-time", c.text, 0), c.link ? std::vector<Kind>{Kind::report} : std::vector<Kind>{});
    }
}

TEST(ChatFlags, CommonQuestionNeedsAnotherAuthorAndNoStoredAnswer)
{
    Flagger flagger;
    EXPECT_EQ(flagger.send("a", "When is the giveaway?", 0), (std::vector<Kind>{Kind::question}));
    // The same author asking again doesn't make a question common, and the second question flag is
    // held back by the ten-minute limit.
    EXPECT_EQ(flagger.send("a", "when is the giveaway", 10), (std::vector<Kind>{}));
    // Case and punctuation are ignored, so this equals the first author's question and counts as
    // asked by someone else.
    EXPECT_EQ(flagger.send("b", "WHEN is the giveaway!", 20), (std::vector<Kind>{Kind::question, Kind::commonQuestion}));
    EXPECT_EQ(flagger.send("c", "???", 21), (std::vector<Kind>{Kind::question}));
    // These question marks normalize to nothing, and empty text is never counted as a shared
    // question.
    EXPECT_EQ(flagger.send("d", "???", 22), (std::vector<Kind>{Kind::question}));

    // Once the book can answer the question, it keeps its question flag but is no longer marked as
    // common.
    flagger.book.entries.push_back({"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "When is the giveaway", "Friday"});
    EXPECT_EQ(flagger.send("e", "when is the giveaway", 30), (std::vector<Kind>{Kind::question}));
}

TEST(ChatFlags, ExistingFlagsComeFirstAndHistoryKeepsTheNewest2000)
{
    ChatFlags flags;
    auto paid = chatMessage("p", 0, "d1", StreamPlatform::twitch, "a", "why?");
    paid.flags = {ChatFlag::paid("$5.00")};
    const auto result = flags.apply(paid, "", "", {}, at(0));
    EXPECT_EQ(kinds(result), (std::vector<Kind>{Kind::paid, Kind::question}));
    EXPECT_EQ(result[0].label(), "Paid \u00B7 $5.00");
    EXPECT_EQ(ChatFlag::paid("").label(), "Paid");
    // With the paid message above, 2002 messages go in and 2000 remain. They all have the same id,
    // so the history counts messages and not ids.
    for (int i = 0; i < 2001; ++i)
        (void)flags.apply(chatMessage("n", 1, "d1", StreamPlatform::twitch, std::to_string(i)), "", "", {}, at(1));
    EXPECT_EQ(flags.historyCount(), 2000u);
}

} // namespace
} // namespace ostrel
