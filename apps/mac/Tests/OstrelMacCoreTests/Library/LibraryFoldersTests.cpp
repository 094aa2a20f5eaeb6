/*
 * Pins down the catalog rules for folders, categories and take rows, mostly on JSON held in
 * memory, and ends with desk calls that save to a catalog file. New folders and categories draw
 * their numbers from one shared counter, "seq", which stays put when a folder already exists.
 * Takes in the trash count as members of a folder just as live rows do. A refused rule must leave
 * the catalog as it was.
 */
#include "Library/LibraryFolders.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryRules.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

// With "seq" at 0 the first new id ends in 1. There is no top-level "folders" list, so addFolder
// has to create it.
json catalogWithProject(const std::string& id)
{
    return {{"seq", 0}, {"projects", {{{"id", id}, {"name", "Launch"}, {"folders", json::array()}}}}};
}

TEST(LibraryFolders, AddingTheSameTrimmedNameTwiceGivesOneFolderAndKeepsTheCounter)
{
    auto catalog = catalogWithProject("p1");
    // Trimming covers the newline as well, so both calls ask for "Drafts" and the second finds the
    // folder made by the first.
    const auto first = LibraryRules::addFolder(catalog, "  Drafts\n", "p1");
    const auto second = LibraryRules::addFolder(catalog, "Drafts", "p1");
    EXPECT_EQ(first, "folder-1");
    EXPECT_EQ(second, first);
    EXPECT_EQ(catalog["seq"], 1);
    // A project lists its folders by name, while the catalog keeps a row with id and project;
    // adding a folder has to write both.
    EXPECT_EQ(catalog["projects"][0]["folders"], json::array({"Drafts"}));
    EXPECT_EQ(catalog["folders"], json::array({{{"id", "folder-1"}, {"name", "Drafts"}, {"project_id", "p1"}}}));

    // The pair of name and project is what is unique: case and project tell folders apart.
    EXPECT_EQ(LibraryRules::addFolder(catalog, "drafts", "p1"), "folder-2");
    // An empty project id means a folder of no project. It gets a catalog row but no entry in p1's
    // list of names.
    EXPECT_EQ(LibraryRules::addFolder(catalog, "Drafts", ""), "folder-3");
    EXPECT_EQ(catalog["projects"][0]["folders"], json::array({"Drafts", "drafts"}));
}

TEST(LibraryFolders, RefusesBlankNamesAndUnknownProjectsWithoutChangingTheCatalog)
{
    auto catalog = catalogWithProject("p1");
    const auto before = catalog;
    EXPECT_THAT([&] { (void)LibraryRules::addFolder(catalog, " \n", "p1"); }, ThrowsError<LibraryError>("a folder needs a name"));
    // The folder name is trimmed but the project id is not, so " p1 " is unknown even though p1
    // exists.
    EXPECT_THAT([&] { (void)LibraryRules::addFolder(catalog, "Drafts", " p1 "); },
        ThrowsError<LibraryError>("that project is not in the list"));
    EXPECT_THAT([&] { (void)LibraryRules::addCategory(catalog, "\t"); }, ThrowsError<LibraryError>("a category needs a name"));
    EXPECT_EQ(catalog, before);
}

TEST(LibraryFolders, CategoriesRepeatNamesWithConsecutiveIds)
{
    json catalog = {{"seq", 4}};
    // The counter goes from 4 to 5 and 6. Unlike folders, two categories may share a name and
    // still get separate ids.
    EXPECT_EQ(LibraryRules::addCategory(catalog, " B-roll "), "cat-5");
    EXPECT_EQ(LibraryRules::addCategory(catalog, "B-roll"), "cat-6");
    EXPECT_EQ(LibraryRules::categories(catalog),
        (std::vector<LibraryCategory>{{"cat-5", "B-roll"}, {"cat-6", "B-roll"}}));
}

TEST(LibraryFolders, ListsOnlyRowsWithATextOrNumberId)
{
    // The number 12 is read as the text "12" and its missing project as an empty one. The true id,
    // the row without an id and the bare 7 are skipped.
    const json catalog = {{"folders", {{{"id", 12}, {"name", "Twelve"}}, {{"id", true}, {"name", "Flag"}}, {{"name", "None"}}, 7}}};
    EXPECT_EQ(LibraryRules::folders(catalog), (std::vector<LibraryFolder>{{"12", "Twelve", ""}}));
}

TEST(LibraryFolders, MemberProjectsListLiveThenTrashedTakesWithRepeatsAndBlanks)
{
    const json catalog = {
        {"rows",
            {{{"path", "/1"}, {"folder_id", "f"}, {"project_id", "a"}}, {{"path", "/2"}, {"folder_id", "f"}, {"project_id", "b"}},
                {{"path", "/3"}, {"folder_id", "g"}, {"project_id", "z"}}, {{"path", "/4"}, {"folder_id", "f"}, {"project_id", "a"}},
                {{"path", "/5"}, {"folder_id", "f"}}}},
        {"trash", {{{"id", "trash-1"}, {"kind", "take"}, {"row", {{"folder_id", "f"}, {"project_id", "c"}}}}}},
    };
    // Live rows come first in their own order: /1 gives a, /2 gives b, /4 gives a again and /5,
    // without a project, gives an empty string. The trashed take adds c, and /3 is left out
    // because it lies in g.
    EXPECT_EQ(LibraryRules::memberProjects(catalog, "f"), (std::vector<std::string>{"a", "b", "a", "", "c"}));
    EXPECT_TRUE(LibraryRules::folderUsed(catalog, "g"));
    EXPECT_FALSE(LibraryRules::folderUsed(catalog, "h"));
}

