#include "App/GlobalShortcuts.hpp"

#include "Platform/HotKeys/XcbHotKeys.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Wait.hpp"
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
    return testing::until([&] { return executor.pending() > 0; }, std::chrono::seconds(5));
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

// One test, so that no other test of this executable presses modifiers on the shared X server
// while a chord is being typed.
TEST(GlobalShortcutsIntegrationTests, ChordsAreDeliveredOnceOnTheMainThreadAndHeldOnesRefused)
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
    // The held key's repeats must not post the chord again.
    EXPECT_TRUE(testing::stillFalseAfter([&] { return executor.pending() > 1; }, std::chrono::milliseconds(100)));
    executor.drain();
    EXPECT_THAT(performed, ElementsAre("record"));
    EXPECT_THAT(threads, ElementsAre(std::this_thread::get_id()));

    // Caps Lock on: the lock variants of the grab still catch the chord.
    constexpr std::uint32_t capsLock = 0xffe5;
    input.key(capsLock, true);
    input.key(capsLock, false);
    pressChord(input, 'p');
    input.key(capsLock, true);
    input.key(capsLock, false);
    ASSERT_TRUE(waitForPost(executor));
    executor.drain();
    EXPECT_THAT(performed, ElementsAre("record", "pause-prompter"));

    XcbHotKeys other;
    EXPECT_FALSE(other.registerHotKey(HotKeyChord{'h', true, false, true, false})) << "this process holds it";
    EXPECT_TRUE(other.registerHotKey(HotKeyChord{'k', true, false, false, true}));
}

} // namespace
} // namespace ostrel
