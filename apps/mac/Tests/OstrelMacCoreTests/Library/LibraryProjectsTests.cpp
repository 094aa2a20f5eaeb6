/*
 * Checks how the catalog's projects are selected, looked up and given folders of their own.
 * migrateFolders takes folders that belong to no project yet hold takes of projects, and repoints
 * those takes to a folder of their own project. reconcileProjectFolders adds a folder row for a
 * name that a project lists without one. Both edit the JSON in place and number new folders from
 * "seq", and both leave an already migrated catalog alone.
 */
#include "Library/LibraryProjects.hpp"

#include "Home/LibraryError.hpp"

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
    // The id is trimmed before the lookup, so " p1 " finds p1. A known project keeps its name, and
    // the name passed in is ignored.
    LibraryRules::noteProject(catalog, " p1 ", "Other name");
    EXPECT_EQ(catalog["current_project"], "p1");
    EXPECT_EQ(catalog["projects"].size(), 1U);
    EXPECT_EQ(catalog["projects"][0]["name"], "Launch");

    // A blank name becomes "Session" for a new project.
    LibraryRules::noteProject(catalog, "p2", " \n");
    EXPECT_EQ(catalog["projects"][1], (json{{"id", "p2"}, {"name", "Session"}, {"folders", json::array()}}));
    EXPECT_EQ(catalog["current_project"], "p2");

    // A "projects" value that is not a list is replaced by a new list, so the project can still be
    // added.
    json unreadable = {{"projects", "x"}};
    LibraryRules::noteProject(unreadable, "p3", "Demo");
    EXPECT_EQ(unreadable["projects"], json::array({{{"id", "p3"}, {"name", "Demo"}, {"folders", json::array()}}}));

    EXPECT_THAT([&] { LibraryRules::noteProject(catalog, "  ", "x"); }, ThrowsError<LibraryError>("a project needs an id"));
}

TEST(LibraryProjects, LookupsFindTheFirstExactMatch)
{
    // The two sevens test matching across types and the first match winning. The first path ends
    // in a blank, so it must not match the path without one.
    const auto catalog = json::parse(R"({
        "projects": [{"name": "no id"}, {"id": 7, "name": "seven"}, {"id": "7", "name": "later"}],
        "rows": [{"path": "/a.mp4 "}, {"path": "/a.mp4", "title": "A"}]
    })");
    // The number 7 is compared as the text "7", so the earlier project wins over the one whose id
    // is a string.
    const auto seven = LibraryRules::project(catalog, "7");
    ASSERT_TRUE(seven);
    EXPECT_EQ((*seven)["name"], "seven");
    EXPECT_EQ(LibraryRules::project(catalog, "8"), std::nullopt);
    const auto row = LibraryRules::takeRow(catalog, "/a.mp4");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["title"], "A");
}


// The name repeats the id, so the result shows at a glance which project a folder went to.
json project(const std::string& id, json folders = json::array())
{
    return {{"id", id}, {"name", id}, {"folders", std::move(folders)}};
}

// Without a project the key is left out altogether, which is not the same row as one with an empty
// "project_id".
json take(const std::string& path, const std::string& folderID, std::optional<std::string> projectID)
{
    json row = {{"path", path}, {"folder_id", folderID}};
    if (projectID)
        row["project_id"] = *projectID;
    return row;
}

// Builds a shared folder, folder-1, with takes of two projects. B comes before A in the project
// list and in the rows, and has more takes, so A keeping the folder later cannot come from list
// order, row order or count. The flag adds a take that has no project.
json interviews(bool withTakeOfNoProject)
{
    json catalog = {
        {"seq", 5},
        {"projects", json::array({project("B"), project("A")})},
        {"folders", json::array({{{"id", "folder-1"}, {"name", "Interviews"}, {"project_id", ""}}})},
        {"rows", json::array({take("/b1.mp4", "folder-1", "B"), take("/a1.mp4", "folder-1", "A")})},
        {"trash", json::array({{{"id", "trash-2"}, {"kind", "take"}, {"row", take("/b2.mp4", "folder-1", "B")}}})},
    };
    if (withTakeOfNoProject)
        catalog["rows"].push_back(take("/none.mp4", "folder-1", std::nullopt));
    return catalog;
}

