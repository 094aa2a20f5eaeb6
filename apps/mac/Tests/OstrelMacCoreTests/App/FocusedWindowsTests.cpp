/*
 * Checks two small pieces of state: which window has the focus, and which preset a rename belongs
 * to. In FocusedWindows, attach answers whether the window has the focus afterwards, and focus
 * whether the call moved it. A PresetRename stays tied to the preset it was begun on and is reset
 * when another one becomes active.
 */
#include "App/FocusedWindows.hpp"
#include "App/PresetRename.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

const std::string A = "0A000000-0000-4000-8000-000000000000";
// The one identifier in lower case: by raw bytes 0b sorts after 0C, in upper case before it.
const std::string B = "0b000000-0000-4000-8000-000000000000";
const std::string C = "0C000000-0000-4000-8000-000000000000";

TEST(FocusedWindowsTests, FirstWindowTakesFocusOthersWaitForIt)
{
    FocusedWindows windows;
    EXPECT_TRUE(windows.attach(A));
    EXPECT_EQ(windows.focused, A);
    EXPECT_FALSE(windows.attach(B));
    EXPECT_EQ(windows.focused, A);
    EXPECT_TRUE(windows.focus(B));
    EXPECT_EQ(windows.focused, B);
    EXPECT_FALSE(windows.focus(B));
    EXPECT_TRUE(windows.attach(B));
}

TEST(FocusedWindowsTests, EarlyFocusIsHonouredWhenTheWindowOpens)
{
    FocusedWindows windows;
    windows.attach(A);
    EXPECT_FALSE(windows.focus(B));
    EXPECT_FALSE(windows.focus(C));
    // There is a single pending slot, so the request for C replaces the one for B, and B gets
    // nothing when it opens.
    EXPECT_EQ(windows.pending, C);
    EXPECT_EQ(windows.focused, A);
    EXPECT_FALSE(windows.attach(B));
    EXPECT_TRUE(windows.attach(C));
    EXPECT_EQ(windows.focused, C);
    EXPECT_FALSE(windows.pending);

    FocusedWindows fresh;
    fresh.focus(B);
    // The first window to open takes the focus even though B was asked for, and that clears the
    // request.
    EXPECT_TRUE(fresh.attach(A));
    EXPECT_FALSE(fresh.pending);
    EXPECT_FALSE(fresh.attach(B));
    EXPECT_EQ(fresh.focused, A);

    fresh.focus(C);
    // Detaching a window that never opened still withdraws the request for it.
    EXPECT_FALSE(fresh.detach(C));
    EXPECT_FALSE(fresh.pending);
    fresh.focus(C);
    // The answer is false because A already has the focus, yet the call still cancels the wait for
    // C.
    EXPECT_FALSE(fresh.focus(A));
    EXPECT_FALSE(fresh.pending);
}

TEST(FocusedWindowsTests, ClosingTheFocusedWindowMovesFocusToTheSmallestUpperCaseID)
{
    FocusedWindows windows;
    windows.attach(C);
    windows.attach(B);
    windows.attach(A);
    windows.focus(C);
    const FocusedWindows before = windows;
    EXPECT_FALSE(windows.detach("nobody"));
    EXPECT_EQ(windows, before);
    EXPECT_TRUE(windows.detach(C));
    EXPECT_EQ(windows.focused, A);
    EXPECT_TRUE(windows.detach(A));
    EXPECT_EQ(windows.focused, B) << "the lower-case identifier compares in upper case";
    EXPECT_TRUE(windows.detach(B));
    EXPECT_FALSE(windows.focused);
}

TEST(PresetRenameTests, CommitsOnlyToThePresetItWasBegunOn)
{
    PresetRename rename;
    rename.begin("P", "Talk");
    EXPECT_EQ(rename, (PresetRename{true, "Talk", "P"}));
    EXPECT_FALSE(rename.commitID("Q"));
    EXPECT_EQ(rename.commitID("P"), "P");
    rename.noteActive("P");
    EXPECT_TRUE(rename.open);
    rename.noteActive("Q");
    EXPECT_EQ(rename, PresetRename{});

    rename.begin("", "Draft");
    EXPECT_FALSE(rename.open);
    EXPECT_EQ(rename.draft, "Draft");
    // Without a preset ID the rename never opens, so even the matching empty ID commits nothing.
    EXPECT_FALSE(rename.commitID(""));
    EXPECT_NE((PresetRename{true, "a", "P"}), (PresetRename{true, "b", "P"}));
}

} // namespace
} // namespace ostrel
