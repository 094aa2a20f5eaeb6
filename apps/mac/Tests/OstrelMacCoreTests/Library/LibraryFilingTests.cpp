/*
 * Covers filing takes into library folders at two levels. LibraryRules::fileTake edits a catalog
 * held in memory, while the LibraryDesk calls work on a real test home, where they move the movie
 * on disk and write the catalog file. The desk moves files before the rule has accepted the
 * filing, so a refusal has to move them back and leave the catalog text as it was. If moving back
 * fails as well, LibraryFilingError lists where the files remain.
 */
#include "Library/LibraryFiling.hpp"

#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::ThrowsError;

TEST(LibraryFilingRule, FilesFolderCategoryAndTagsInOrder)
{
    json catalog = {
        {"projects", {{{"id", "p1"}, {"tags", {"a"}}, {"categories", {{{"id", "cat-7"}}}}}}},
        {"folders", {{{"id", "folder-1"}, {"name", "Drafts"}, {"project_id", "p1"}}, {{"id", "folder-2"}, {"name", "Loose"}, {"project_id", ""}}}},
    };
    // The catalog has no "rows" yet, so the call also creates the take's row. The folder id and
    // the tags are trimmed and blank tags dropped, but the row keeps repeats: " a ", "", "b", "a"
    // becomes a, b, a.
    LibraryRules::fileTake(catalog, "/t.mp4", std::string(" folder-1 "), std::string("cat-7"),
        std::vector<std::string>{" a ", "", "b", "a"});
    const auto& row = catalog["rows"][0];
    EXPECT_EQ(row["folder_id"], "folder-1");
    EXPECT_EQ(row["project_id"], "p1");
    EXPECT_EQ(row["category_id"], "cat-7");
    EXPECT_EQ(row["tags"], json::array({"a", "b", "a"}));
    // The project already had "a", so it gains "b" alone, once.
    EXPECT_EQ(catalog["projects"][0]["tags"], json::array({"a", "b"}));

    // folder-2 belongs to no project, so the row leaves p1. A blank category counts as absent and
    // keeps cat-7, whereas an empty tag list is a real value and clears the row's tags. The
    // project's own tags do not shrink with it.
    LibraryRules::fileTake(catalog, "/t.mp4", std::string("folder-2"), std::string(" "), std::vector<std::string>{});
    EXPECT_EQ(catalog["rows"][0]["project_id"], "");
    EXPECT_EQ(catalog["rows"][0]["category_id"], "cat-7");
    EXPECT_EQ(catalog["rows"][0]["tags"], json::array());
    EXPECT_EQ(catalog["projects"][0]["tags"], json::array({"a", "b"}));
}

TEST(LibraryFilingRule, RefusesUnknownFoldersCategoriesAndDiscardedTakes)
{
    // folder-1 does have a row, but its project p9 is not in the catalog, and that is enough for
    // the folder to count as unknown.
    json catalog = {{"discarded", {"/gone.mp4"}}, {"folders", {{{"id", "folder-1"}, {"name", "Orphan"}, {"project_id", "p9"}}}}};
    EXPECT_THAT([&] { LibraryRules::fileTake(catalog, "/t.mp4", std::string("folder-1"), std::nullopt, std::nullopt); },
        ThrowsError<LibraryError>("that folder is not in the library"));
    EXPECT_THAT([&] { LibraryRules::fileTake(catalog, "/t.mp4", std::nullopt, std::string("cat-1"), std::nullopt); },
        ThrowsError<LibraryError>("that category is not in the library"));
    // The discarded path is refused even though this call names no folder or category and would
    // set no tags.
    EXPECT_THAT([&] { LibraryRules::fileTake(catalog, "/gone.mp4", std::nullopt, std::nullopt, std::vector<std::string>{}); },
        ThrowsError<LibraryError>("that take is not in the library"));
}

// Gives a test one loose movie and a catalog with two folders: folder-1, whose project exists, and
// folder-2, whose project does not, so that filing into it is refused by the rule.
class LibraryFilingDesk : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::writeText(take, "movie");
        testing::writeText(catalogFile,
            json{{"projects", {{{"id", "p1"}, {"name", "Launch"}, {"folders", {"Drafts"}}}}},
                {"folders", {{{"id", "folder-1"}, {"name", "Drafts"}, {"project_id", "p1"}},
                                {{"id", "folder-2"}, {"name", "Orphan"}, {"project_id", "trashed-project"}}}}}
                .dump());
    }

    // This member must stay first: the two below are initialised from it, and C++ initialises
    // members in the order of their declaration.
    LegacyPaths paths{testing::TestHome::path()};
    fs::path catalogFile = paths.dotOstrel() / "studio-catalog.json";
    fs::path take = paths.dotOstrel() / "loose-takes" / "take-20261216-2200.mp4";
};