TEST(LibraryFolders, RepointMovesOneProjectsLiveAndTrashedTakesOnly)
{
    json catalog = {
        {"rows",
            {{{"path", "/a"}, {"folder_id", "f"}, {"project_id", "p"}}, {{"path", "/b"}, {"folder_id", "f"}, {"project_id", "q"}},
                {{"path", "/c"}, {"folder_id", "f"}}}},
        {"trash", {{{"id", "trash-1"}, {"row", {{"folder_id", "f"}, {"project_id", "p"}}}}}},
    };
    // Both the folder and the project must match: /a and the trashed take are in f for p and move,
    // while /b is in f for q and stays.
    LibraryRules::repoint(catalog, "f", "p", "g");
    EXPECT_EQ(catalog["rows"][0]["folder_id"], "g");
    EXPECT_EQ(catalog["rows"][1]["folder_id"], "f");
    EXPECT_EQ(catalog["trash"][0]["row"]["folder_id"], "g");
    LibraryRules::repoint(catalog, "f", "", "g"); // a row without "project_id" never moves
    // memberProjects reports such a row as an empty project, so passing that value on to repoint
    // leaves the row where it is.
    EXPECT_EQ(catalog["rows"][2]["folder_id"], "f");
}

TEST(LibraryFolders, EnsureTakeCreatesTheTenKeyRowOnceAndNeverForADiscardedPath)
{
    json catalog = {{"discarded", {"/gone.mp4"}}, {"rows", {{{"path", "/kept.mp4"}, {"scene", "recording"}}}}};
    // Neither a discarded path nor an empty one adds a row, and a path that is already known keeps
    // its old scene instead of taking "edit".
    LibraryRules::ensureTake(catalog, "/gone.mp4", "edit", 5);
    LibraryRules::ensureTake(catalog, "", "edit", 5);
    LibraryRules::ensureTake(catalog, "/kept.mp4", "edit", 5);
    EXPECT_EQ(catalog["rows"].size(), 1U);
    EXPECT_EQ(catalog["rows"][0]["scene"], "recording");
    // replaceRow refuses the discarded path too, so the take cannot come back that way.
    EXPECT_THAT([&] { LibraryRules::replaceRow(catalog, {{"path", "/gone.mp4"}}); },
        ThrowsError<LibraryError>("that take is not in the library"));

    // The time is in milliseconds and does not fit in 32 bits, so it has to be carried as a 64-bit
    // number.
    LibraryRules::ensureTake(catalog, "/new.mp4", "recording", 1700000000000);
    EXPECT_EQ(catalog["rows"][1], (json{{"path", "/new.mp4"}, {"scene", "recording"}, {"created_unix_ms", 1700000000000},
                                      {"thumbnail", ""}, {"folder_id", ""}, {"category_id", ""}, {"tags", json::array()},
                                      {"project_id", ""}, {"title", ""}, {"trashed", false}}));
}

TEST(LibraryFolders, CategoryFilterShowsAllWithoutAFilterAndOnlyTheCategoryWithOne)
{
    // The second argument is the filter. When it is empty everything shows; once it is set, a take
    // without a category is hidden.
    EXPECT_TRUE(LibraryCategoryFilter::shows("", ""));
    EXPECT_TRUE(LibraryCategoryFilter::shows("cat-1", ""));
    EXPECT_FALSE(LibraryCategoryFilter::shows("", "cat-1"));
    EXPECT_TRUE(LibraryCategoryFilter::shows("cat-1", "cat-1"));
}

TEST(LibraryFolders, DeskOperationsWriteTheCatalogAndAFailedRuleWritesNothing)
{
    const LegacyPaths paths{testing::TestHome::path()};
    // The test writes no catalog beforehand, so the first call starts from nothing and gives the
    // number 1.
    auto view = LibraryDesk::addFolder(paths, " Interviews ", "", FileManager::standard());
    EXPECT_EQ(view.folders, (std::vector<LibraryFolder>{{"folder-1", "Interviews", ""}}));
    view = LibraryDesk::addCategory(paths, "Demo", FileManager::standard());
    // Getting cat-2 shows that the counter was saved and read back, because the two calls share
    // nothing but the paths.
    EXPECT_EQ(view.categories, (std::vector<LibraryCategory>{{"cat-2", "Demo"}}));

    const auto catalogFile = paths.dotOstrel() / "studio-catalog.json";
    const auto before = testing::readText(catalogFile);
    EXPECT_THAT([&] { (void)LibraryDesk::addFolder(paths, "Drafts", "nope", FileManager::standard()); },
        ThrowsError<LibraryError>("that project is not in the list"));
    EXPECT_EQ(testing::readText(catalogFile), before);
}

} // namespace
} // namespace ostrel