TEST(LibraryProjects, LegacyFolderGoesToTheFirstProjectAndTheOthersGetTheirOwn)
{
    auto catalog = interviews(/*withTakeOfNoProject=*/false);
    LibraryRules::migrateFolders(catalog);
    // A comes first in sorted order and keeps folder-1. B gets a new folder, whose number 6
    // follows from "seq" being 5.
    EXPECT_EQ(catalog["folders"], json::parse(R"([
        {"id": "folder-1", "name": "Interviews", "project_id": "A"},
        {"id": "folder-6", "name": "Interviews", "project_id": "B"}])"));
    EXPECT_EQ(catalog["rows"][0]["folder_id"], "folder-6");
    EXPECT_EQ(catalog["rows"][1]["folder_id"], "folder-1");
    // The trashed take moves along with B's live one; otherwise its row would name a folder that
    // now belongs to A.
    EXPECT_EQ(catalog["trash"][0]["row"]["folder_id"], "folder-6");
    EXPECT_EQ(catalog["projects"], json::array({project("B", {"Interviews"}), project("A", {"Interviews"})}));

    // Running the steps again must change nothing: no folder is left without a project, and each
    // listed name has its row.
    const auto once = catalog;
    LibraryRules::migrateFolders(catalog);
    LibraryRules::reconcileProjectFolders(catalog);
    EXPECT_EQ(catalog, once);
}

TEST(LibraryProjects, FolderAlsoHoldingTakesOfNoProjectStaysAndEveryProjectGetsACopy)
{
    auto catalog = interviews(/*withTakeOfNoProject=*/true);
    LibraryRules::migrateFolders(catalog);
    // The take without a project still needs folder-1, so the folder stays as it is and neither
    // project may have it. New folders are handed out in sorted order, 6 to A and 7 to B.
    EXPECT_EQ(catalog["folders"], json::parse(R"([
        {"id": "folder-1", "name": "Interviews", "project_id": ""},
        {"id": "folder-6", "name": "Interviews", "project_id": "A"},
        {"id": "folder-7", "name": "Interviews", "project_id": "B"}])"));
    EXPECT_EQ(catalog["rows"][0]["folder_id"], "folder-7");
    EXPECT_EQ(catalog["rows"][1]["folder_id"], "folder-6");
    EXPECT_EQ(catalog["rows"][2]["folder_id"], "folder-1");
}

TEST(LibraryProjects, ProjectWithAFolderOfTheSameNameTakesItsTakesAndTheLegacyRowGoes)
{
    // No "seq" is given, and none is needed, because A already has a folder of this name and no
    // new id is drawn.
    json catalog = {
        {"projects", json::array({project("A", {"Interviews"})})},
        {"folders", json::array({{{"id", "folder-1"}, {"name", "Interviews"}, {"project_id", ""}},
                                 {{"id", "folder-2"}, {"name", "Interviews"}, {"project_id", "A"}}, "junk"})},
        {"rows", json::array({take("/a.mp4", "folder-1", "A")})},
    };
    LibraryRules::migrateFolders(catalog);
    // folder-1 goes once its one take has moved to folder-2. The "junk" entry, which is not an
    // object, drops out of the list as well.
    EXPECT_EQ(catalog["folders"], json::array({{{"id", "folder-2"}, {"name", "Interviews"}, {"project_id", "A"}}}));
    EXPECT_EQ(catalog["rows"][0]["folder_id"], "folder-2");
}

TEST(LibraryProjects, BlankNamedAndEmptyLegacyFoldersStayUntouched)
{
    // folder-1 holds a take of A but has a blank name, and folder-2 has a name but no takes.
    // Either reason is enough to leave a folder alone.
    json catalog = {
        {"projects", json::array({project("A")})},
        {"folders", json::array({{{"id", "folder-1"}, {"name", " "}, {"project_id", ""}},
                                 {{"id", "folder-2"}, {"name", "Empty"}, {"project_id", ""}}})},
        {"rows", json::array({take("/a.mp4", "folder-1", "A")})},
    };
    const auto before = catalog;
    LibraryRules::migrateFolders(catalog);
    EXPECT_EQ(catalog, before);
}

TEST(LibraryProjects, ListedFolderWithoutARowGetsOne)
{
    json catalog = {{"seq", 1}, {"projects", json::array({project("p1", {"Drafts"})})}, {"folders", json::array()}};
    // The project lists "Drafts" by name alone, so a row is made for it. The counter goes from 1
    // to 2, and the name is not listed a second time.
    LibraryRules::reconcileProjectFolders(catalog);
    EXPECT_EQ(catalog["folders"], json::array({{{"id", "folder-2"}, {"name", "Drafts"}, {"project_id", "p1"}}}));
    EXPECT_EQ(catalog["projects"][0]["folders"], json::array({"Drafts"}));
}

} // namespace
} // namespace ostrel