TEST_F(LibraryFilingDesk, FilingMovesTheTakeAndRecordsTheFolder)
{
    const auto filed = LibraryDesk::fileSelection(paths, {take.string()}, "folder-1", FileManager::standard());
    ASSERT_FALSE(filed.moves.empty());
    EXPECT_EQ(filed.moves.front().status, "moved");
    EXPECT_FALSE(fs::exists(take));
    ASSERT_EQ(filed.view.takes.size(), 1U);
    EXPECT_EQ(filed.view.takes[0].folderID, "folder-1");
    EXPECT_EQ(filed.view.takes[0].projectID, "p1");
    EXPECT_TRUE(fs::exists(filed.view.takes[0].path));
    // The folder on disk comes from the project's name in lower case, "Launch" giving launch, and
    // not from its id p1.
    EXPECT_NE(filed.view.takes[0].path.find("/projects/launch/"), std::string::npos);
}

TEST_F(LibraryFilingDesk, AFailedRuleMovesTheFilesBackAndWritesNothing)
{
    // The text is compared as written, so even a rewrite with equal JSON would be noticed.
    const auto before = testing::readText(catalogFile);
    EXPECT_THAT([&] { (void)LibraryDesk::fileSelection(paths, {take.string()}, "folder-2", FileManager::standard()); },
        ThrowsError<LibraryError>("that folder is not in the library"));
    EXPECT_TRUE(fs::exists(take));
    EXPECT_EQ(testing::readText(catalogFile), before);
}

TEST_F(LibraryFilingDesk, AnUndoThatCannotMoveBackSaysWhereTheFilesWereLeft)
{
    // The move out of the old folder must still succeed here, since the case under test is a
    // refusal that comes after it.
    FakeFileManager files;
    files.fail(FileOperation::move, "loose-takes", -1); // every move back into the old folder fails
    try {
        (void)LibraryDesk::fileSelection(paths, {take.string()}, "folder-2", files);
        // FAIL records the failure and returns from the test, so a call that throws nothing cannot
        // pass unnoticed.
        FAIL() << "filing into a folder of a trashed project must fail";
    } catch (const LibraryFilingError& error) {
        // In a left entry, "from" is the place the take came from and "to" is where the file lies
        // now. The message gives the rule's reason first and then these pairs.
        ASSERT_FALSE(error.left().empty());
        const auto& left = error.left().front();
        EXPECT_EQ(left.from, take.string());
        EXPECT_TRUE(fs::exists(left.to));
        EXPECT_EQ(std::string(error.what()), "that folder is not in the library; these files could not be moved back: "
                + left.to + " (was " + left.from + ")");
    }
    EXPECT_FALSE(fs::exists(take));
}

