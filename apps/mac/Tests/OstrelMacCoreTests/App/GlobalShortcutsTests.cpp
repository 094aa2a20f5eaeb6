/*
 * Follows a chord from its registration to its command, using fake hot keys and an executor that
 * the tests drain by hand. sync resolves the bindings and registers the chords, a press posts to
 * the executor, and the callback runs during the drain. Destroying the GlobalShortcuts unregisters
 * its chords and cancels presses still in the queue.
 */
#include "App/GlobalShortcuts.hpp"

#include "Platform/HotKeys/FakeHotKeys.hpp"
#include "Support/FakeMainExecutor.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::ElementsAre;

// The flags are those CommandOrControl+Shift resolves to: command and shift set, control and
// option clear.
constexpr HotKeyChord ctrlShift(std::uint32_t keysym)
{
    return HotKeyChord{keysym, true, false, true, false};
}

TEST(GlobalShortcutsTests, PressedChordRunsItsCommandOnTheMainThread)
{
    FakeHotKeys hotKeys;
    FakeMainExecutor executor;
    GlobalShortcuts shortcuts(hotKeys, executor);
    std::vector<std::string> performed;
    shortcuts.sync({}, [&performed](const std::string& id) { performed.push_back(id); });
    EXPECT_THAT(hotKeys.registered(), ElementsAre(ctrlShift('r'), ctrlShift('h'), ctrlShift('p')));

    EXPECT_TRUE(hotKeys.press(ctrlShift('h')));
    EXPECT_TRUE(performed.empty()) << "the press is posted, not run on the event thread";
    executor.drain();
    EXPECT_THAT(performed, ElementsAre("hide"));
}

TEST(GlobalShortcutsTests, UnchangedBindingsRegisterNothingAgain)
{
    FakeHotKeys hotKeys;
    FakeMainExecutor executor;
    GlobalShortcuts shortcuts(hotKeys, executor);
    shortcuts.sync({}, [](const std::string&) {});
    // The text spells out record's default with spaces around it. What counts is the resolved
    // chord, so nothing is registered again and the count stays at 3.
    shortcuts.sync({{"record", " CommandOrControl+Shift+R "}}, [](const std::string&) {});
    EXPECT_EQ(hotKeys.registrations(), 3);

    std::vector<std::string> performed;
    shortcuts.sync({{"record", "Alt+F5"}}, [&performed](const std::string& id) { performed.push_back(id); });
    // One changed binding registers the whole set again, so 3 + 3 = 6.
    EXPECT_EQ(hotKeys.registrations(), 6);
    EXPECT_FALSE(hotKeys.press(ctrlShift('r')));
    EXPECT_TRUE(hotKeys.press(HotKeyChord{0xffc2, false, false, false, true}));
    executor.drain();
    EXPECT_THAT(performed, ElementsAre("record"));
}

TEST(GlobalShortcutsTests, RefusedChordStaysCurrentButIsNotRegistered)
{
    FakeHotKeys hotKeys;
    FakeMainExecutor executor;
    hotKeys.refuse(ctrlShift('h'));
    GlobalShortcuts shortcuts(hotKeys, executor);
    shortcuts.sync({}, [](const std::string&) {});
    // current() lists the chords wanted, registered() those the system accepted, so the refused
    // one makes the difference between 3 and 2.
    EXPECT_EQ(shortcuts.current().size(), 3u);
    EXPECT_EQ(shortcuts.registered().size(), 2u);
    EXPECT_FALSE(hotKeys.press(ctrlShift('h')));
}

TEST(GlobalShortcutsTests, PressQueuedBeforeDestructionIsDropped)
{
    FakeHotKeys hotKeys;
    FakeMainExecutor executor;
    int performed = 0;
    {
        // The inner scope destroys the shortcuts while the press is still queued. The executor and
        // the counter outlive it, so a callback that ran anyway would show in the count.
        GlobalShortcuts shortcuts(hotKeys, executor);
        shortcuts.sync({}, [&performed](const std::string&) { ++performed; });
        hotKeys.press(ctrlShift('p'));
    }
    executor.drain();
    EXPECT_EQ(performed, 0);
    EXPECT_TRUE(hotKeys.registered().empty());
}

} // namespace
} // namespace ostrel
