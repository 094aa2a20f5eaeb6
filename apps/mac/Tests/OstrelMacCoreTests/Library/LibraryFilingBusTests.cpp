/*
 * Exercises publishing notices of moved files and reading them back. publish filters a list of
 * moves, stores what remains under a new id and posts that id; pending then returns the notices a
 * given reader has not applied yet. The first test goes through the store shared by the free
 * functions, so it looks for its own id there, while the order and limit tests build a Store of
 * their own. The last test applies such moves to the paths a window holds.
 */
#include "Library/LibraryFilingBus.hpp"

#include "Support/FakeMainExecutor.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/UUID.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using LibraryFilingBus::Notice;
using TakeLayout::Move;

// The move inside is the same each time, because the Store tests tell notices apart by id and
// sender.
Notice notice(const std::string& id, const std::string& sender)
{
    return {id, sender, {{"/a.mp4", "/b.mp4", "moved"}}};
}

std::vector<std::string> ids(const std::vector<Notice>& notices)
{
    std::vector<std::string> result;
    for (const auto& item : notices)
        result.push_back(item.id);
    return result;
}

TEST(LibraryFilingBus, PublishKeepsOnlyRealMovesAndPostsTheNoticeID)
{
    FakeMainExecutor executor;
    const auto center = NotificationCenter::make(executor);
    std::vector<std::string> posted;
    center->addObserver(std::string(LibraryFilingBus::ostrelLibraryFiling),
        [&posted](const Notification& note) { posted.push_back(note.userInfo.at("id").get<std::string>()); });
    const auto sender = makeUUID();

    // Each entry fails for one reason: four have a status other than "moved", one moves a path
    // onto itself, and two lack a source or a destination.
    EXPECT_EQ(LibraryFilingBus::publish(sender, {{"/a", "/b", "missing"}, {"/a", "/b", "already"}, {"/a", "/b", "failed"},
        {"/a", "/b", "open"}, {"/a", "/a", "moved"}, {"", "/b", "moved"}, {"/a", "", "moved"}}, *center), std::nullopt);
    // Draining first gives a queued post the chance to arrive; without it the empty check would
    // prove little.
    executor.drain();
    EXPECT_TRUE(posted.empty());

    const auto published = LibraryFilingBus::publish(sender,
        {{"/x/1.mp4", "/y/1.mp4", "moved"}, {"/x/2.mp4", "/y/2.mp4", "failed"}, {"/x/3.mp4", "/y/3.mp4", "moved"}}, *center);
    ASSERT_TRUE(published);
    EXPECT_EQ(published->moves, (std::vector<Move>{{"/x/1.mp4", "/y/1.mp4", "moved"}, {"/x/3.mp4", "/y/3.mp4", "moved"}}));
    EXPECT_EQ(LibraryFilingBus::latestID(), published->id);
    executor.drain();
    EXPECT_EQ(posted, std::vector<std::string>{published->id});
    // The sender must not be handed its own notice. The search is by id because the shared store
    // may hold other notices.
    const auto own = ids(LibraryFilingBus::pending(sender, {}, std::nullopt));
    EXPECT_EQ(std::find(own.begin(), own.end(), published->id), own.end());
    // A fresh UUID matches no sender, so this reader sees the notice, and the newest comes last.
    EXPECT_EQ(ids(LibraryFilingBus::pending(makeUUID(), {}, std::nullopt)).back(), published->id);
}

TEST(LibraryFilingBus, PendingSkipsOwnAndSeenNoticesAndStartsAfterTheLastApplied)
{
    LibraryFilingBus::Store store;
    EXPECT_EQ(store.latestID(), std::nullopt);
    store.add(notice("n1", "other"));
    store.add(notice("n2", "me"));
    store.add(notice("n3", "other"));
    store.add(notice("n4", "third"));
    EXPECT_EQ(ids(store.pending("me", {}, std::nullopt)), (std::vector<std::string>{"n1", "n3", "n4"}));
    EXPECT_EQ(ids(store.pending("me", {"n3"}, std::nullopt)), (std::vector<std::string>{"n1", "n4"}));
    EXPECT_EQ(ids(store.pending("me", {}, "n1")), (std::vector<std::string>{"n3", "n4"}));
    // A last applied id that the store does not hold gives nothing, not the whole list.
    EXPECT_TRUE(store.pending("me", {}, "gone").empty());
    EXPECT_EQ(store.latestID(), "n4");
}

TEST(LibraryFilingBus, StoreKeepsTheNewestSixtyFour)
{
    LibraryFilingBus::Store store;
    for (int index = 1; index <= 65; ++index)
        store.add(notice("n" + std::to_string(index), "other"));
    const auto all = store.pending("me", {}, std::nullopt);
    ASSERT_EQ(all.size(), 64U);
    EXPECT_EQ(all.front().id, "n2");
    // The 65th add pushed out n1, so a reader that stopped at n1 gets an empty list although 64
    // newer notices are stored.
    EXPECT_TRUE(store.pending("me", {}, "n1").empty());
}

TEST(LibraryFilingBus, WindowPathsFollowMovedFilesAndFolders)
{
    const LibraryWindowPaths paths{"", "/lib/a.mp4", {"/lib/old/take/take.mp4", "/lib/other.mp4", "/lib/a.mp4"}};
    // A folder move carries the files below it, so /lib/old/take/take.mp4 becomes
    // /lib/new/take/take.mp4. The failed move and the one without a destination change nothing,
    // and the empty path stays empty.
    const auto followed = paths.following({
        {"/lib/old", "/lib/new", "moved"},
        {"/lib/other.mp4", "/lib/elsewhere.mp4", "failed"},
        {"/lib/a.mp4", "/lib/filed/a.mp4", "moved"},
        {"/lib/a.mp4", "", "moved"},
    });
    EXPECT_EQ(followed, (LibraryWindowPaths{"", "/lib/filed/a.mp4",
        {"/lib/new/take/take.mp4", "/lib/other.mp4", "/lib/filed/a.mp4"}}));
}

} // namespace
} // namespace ostrel
