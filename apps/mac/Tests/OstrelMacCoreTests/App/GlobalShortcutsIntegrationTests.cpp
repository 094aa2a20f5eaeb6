#include "App/GlobalShortcuts.hpp"

#include "Platform/HotKeys/XcbHotKeys.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "XTestInput.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using testing::XTestInput;

constexpr std::uint32_t controlL = 0xffe3;
constexpr std::uint32_t shiftL = 0xffe1;

// The X server delivers the grabbed press on the layer's thread; wait for its post to arrive.
bool waitForPost(FakeMainExecutor& executor)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (executor.pending() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return executor.pending() > 0;
}

void pressChord(XTestInput& input, std::uint32_t key, int repeats = 0)
{
    input.key(controlL, true);
    input.key(shiftL, true);
    input.key(key, true);
    for (int i = 0; i < repeats; ++i)
        input.key(key, true);
    input.key(key, false);
    input.key(shiftL, false);
    input.key(controlL, false);
}

TEST(GlobalShortcutsIntegrationTests, RegisteredChordIsDeliveredOnceOnTheMainThread)
{
    XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test";
    XcbHotKeys hotKeys;
    FakeMainExecutor executor;
    GlobalShortcuts shortcuts(hotKeys, executor);
    std::vector<std::string> performed;
    std::vector<std::thread::id> threads;
    shortcuts.sync({}, [&](const std::string& id) {
        performed.push_back(id);
        threads.push_back(std::this_thread::get_id());
    });
    ASSERT_EQ(shortcuts.registered().size(), 3u);

    pressChord(input, 'r', /*repeats=*/3);
    ASSERT_TRUE(waitForPost(executor));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    executor.drain();
    EXPECT_THAT(performed, ElementsAre("record"));
    EXPECT_THAT(threads, ElementsAre(std::this_thread::get_id()));

    pressChord(input, 'p');
    ASSERT_TRUE(waitForPost(executor));
    executor.drain();
    EXPECT_THAT(performed, ElementsAre("record", "pause-prompter"));
}

TEST(GlobalShortcutsIntegrationTests, ChordHeldByAnotherClientIsRefusedAndLocksDoNotHideOurs)
{
    XTestInput input;
    ASSERT_TRUE(input.connected());
    XcbHotKeys first;
    XcbHotKeys second;
    const HotKeyChord chord{'h', true, false, true, false};
    ASSERT_TRUE(first.registerHotKey(chord));
    EXPECT_FALSE(second.registerHotKey(chord));

    std::atomic<int> presses = 0;
    first.setHandler([&presses](std::uint32_t) { ++presses; });
    constexpr std::uint32_t capsLock = 0xffe5;
    input.key(capsLock, true);
    input.key(capsLock, false);
    pressChord(input, 'h');
    input.key(capsLock, true);
    input.key(capsLock, false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (presses == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace ostrel
