/*
 * Feeds a ChatInbox hand-made events and checks which rows it holds, in what order and with which
 * marks. Each event goes through apply(), and most tests then read the rows back through ids(),
 * which shows order and deletion in one list. Message times are the small numbers given to
 * chatMessage, so the expected order can be worked out from the calls. The order of the events
 * matters, since several tests send a deletion or clear ahead of its message.
 */
#include "Live/Chat/ChatInbox.hpp"

#include "ChatFixtures.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::at;
using testing::chatMessage;

// Deleted rows get a trailing "-", so a single comparison covers order, trimming and deletion.
std::vector<std::string> ids(const ChatInbox& inbox)
{
    std::vector<std::string> result;
    for (const auto& message : inbox.messages())
        result.push_back(message.id + (message.isDeleted ? "-" : ""));
    return result;
}

TEST(ChatInbox, LimitIsAtLeastTwo)
{
    // Limits of 0 and 1 are both raised to 2, while 500 is kept as given.
    EXPECT_EQ(ChatInbox(0).limit(), 2);
    EXPECT_EQ(ChatInbox(1).limit(), 2);
    EXPECT_EQ(ChatInbox(500).limit(), 500);
}

TEST(ChatInbox, CopiesFromTwoDestinationsMergeAndEitherDeletionMarksTheRow)
{
    ChatInbox inbox;
    inbox.apply(ChatEvent::message(chatMessage("a", 1, "d1")));
    auto copy = chatMessage("a", 1, "d2");
    // The differing text shows which copy wins: the row keeps "hello" from the first one.
    copy.text = "other text";
    inbox.apply(ChatEvent::message(copy));
    ASSERT_EQ(ids(inbox), (std::vector<std::string>{"twitch:a"}));
    EXPECT_EQ(inbox.messages()[0].text, "hello");
    // The deletion comes from d2, which delivered the second copy, so the merged row must know
    // both of its destinations.
    inbox.apply(ChatEvent::deleted("d2", "twitch:a"));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:a-"}));
    // A third copy, not deleted itself, must not bring the row back.
    inbox.apply(ChatEvent::message(chatMessage("a", 1, "d3")));
    EXPECT_TRUE(inbox.messages()[0].isDeleted);
}

TEST(ChatInbox, DeletionsAndClearsBeforeTheMessageMakeItArriveDeleted)
{
    ChatInbox inbox;
    inbox.apply(ChatEvent::deleted("d1", "twitch:early"));
    // Early deletions are kept per destination. "other" arrives from d1, so the one reported by d9
    // does not touch it.
    inbox.apply(ChatEvent::deleted("d9", "twitch:other"));
    inbox.apply(ChatEvent::message(chatMessage("early", 1)));
    inbox.apply(ChatEvent::message(chatMessage("other", 2)));
    inbox.apply(ChatEvent::cleared("d1", StreamPlatform::twitch, "u2", at(10)));
    // An older clear must not lower the cutoff of 10. With it at 10, u2's message sent at 9
    // arrives deleted and the one at 11 does not; u3's at 8 is another author's.
    inbox.apply(ChatEvent::cleared("d1", StreamPlatform::twitch, "u2", at(5)));
    inbox.apply(ChatEvent::message(chatMessage("late", 9, "d1", StreamPlatform::twitch, "u2")));
    inbox.apply(ChatEvent::message(chatMessage("after", 11, "d1", StreamPlatform::twitch, "u2")));
    inbox.apply(ChatEvent::message(chatMessage("otherauthor", 8, "d1", StreamPlatform::twitch, "u3")));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:early-", "twitch:other", "twitch:otherauthor", "twitch:late-",
                              "twitch:after"}));
    // Without an author the clear covers everyone up to and including its time, so "otherauthor",
    // sent at exactly 8, is marked and "after" at 11 stays.
    inbox.apply(ChatEvent::cleared("d1", StreamPlatform::twitch, std::nullopt, at(8)));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:early-", "twitch:other-", "twitch:otherauthor-", "twitch:late-",
                              "twitch:after"}));
    // The cutoff of 100 lies past each row, but the platform differs, so the Twitch rows are left
    // alone.
    inbox.apply(ChatEvent::cleared("d1", StreamPlatform::youtube, std::nullopt, at(100)));
    EXPECT_FALSE(inbox.messages().back().isDeleted);
}

TEST(ChatInbox, RememberedDeletionsEvictTheOldestIDsOnly)
{
    ChatInbox inbox;
    // The "<=" sends one deletion more than the limit, which pushes out m0 and nothing else.
    for (int i = 0; i <= static_cast<int>(ChatInbox::deletedIDLimit); ++i)
        inbox.apply(ChatEvent::deleted("d1", "twitch:m" + std::to_string(i)));
    inbox.apply(ChatEvent::message(chatMessage("m0", 1)));
    inbox.apply(ChatEvent::message(chatMessage("m1", 2)));
    inbox.apply(ChatEvent::message(chatMessage("m1000", 3)));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:m0", "twitch:m1-", "twitch:m1000-"}));
}

TEST(ChatInbox, MarksFollowDeletionsAndSurviveTrimming)
{
    ChatInbox inbox(3);
    inbox.apply(ChatEvent::message(chatMessage("a", 1)));
    inbox.apply(ChatEvent::message(chatMessage("b", 2)));
    inbox.pin("twitch:a");
    // Pinning an unknown ID leaves the earlier pin on "a".
    inbox.pin("twitch:missing");
    EXPECT_TRUE(inbox.showOnProgram("twitch:b").isOK());
    // With a limit of 3 and two marked rows, one place is left: c4 pushes out c3, then c5 pushes
    // out c4. The older "a" and "b" are kept by their marks.
    for (int i = 3; i <= 5; ++i)
        inbox.apply(ChatEvent::message(chatMessage("c" + std::to_string(i), i)));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:a", "twitch:b", "twitch:c5"}));

    // A deletion leaves the pin in place but takes a message off the program.
    inbox.apply(ChatEvent::deleted("d1", "twitch:a"));
    EXPECT_EQ(inbox.pinnedID(), "twitch:a");
    EXPECT_TRUE(inbox.pinned()->isDeleted);
    EXPECT_EQ(inbox.showOnProgram("twitch:a"), ModerationResult::refused("Deleted or missing messages cannot be shown on program."));
    EXPECT_EQ(inbox.onProgramID(), "twitch:b");
    inbox.apply(ChatEvent::deleted("d1", "twitch:b"));
    EXPECT_EQ(inbox.onProgramID(), std::nullopt);

    inbox.unpin();
    // With the pin gone, "a" is the oldest of four rows and is trimmed.
    inbox.apply(ChatEvent::message(chatMessage("c6", 6)));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:b-", "twitch:c5", "twitch:c6"}));
    // Sent at 0, this message sorts before the full inbox's oldest row, so it is the one trimmed.
    inbox.apply(ChatEvent::message(chatMessage("old", 0)));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:b-", "twitch:c5", "twitch:c6"}));
}

TEST(ChatInbox, EqualSendTimesOrderByReceiptThenID)
{
    ChatInbox inbox;
    auto late = chatMessage("a", 1);
    // The later receipt puts "a" last although its ID sorts first.
    late.receivedAt = at(3);
    inbox.apply(ChatEvent::message(late));
    inbox.apply(ChatEvent::message(chatMessage("z", 1)));
    inbox.apply(ChatEvent::message(chatMessage("y", 1)));
    EXPECT_EQ(ids(inbox), (std::vector<std::string>{"twitch:y", "twitch:z", "twitch:a"}));
}

} // namespace
} // namespace ostrel
