/*
 * Checks how the raw JSON catalog becomes the typed LibraryView, and where the library is stored.
 * LibraryDesk::view reads whatever the catalog holds, drops entries it cannot identify and fills
 * gaps with defaults, so odd input gives a shorter list and no error. The storage folder comes
 * from a settings file instead, and that test writes the file anew between checks.
 */
#include "Project/LibraryView.hpp"

#include "Project/LegacyPaths.hpp"
#include "Project/LibraryDesk.hpp"

#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;

std::vector<std::string> takePaths(const LibraryView& view)
{
    std::vector<std::string> paths;
    for (const auto& take : view.takes)
        paths.push_back(take.path);
    return paths;
}

TEST(LibraryView, EmptyCatalogGivesEmptyListsDefaultShortcutsAndTheStandardScript)
{
    const auto view = LibraryDesk::view(json::object(), "/lib", "");
    EXPECT_TRUE(view.folders.empty() && view.categories.empty() && view.takes.empty() && view.trash.empty());
    EXPECT_TRUE(view.recovery.empty() && view.kits.empty());
    EXPECT_EQ(view.currentProjectID, "");
    EXPECT_EQ(view.prompter, PrompterScript::standard);
    EXPECT_EQ(view.prompter.speed, 140U);
    EXPECT_EQ(view.prompter.color, "#ffffff");
    // The defaults apply because the catalog has no bindings, and they too come out sorted by
    // action.
    ASSERT_EQ(view.shortcuts.size(), 13U);
    EXPECT_EQ(view.shortcuts.front(), (LibraryShortcut{"bubble_hide", "CommandOrControl+Shift+H"}));
    EXPECT_TRUE(std::is_sorted(view.shortcuts.begin(), view.shortcuts.end(),
        [](const auto& one, const auto& other) { return one.action < other.action; }));
    EXPECT_EQ(view.storageFolder, "/lib");
}

TEST(LibraryView, ListsRowsLeavingOutTrashedDiscardedAndUnidentifiedOnes)
{
    // Rows drop out for one reason each: trashed as true or as 1, listed under discarded, or
    // without a path. The text "yes" does not count as trashed, so that row stays.
    const auto catalog = json::parse(R"({
        "rows": [
            {"path": "/t/a.mp4", "title": "A", "folder_id": 5, "tags": ["x", 1, "y"], "project_id": "p"},
            {"path": "/t/trashed.mp4", "trashed": true},
            {"path": "/t/one.mp4", "trashed": 1},
            {"path": "/t/yes.mp4", "trashed": "yes"},
            {"path": "/t/gone.mp4"},
            {"title": "no path"}
        ],
        "discarded": ["/t/gone.mp4"],
        "folders": [{"id": "folder-1", "name": "F"}, {"name": "no id"}],
        "categories": [{"id": 3, "name": "Three"}],
        "trash": [{"id": "trash-1", "kind": "project", "project": {"name": "Launch"}},
                  {"id": "trash-2", "kind": "take", "path": "/t/trashed.mp4"}, {"kind": "take"}],
        "recovery": [{"id": "recover-4", "kind": "recording", "path": "/t/r.mp4"}, {"path": "x"}],
        "kits": [{"id": "k", "name": "Kit"}, {"name": "no id"}]
    })");
    const auto view = LibraryDesk::view(catalog, "/t", "");
    EXPECT_EQ(takePaths(view), (std::vector<std::string>{"/t/a.mp4", "/t/yes.mp4"}));
    // The numeric folder id turns into text, but the number among the tags is left out.
    EXPECT_EQ(view.takes[0], (LibraryTake{"/t/a.mp4", "A", "5", "", "p", {"x", "y"}, false, ""}));
    EXPECT_EQ(view.folders, (std::vector<LibraryFolder>{{"folder-1", "F", ""}}));
    EXPECT_EQ(view.categories, (std::vector<LibraryCategory>{{"3", "Three"}}));
    // A trashed project takes its name from the nested project object, while a trashed take has a
    // path and no name. The entry without an id is gone.
    EXPECT_EQ(view.trash, (std::vector<LibraryTrash>{{"trash-1", "project", "", "Launch"}, {"trash-2", "take", "/t/trashed.mp4", ""}}));
    EXPECT_EQ(view.recovery, (std::vector<LibraryRecovery>{{"recover-4", "recording", "/t/r.mp4"}}));
    ASSERT_EQ(view.kits.size(), 1U);
    // The kit gives no typeface, so this is the default.
    EXPECT_EQ(view.kits[0].typeface, "Geist");
}

TEST(LibraryView, PrompterComesFromTheCurrentProjectOnly)
{
    struct Case {
        const char* label;
        const char* catalog;
        PrompterScript expected;
    };
    // Fields the catalog leaves out keep the values of a fresh PrompterScript. A stored speed of 0
    // is a real value and is not replaced by the standard 140, and a mirror value of 1 reads as
    // true.
    PrompterScript stored;
    stored.text = "Hello";
    stored.speed = 0;
    stored.mirror = true;
    const Case cases[] = {
        {"current project's script",
            R"({"current_project": "p", "projects": [{"id": "p", "prompter": {"text": "Hello", "speed": 0, "mirror": 1}}]})", stored},
        {"project without script", R"({"current_project": "p", "projects": [{"id": "p"}]})", PrompterScript::standard},
        {"unknown current project", R"({"current_project": "q", "projects": [{"id": "p", "prompter": {"text": "x"}}]})",
            PrompterScript::standard},
    };
    // An unknown current project gives the standard script; the text of the one project that does
    // exist is not borrowed.
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(LibraryDesk::view(json::parse(item.catalog), "", "").prompter, item.expected);
    }
}

TEST(LibraryView, ShortcutsComeOutInActionOrder)
{
    // Stored bindings replace the defaults rather than adding to them, so three remain here. The
    // one for "editor" is dropped because its value is not text.
    const auto catalog = json::parse(R"({"shortcuts": {"bindings": {"zz": "A", "record": "B", "editor": 5, "aa": "C"}}})");
    EXPECT_EQ(LibraryDesk::view(catalog, "", "").shortcuts,
        (std::vector<LibraryShortcut>{{"aa", "C"}, {"record", "B"}, {"zz", "A"}}));
}

TEST(LibraryView, StorageFolderIsTheTrimmedSettingsFolderOrTheDataFolder)
{
    const LegacyPaths paths{TestHome::path()};
    // This check needs the settings file to be absent, so it has to come before the first write.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), paths.dotOstrel().string());
    testing::writeText(paths.settingsFile(), R"({"folder": 12})");
    // A number is accepted as a folder and read as text.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), "12");
    testing::writeText(paths.settingsFile(), R"({"folder": " rel/lib "})");
    // Only the outer spaces go; the relative path is not resolved against any folder.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), "rel/lib");
    testing::writeText(paths.settingsFile(), "");
    // An empty file holds no JSON and gives the same folder as a missing one.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), paths.dotOstrel().string());
}

} // namespace
} // namespace ostrel