// One take filed with its category and tags, over a real home: the take's project gains each
// new tag once, an absent part is left alone, and a failure after the move puts the movie back
// and writes nothing.
TEST(LibraryFileTake, FilesOneTakeWithItsCategoryAndTagsAndUndoesTheMoveOnFailure)
{
    using Tags = std::optional<std::vector<std::string>>;
    // Holds the arguments of one call, followed by what it must lead to: either an error text or
    // the state of the disk, the row and the project.
    struct Case {
        const char* what;
        std::optional<std::string> folder;
        std::optional<std::string> category;
        Tags tags;
        const char* error; // nullptr: filed
        // Read in the cases that file the take; an error case leaves the loop body before this and
        // the fields below are compared.
        bool moves;
        const char* categoryID;
        json rowTags;
        json projectTags;
    };
    // In the first case the row gets a, b, a while the project, which starts with "old", ends with
    // old, a, b. The third case tells an empty tag list, which clears the row, from an absent one,
    // which the second case shows keeping "old".
    const Case cases[] = {
        {"folder, a project's category and tags", "folder-1", " cat-p ", std::vector<std::string>{" a ", "", "b", "a"},
            nullptr, true, "cat-p", {"a", "b", "a"}, {"old", "a", "b"}},
        {"a library category alone", std::nullopt, "cat-1", std::nullopt, nullptr, false, "cat-1", {"old"}, {"old"}},
        {"an empty tag list", std::nullopt, std::nullopt, std::vector<std::string>{}, nullptr, false, "", json::array(),
            {"old"}},
        {"an unknown category after the move", "folder-1", "cat-9", std::nullopt, "that category is not in the library",
            false, "", {}, {}},
        {"a folder of a trashed project", "folder-2", std::nullopt, std::vector<std::string>{"a"},
            "that folder is not in the library", false, "", {}, {}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A home named after the case keeps the files of one case out of the next.
        const LegacyPaths paths{testing::TestHome::path() / entry.what};
        const fs::path catalogFile = paths.dotOstrel() / "studio-catalog.json";
        const fs::path take = paths.dotOstrel() / "loose-takes" / "take-20261216-2200.mp4";
        testing::writeText(take, "movie");
        // The take already has a row with project p1 and the tag "old", so there is something to
        // lose if an absent argument were treated as a blank one.
        testing::writeText(catalogFile,
            json{{"projects", {{{"id", "p1"}, {"name", "Launch"}, {"folders", {"Drafts"}}, {"tags", {"old"}},
                                  {"categories", {{{"id", "cat-p"}}}}}}},
                {"categories", {{{"id", "cat-1"}, {"name", "Demos"}}}},
                {"folders", {{{"id", "folder-1"}, {"name", "Drafts"}, {"project_id", "p1"}},
                                {{"id", "folder-2"}, {"name", "Orphan"}, {"project_id", "trashed-project"}}}},
                {"rows", {{{"path", take.string()}, {"project_id", "p1"}, {"tags", {"old"}}}}}}
                .dump());
        const auto before = testing::readText(catalogFile);
        // Wrapping the call lets the matcher run it and catch the exception, and lets the success
        // path run the same call directly.
        const auto file = [&] {
            return LibraryDesk::fileTake(paths, take.string(), entry.folder, entry.category, entry.tags,
                FileManager::standard());
        };
        if (entry.error) {
            EXPECT_THAT(file, ThrowsError<LibraryError>(entry.error));
            EXPECT_TRUE(fs::exists(take)) << "the movie is back in its place";
            EXPECT_EQ(testing::readText(catalogFile), before);
            continue;
        }
        const LibraryView view = file();
        ASSERT_EQ(view.takes.size(), 1U);
        const LibraryTake& filed = view.takes[0];
        EXPECT_EQ(fs::exists(take), !entry.moves);
        EXPECT_TRUE(fs::exists(filed.path));
        // Comparing two booleans checks both directions: a filed take lies under the project's
        // folder, and a take given just a category or tags stays out of it.
        EXPECT_EQ(filed.path.find("/projects/launch/") != std::string::npos, entry.moves) << filed.path;
        EXPECT_EQ(filed.folderID, entry.folder ? *entry.folder : "");
        // p1 holds for each successful case, through folder-1 in the first and through the row's
        // existing project in the others.
        EXPECT_EQ(filed.projectID, "p1");
        EXPECT_EQ(filed.categoryID, entry.categoryID);
        EXPECT_EQ(json(filed.tags), entry.rowTags);
        // The tags are read from the file and not from the returned view, which shows that the
        // change was saved.
        EXPECT_EQ(json::parse(testing::readText(catalogFile))["projects"][0]["tags"], entry.projectTags);
    }
}

TEST(LibraryMove, NoticeAndEnabling)
{
    EXPECT_EQ(LibraryMove::notice(" Drafts "), "Filed in Drafts. The movie moved on disk.");
    // A blank name falls back to "that folder", so the sentence still reads well.
    EXPECT_EQ(LibraryMove::notice(" "), "Filed in that folder. The movie moved on disk.");
    // A move needs at least one path and a folder id that is not blank; each refusal here lacks
    // one of the two.
    EXPECT_FALSE(LibraryMove::canMove({"/a"}, "  "));
    EXPECT_FALSE(LibraryMove::canMove({}, "folder-1"));
    EXPECT_TRUE(LibraryMove::canMove({"/a"}, "folder-1"));
}

} // namespace
} // namespace ostrel
