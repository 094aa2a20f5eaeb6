/*
 * Checks how takes, projects and clips go into the Trash of a JSON catalog and come back out. The
 * rule functions change the catalog object handed to them, so the tests on them build one, act on
 * it and then read it directly. Trashing returns an entry id, which restore needs; emptying
 * removes the rows and lists their paths as discarded. One test goes through the desk instead,
 * which works from a home folder, and the last covers small helpers for labels and selections.
 */
#include "Library/LibraryTrash.hpp"

#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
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

json catalogWithTake()
{
    // A list of key and value pairs becomes a JSON object, and the further braces around it make
    // `projects` and `rows` arrays of one object. With `seq` at 0, the first entry trashed gets
    // the id trash-1.
    return {{"seq", 0}, {"current_project", "p1"},
        {"projects", {{{"id", "p1"}, {"name", "Launch"}}}},
        {"rows", {{{"path", "/t.mp4"}, {"folder_id", "folder-9"}, {"project_id", "p1"}, {"trashed", false}}}}};
}

TEST(LibraryTrash, TrashingATakeTwiceGivesTheSameEntryAndKeepsTheCounter)
{
    auto catalog = catalogWithTake();
    const auto id = LibraryRules::trashTake(catalog, " /t.mp4 ");
    EXPECT_EQ(id, "trash-1");
    // The padded path above and this plain one name the same row, so the existing entry is found
    // and `seq` stays at 1 instead of moving to 2.
    EXPECT_EQ(LibraryRules::trashTake(catalog, "/t.mp4"), id);
    EXPECT_EQ(catalog["seq"], 1);
    ASSERT_EQ(catalog["trash"].size(), 1U);
    EXPECT_EQ(catalog["rows"][0]["trashed"], true);
    // The row stays in `rows` with its flag set, while the entry holds a copy from before the flag
    // changed.
    EXPECT_EQ(catalog["trash"][0]["row"]["trashed"], false);
    EXPECT_EQ(catalog["trash"][0]["row"]["folder_id"], "folder-9");

    const auto restored = LibraryRules::restore(catalog, id);
    EXPECT_EQ(restored, (LibraryRules::Restored{"take", "/t.mp4", "", std::nullopt}));
    EXPECT_EQ(catalog["rows"][0]["trashed"], false);
    EXPECT_TRUE(catalog["trash"].empty());
}

TEST(LibraryTrash, TrashedProjectComesBackButNotAsCurrent)
{
    auto catalog = catalogWithTake();
    const auto id = LibraryRules::trashProject(catalog, " p1 ");
    EXPECT_EQ(catalog["current_project"], "");
    EXPECT_TRUE(catalog["projects"].empty());
    EXPECT_EQ(catalog["trash"][0]["project"]["name"], "Launch");
    const auto restored = LibraryRules::restore(catalog, id);
    EXPECT_EQ(restored.kind, "project");
    EXPECT_EQ(restored.projectID, "p1");
    EXPECT_EQ(catalog["projects"][0]["name"], "Launch");
    // Trashing p1 also cleared the current project. Restoring puts the project back in the list
    // but does not select it again.
    EXPECT_EQ(catalog["current_project"], "");
}

