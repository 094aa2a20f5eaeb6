/*
 * Checks how the store hands out chat sessions, one for each live compositor, and when it lets go
 * of them. The store owns its sessions, so a session outlives its compositor until a later request
 * sweeps it out.
 */
#include "Live/Chat/LiveChatStore.hpp"

#include "Composite/Compositor.hpp"
#include "Live/Chat/AnswerBook.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(LiveChatStore, OneSessionPerCompositorSharingTheAnswerBookOfAHome)
{
    FakeMainExecutor main;
    LiveChatStore store(main, FileManager::standard());
    auto first = std::make_shared<Compositor>();
    auto second = std::make_shared<Compositor>();
    const auto home = TestHome::path();

    const auto session = store.session(first, home);
    // The session found for a compositor wins over the home passed with a repeated request.
    EXPECT_EQ(store.session(first, home / "elsewhere"), session);
    const auto other = store.session(second, home);
    EXPECT_NE(other, session);
    EXPECT_NE(&other->assistant(), &session->assistant());
    // Compared by address: the assistants differ, but both use the very same answer book.
    EXPECT_EQ(&other->assistant().answers(), &session->assistant().answers());
    EXPECT_EQ(store.count(), 2u);
}

TEST(LiveChatStore, AReleasedCompositorsSessionIsStoppedAtTheNextRequestOrAtQuit)
{
    std::vector<std::filesystem::path> made;
    FakeMainExecutor main;
    LiveChatStore store([&](const std::filesystem::path& home) {
        made.push_back(home);
        return std::make_shared<ChatSession>(nullptr, main);
    });
    auto first = std::make_shared<Compositor>();
    const std::weak_ptr<ChatSession> released = store.session(first, TestHome::path());
    first.reset();
    // Releasing alone stops nothing: the store still owns the session.
    EXPECT_FALSE(released.expired());
    store.stopAll();
    // Stopping all sessions leaves the entry counted; the request for the second compositor is
    // what drops it.
    EXPECT_EQ(store.count(), 1u);

    auto second = std::make_shared<Compositor>();
    (void)store.session(second, TestHome::path() / "b");
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(store.count(), 1u);
    EXPECT_EQ(made.size(), 2u);
}

} // namespace
} // namespace ostrel
