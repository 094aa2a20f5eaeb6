/*
 * Feeds hand-built inboxes to snapshot writers at chosen times and reads the resulting JSON file
 * back from the test home. The cases pin the exact text and order of the output, the one-second
 * spacing of writes, the merging of several writers aimed at one file, and the survival of the old
 * file when a write fails. Time enters through the last argument of write, so no case has to
 * sleep.
 */
#include "Live/Chat/ChatSnapshot.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "ChatFixtures.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using ostrel::testing::at;
using ostrel::testing::chatMessage;
using ostrel::testing::readText;
using ostrel::testing::TestHome;
using ostrel::testing::writeText;

std::filesystem::path snapshotFile() { return TestHome::path() / ".ostrel" / "live-chat.json"; }

std::vector<StreamPresetRecord> destinations()
{
    StreamPresetRecord record;
    record.id = "d1";
    record.name = "Main key=SECRET";
    return {record};
}

nlohmann::json fileJSON() { return nlohmann::json::parse(readText(snapshotFile())); }

TEST(ChatSnapshot, WritesNineKeysInOrderWithWholeSecondsAndRedaction)
{
    ChatInbox inbox;
    // The secret sits in the id, the destination's name and the text, so redaction is checked in
    // all three. Pinning still goes by the unredacted id.
    auto message = chatMessage("SECRET1", 0.75, "d1", StreamPlatform::twitch, "u1", "my SECRET");
    inbox.apply(ChatEvent::message(message));
    // Applied second but sent earlier (0.25 against 0.75), so it must come out first even though
    // both print as the same whole second. No record has the id "gone", hence the plain
    // "Destination".
    inbox.apply(ChatEvent::message(chatMessage("b", 0.25, "gone")));
    inbox.pin(message.id);
    ChatSnapshot snapshot(TestHome::path(), ChatRedactor({"SECRET"}), FileManager::standard());
    snapshot.write(inbox, destinations(), at(0));
    EXPECT_EQ(snapshot.failure(), "");
    EXPECT_EQ(readText(snapshotFile()),
        R"([{"id":"twitch:b","platform":"twitch","destinationName":"Destination","author":"Viewer u1","text":"hello",)"
        R"("sentAt":"2023-11-14T22:13:20Z","pinned":false,"onProgram":false,"deleted":false},)"
        R"({"id":"twitch:[redacted]1","platform":"twitch","destinationName":"Main key=[redacted]","author":"Viewer u1",)"
        R"("text":"my [redacted]","sentAt":"2023-11-14T22:13:20Z","pinned":true,"onProgram":false,"deleted":false}])");
    EXPECT_EQ(std::filesystem::status(snapshotFile()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ChatSnapshot, WritesAtMostOnceASecondAndKeepsTheDeferredState)
{
    ChatInbox inbox;
    ChatSnapshot snapshot(TestHome::path(), ChatRedactor(), FileManager::standard());
    snapshot.write(inbox, {}, at(10));
    EXPECT_EQ(readText(snapshotFile()), "[]");
    inbox.apply(ChatEvent::message(chatMessage("a", 1)));
    // Half a second after the write at 10 is too soon, and 9, a clock gone backwards, is held back
    // too. At 11 the full second has passed and the waiting message appears.
    snapshot.write(inbox, {}, at(10.5));
    snapshot.write(inbox, {}, at(9));
    EXPECT_EQ(readText(snapshotFile()), "[]");
    snapshot.write(inbox, {}, at(11));
    EXPECT_EQ(fileJSON().size(), 1u);
}

TEST(ChatSnapshot, ContributorsMergeByIDAndTheLastStopRemovesTheFile)
{
    ChatInbox first;
    ChatInbox second;
    first.apply(ChatEvent::message(chatMessage("shared", 5)));
    second.apply(ChatEvent::message(chatMessage("shared", 5, "d2")));
    second.pin("twitch:shared");
    // With the shared message this makes 251 ids. The file holds the newest 200, from i = 50
    // (n1050) to i = 249 (n1249).
    for (int i = 0; i < 250; ++i)
        first.apply(ChatEvent::message(chatMessage("n" + std::to_string(1000 + i), 10 + i)));
    ChatSnapshot a(TestHome::path(), ChatRedactor(), FileManager::standard());
    ChatSnapshot b(TestHome::path(), ChatRedactor(), FileManager::standard());
    ChatSnapshot never(TestHome::path(), ChatRedactor(), FileManager::standard());
    b.write(second, {}, at(0));
    EXPECT_TRUE(fileJSON()[0]["pinned"]);
    a.write(first, {}, at(2));
    const auto merged = fileJSON();
    ASSERT_EQ(merged.size(), 200u);
    EXPECT_EQ(merged[0]["id"], "twitch:n1050");
    EXPECT_EQ(merged[199]["id"], "twitch:n1249");

    // A snapshot that never wrote has no claim on the file, so stopping it removes nothing.
    never.stop();
    a.stop();
    EXPECT_TRUE(std::filesystem::exists(snapshotFile()));
    b.stop();
    EXPECT_FALSE(std::filesystem::exists(snapshotFile()));
    EXPECT_EQ(b.failure(), "");
}

TEST(ChatSnapshot, FailedWriteKeepsThePreviousFile)
{
    FakeFileManager files;
    ChatInbox inbox;
    ChatSnapshot snapshot(TestHome::path(), ChatRedactor(), files);
    snapshot.write(inbox, {}, at(0));
    inbox.apply(ChatEvent::message(chatMessage("a", 1)));
    files.fail(FileOperation::write);
    snapshot.write(inbox, {}, at(1));
    EXPECT_EQ(snapshot.failure(), "The live chat snapshot could not be saved.");
    EXPECT_EQ(readText(snapshotFile()), "[]");
    // One directory entry means that the failed write left no partial file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(snapshotFile().parent_path()), {}), 1);
    snapshot.write(inbox, {}, at(2));
    EXPECT_EQ(snapshot.failure(), "");
    EXPECT_EQ(fileJSON().size(), 1u);
}

} // namespace
} // namespace ostrel