TEST(LibraryTrash, RestoreHandsBackClipsAndRefusesWhatItCannotRestore)
{
    // Only trash-1 is complete. The second has an unknown kind, the third lacks its project, and
    // the fourth has a start of 1.5, which is not a whole number of milliseconds.
    json catalog = {{"trash",
        {{{"id", "trash-1"}, {"kind", "clip"}, {"path", "/t.mp4"}, {"clip", {{"id", "c1"}, {"start_ms", 1000}, {"end_ms", 5000}}}},
            {{"id", "trash-2"}, {"kind", "note"}}, {{"id", "trash-3"}, {"kind", "project"}},
            {{"id", "trash-4"}, {"kind", "clip"}, {"clip", {{"id", "c2"}, {"start_ms", 1.5}, {"end_ms", 5}}}}}}};
    const auto clip = LibraryRules::restore(catalog, "trash-1");
    EXPECT_EQ(clip, (LibraryRules::Restored{"clip", "/t.mp4", "", LibraryClip{"c1", 1000, 5000}}));
    // Taken after trash-1 has left, so the final comparison shows that the four refused calls
    // changed nothing.
    const auto before = catalog;
    EXPECT_THAT([&] { (void)LibraryRules::restore(catalog, "trash-2"); }, ThrowsError<LibraryError>("unknown trash item: note"));
    EXPECT_THAT([&] { (void)LibraryRules::restore(catalog, "trash-3"); }, ThrowsError<LibraryError>("that project is not in Trash"));
    EXPECT_THAT([&] { (void)LibraryRules::restore(catalog, "trash-4"); }, ThrowsError<LibraryError>("that clip is not in Trash"));
    // Ids are matched exactly: the trailing space is not trimmed, unlike the spaces around a path
    // in `trashTake`.
    EXPECT_THAT([&] { (void)LibraryRules::restore(catalog, "trash-2 "); }, ThrowsError<LibraryError>("that item is not in Trash"));
    EXPECT_EQ(catalog, before);
}

TEST(LibraryTrash, EmptyTrashForgetsTakesOnceAndRefusesThemAfterwards)
{
    auto catalog = catalogWithTake();
    (void)LibraryRules::trashTake(catalog, "/t.mp4");
    // A second entry for the same path, without a row, checks that `discarded` still lists the
    // path once.
    catalog["trash"].push_back({{"id", "trash-7"}, {"kind", "take"}, {"path", "/t.mp4"}});
    EXPECT_THAT([&] { LibraryRules::emptyTrash(catalog, false); }, ThrowsError<LibraryError>("Empty Trash needs confirmation"));
    LibraryRules::emptyTrash(catalog, true);
    EXPECT_TRUE(catalog["rows"].empty());
    EXPECT_TRUE(catalog["trash"].empty());
    EXPECT_EQ(catalog["discarded"], json::array({"/t.mp4"}));
    EXPECT_THAT([&] { (void)LibraryRules::trashTake(catalog, "/t.mp4"); }, ThrowsError<LibraryError>("that take is not in the library"));
}

TEST(LibraryTrash, RestoreThroughTheDeskReturnsTheViewAndTheItem)
{
    const LegacyPaths paths{testing::TestHome::path()};
    auto& files = FileManager::standard();
    (void)LibraryDesk::trashTake(paths, "/elsewhere/t.mp4", files);
    // No row was set up for this path, yet the desk trashed it, and restoring makes it a listed
    // take.
    const auto restored = LibraryDesk::restore(paths, "trash-1", files);
    EXPECT_EQ(restored.kind, "take");
    EXPECT_EQ(restored.path, "/elsewhere/t.mp4");
    EXPECT_TRUE(restored.view.trash.empty());
    ASSERT_EQ(restored.view.takes.size(), 1U);
    EXPECT_EQ(restored.view.takes[0].path, "/elsewhere/t.mp4");
}

TEST(LibraryTrash, PageFunctions)
{
    EXPECT_EQ(LibraryTrashRestore::label(" take "), "Restore take");
    EXPECT_EQ(LibraryTrashRestore::label(" "), "Restore");
    EXPECT_EQ(LibraryTrashRestore::notice("project"), "Restored the project. The movie stays on disk.");
    EXPECT_EQ(LibraryTrashRestore::notice(""), "Restored the item. The movie stays on disk.");
    EXPECT_FALSE(LibraryTrashRestore::canRestore("  "));
    EXPECT_TRUE(LibraryTrashSelected::drops("/a", {"/b", "/a"}));
    EXPECT_FALSE(LibraryTrashSelected::drops("", {""}));
    // Paths are compared without surrounding spaces, so " /x.mp4" is removed by "/x.mp4".
    EXPECT_EQ(LibraryMoveToTrash::keeping({" /x.mp4", "/y.mp4"}, "/x.mp4"), (std::vector<std::string>{"/y.mp4"}));
    EXPECT_FALSE(LibraryMoveToTrash::canTrash(" "));
}

} // namespace
} // namespace ostrel
