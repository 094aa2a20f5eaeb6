/*
 * Checks the page names and the record of which page each window shows. WindowPages keeps one
 * entry per attached window: attach creates it, show replaces it, detach removes it, and a show
 * outside that span must have no effect.
 */
#include "App/ShellModel.hpp"
#include "App/WindowPages.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Page = WindowPages::Page;

TEST(ShellSectionTests, PageTitlesAreTheRawTexts)
{
    EXPECT_EQ(ShellSections::rawValue(ShellSection::goLive), "Go live");
    EXPECT_EQ(ShellSections::rawValue(ShellSection::quick), "Quick");
}

TEST(ShellSectionTests, MenuNamesOpenEveryPageButProject)
{
    EXPECT_EQ(ShellSections::fromMenu("live"), ShellSection::goLive);
    EXPECT_EQ(ShellSections::fromMenu("looks"), ShellSection::looks);
    EXPECT_FALSE(ShellSections::fromMenu("project"));
    EXPECT_FALSE(ShellSections::fromMenu("review"));
}

TEST(WindowPagesTests, AttachOnceKeepsThePageShownBetween)
{
    WindowPages pages;
    EXPECT_TRUE(pages.attach("A"));
    pages.show(ShellSection::library, "A", false);
    // False means the window was already attached; its library page must not be reset to the
    // default.
    EXPECT_FALSE(pages.attach("A"));
    EXPECT_EQ(pages.page("A"), (Page{ShellSection::library, false}));
}

TEST(WindowPagesTests, ShowIgnoresWindowsThatAreNotAttached)
{
    WindowPages pages;
    pages.show(ShellSection::settings, "W", true);
    // Asking for an unknown window gives the default page. The check after it proves that neither
    // show nor this lookup added an entry.
    EXPECT_EQ(pages.page("W"), Page{});
    EXPECT_TRUE(pages.pages.empty());

    pages.attach("W");
    pages.detach("W");
    pages.show(ShellSection::settings, "W", true);
    EXPECT_TRUE(pages.pages.empty());
}

TEST(WindowPagesTests, ShowReplacesTheReviewingFlagToo)
{
    WindowPages pages;
    pages.attach("A");
    pages.show(ShellSection::quick, "A", true);
    pages.show(ShellSection::quick, "A", false);
    EXPECT_EQ(pages.page("A"), (Page{ShellSection::quick, false}));
    EXPECT_NE((Page{ShellSection::quick, true}), (Page{ShellSection::quick, false}));

    // The copy is compared as a whole, so detaching an unknown window may change nothing.
    const WindowPages before = pages;
    pages.detach("nobody");
    EXPECT_EQ(pages, before);
}

} // namespace
} // namespace ostrel
