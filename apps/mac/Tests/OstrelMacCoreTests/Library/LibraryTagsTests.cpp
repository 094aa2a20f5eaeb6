/*
 * Checks the rules that put tags and titles on takes, and the small functions that word notices
 * and filter by tag. addTag and renameTake edit the catalog's rows in place, making a row for a
 * path that has none, and throw LibraryError before changing anything when they refuse.
 */
#include "Library/LibraryTags.hpp"

#include "Home/LibraryError.hpp"
#include "Support/TimeZone.hpp"

#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

TEST(LibraryTags, TagsAreTrimmedKeptOnceAndCaseSensitive)
{
    json catalog = json::object();
    // The first call makes the row and the later ones find it by path. " Intro " and "Intro" are
    // one tag after trimming; "intro" is another.
    LibraryRules::addTag(catalog, "/t.mp4", " Intro ");
    LibraryRules::addTag(catalog, "/t.mp4", "Intro");
    LibraryRules::addTag(catalog, "/t.mp4", "intro");
    ASSERT_EQ(catalog["rows"].size(), 1U);
    EXPECT_EQ(catalog["rows"][0]["tags"], json::array({"Intro", "intro"}));
    // A row made just to carry a tag gets neutral values for what is not known about the take.
    EXPECT_EQ(catalog["rows"][0]["scene"], "");
    EXPECT_EQ(catalog["rows"][0]["created_unix_ms"], 0);
}

TEST(LibraryTags, RenameStoresTheTrimmedTitleAndBlankClearsIt)
{
    json catalog = json::object();
    // The path is trimmed too, so the second call, without blanks, reaches the same row. A blank
    // title is no refusal: it is stored as an empty string.
    LibraryRules::renameTake(catalog, " /t.mp4 ", "  Launch cut ");
    EXPECT_EQ(catalog["rows"][0]["path"], "/t.mp4");
    EXPECT_EQ(catalog["rows"][0]["title"], "Launch cut");
    LibraryRules::renameTake(catalog, "/t.mp4", "   ");
    EXPECT_EQ(catalog["rows"][0]["title"], "");
    EXPECT_EQ(LibraryRename::notice("   "), "Name cleared. The file stays where it is.");
    EXPECT_EQ(LibraryRename::notice("x"), "Name saved. The file stays where it is.");
}

TEST(LibraryTags, RefusalsChangeNothing)
{
    // A discarded path counts as not in the library. Without that check, tagging would make a new
    // row for it.
    json catalog = {{"discarded", {"/gone.mp4"}}};
    const auto before = catalog;
    EXPECT_THAT([&] { LibraryRules::addTag(catalog, "/t.mp4", " "); }, ThrowsError<LibraryError>("a tag needs a name"));
    EXPECT_THAT([&] { LibraryRules::addTag(catalog, "/gone.mp4", "x"); }, ThrowsError<LibraryError>("that take is not in the library"));
    EXPECT_THAT([&] { LibraryRules::addTag(catalog, "", "x"); }, ThrowsError<LibraryError>("that take is not in the library"));
    EXPECT_THAT([&] { LibraryRules::renameTake(catalog, " ", "x"); }, ThrowsError<LibraryError>("a recording needs a path"));
    EXPECT_EQ(catalog, before);
}

TEST(LibraryTags, ShownTitleFallsBackToTheFileName)
{
    const auto zone = TimeZone::named("UTC");
    ASSERT_TRUE(zone);
    EXPECT_EQ(LibraryRename::shownTitle("/m/clip.mov", "  Demo ", *zone), "Demo");
    EXPECT_EQ(LibraryRename::shownTitle("/m/holiday clip.mov", "", *zone), "holiday clip.mov");
}

TEST(LibraryTags, PageFunctions)
{
    EXPECT_EQ(LibraryTag::notice(" Intro "), "Tagged Intro. The movie stays where it is.");
    EXPECT_EQ(LibraryTag::notice(""), "Tagged that tag. The movie stays where it is.");
    // The search finds any part of a tag and ignores case, beyond ASCII too. It does not trim the
    // query, so the blank in " intro" prevents a match. An empty query shows even a take without
    // tags.
    EXPECT_TRUE(LibraryTag::shows({"Intro", "Demo"}, "TRO"));
    EXPECT_FALSE(LibraryTag::shows({"Intro", "Demo"}, " intro"));
    EXPECT_TRUE(LibraryTag::shows({}, ""));
    EXPECT_TRUE(LibraryTag::shows({"ÉTÉ"}, "été"));
    EXPECT_EQ(LibraryTag::toggle({"a", "b"}, "c"), (std::vector<std::string>{"a", "b", "c"}));
    // Switching a tag off removes each copy of it, while switching one on appends it at the end.
    EXPECT_EQ(LibraryTag::toggle({"a", "b", "a"}, "a"), (std::vector<std::string>{"b"}));
    // Tagging needs both a non-empty list and a name that is more than blanks.
    EXPECT_TRUE(LibraryTag::canTag({"a"}, "x"));
    EXPECT_FALSE(LibraryTag::canTag({"a"}, " "));
    EXPECT_FALSE(LibraryTag::canTag({}, "x"));
}

} // namespace
} // namespace ostrel
