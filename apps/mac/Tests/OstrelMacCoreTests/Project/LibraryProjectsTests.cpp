/*
 * Checks the rules that record a project in the JSON catalog and look up projects and take rows.
 * noteProject changes the catalog it is given, so the steps of the first test build on each other,
 * while the lookups return nothing when no entry matches.
 */
#include "Project/LibraryProjects.hpp"

#include "Project/LibraryError.hpp"

#include "ErrorMatchers.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

TEST(LibraryProjects, NoteProjectAddsANewProjectAndOnlySelectsAKnownOne)
{
    json catalog = {{"projects", json::array({{{"id", "p1"}, {"name", "Launch"}, {"folders", json::array()}}})}};
    // The id is trimmed before it is compared, and a known project keeps its stored name.
    LibraryRules::noteProject(catalog, " p1 ", "Other name");
    EXPECT_EQ(catalog["current_project"], "p1");
    EXPECT_EQ(catalog["projects"].size(), 1U);
    EXPECT_EQ(catalog["projects"][0]["name"], "Launch");

    // A blank name becomes "Session".
    LibraryRules::noteProject(catalog, "p2", " \n");
    EXPECT_EQ(catalog["projects"][1], (json{{"id", "p2"}, {"name", "Session"}, {"folders", json::array()}}));
    EXPECT_EQ(catalog["current_project"], "p2");

    // A project list that is not an array is replaced by a new one.
    json unreadable = {{"projects", "x"}};
    LibraryRules::noteProject(unreadable, "p3", "Demo");
    EXPECT_EQ(unreadable["projects"], json::array({{{"id", "p3"}, {"name", "Demo"}, {"folders", json::array()}}}));

    // Trimming leaves no id, which is refused with an error.
    EXPECT_THAT([&] { LibraryRules::noteProject(catalog, "  ", "x"); }, ThrowsError<LibraryError>("a project needs an id"));
}

TEST(LibraryProjects, LookupsFindTheFirstExactMatch)
{
    const auto catalog = json::parse(R"({
        "projects": [{"name": "no id"}, {"id": 7, "name": "seven"}, {"id": "7", "name": "later"}],
        "rows": [{"path": "/a.mp4 "}, {"path": "/a.mp4", "title": "A"}]
    })");
    // A numeric id is compared as text, so 7 matches and wins over the later "7".
    const auto seven = LibraryRules::project(catalog, "7");
    ASSERT_TRUE(seven);
    EXPECT_EQ((*seven)["name"], "seven");
    EXPECT_EQ(LibraryRules::project(catalog, "8"), std::nullopt);
    // Paths are not trimmed: the row with a trailing space is passed over.
    const auto row = LibraryRules::takeRow(catalog, "/a.mp4");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["title"], "A");
}

} // namespace
} // namespace ostrel
