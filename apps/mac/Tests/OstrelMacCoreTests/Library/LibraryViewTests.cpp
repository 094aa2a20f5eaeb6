/*
 * Checks the view of the library that is built from a catalog, the disk and the files beside each
 * movie. `LibraryDesk::view` turns catalog JSON into lists, `present` adds movies found in the
 * storage folder and the words spoken in them, and `load` starts from a home folder. The early
 * tests pass literal JSON and need no movies; the later ones write small files under the test home
 * and compare paths and transcripts. Order matters in these comparisons, since whole lists are
 * checked.
 */
#include "Library/LibraryView.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryTrash.hpp"

#include "Takes/EditorDoc.hpp"
#include "Takes/TimelineDocument.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"

#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::TestHome;

// Keeps the order of the view, so a comparison with a list checks order and duplicates as well as
// membership.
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
    // A catalog without bindings yields the 13 defaults. The size is asserted first because
    // `front()` on an empty list would be undefined.
    ASSERT_EQ(view.shortcuts.size(), 13U);
    EXPECT_EQ(view.shortcuts.front(), (LibraryShortcut{"bubble_hide", "CommandOrControl+Shift+H"}));
    EXPECT_TRUE(std::is_sorted(view.shortcuts.begin(), view.shortcuts.end(),
        [](const auto& one, const auto& other) { return one.action < other.action; }));
    EXPECT_EQ(view.storageFolder, "/lib");
}

TEST(LibraryView, ListsRowsLeavingOutTrashedDiscardedAndUnidentifiedOnes)
{
    // Each list mixes usable entries with ones to leave out or convert, so a single bad entry must
    // not cost the good ones beside it.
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
                  {"id": "trash-2", "kind": "take", "path": "/t/trashed.mp4"}, {"kind": "take"},
                  {"id": "trash-3", "kind": "take", "path": "/t/named.mp4", "row": {"path": "/t/named.mp4", "title": "Demo"}}],
        "recovery": [{"id": "recover-4", "kind": "recording", "path": "/t/r.mp4"}, {"path": "x"}],
        "kits": [{"id": "k", "name": "Kit"}, {"name": "no id"}]
    })");
    const auto view = LibraryDesk::view(catalog, "/t", "");
    // The flag hides a row when it is true or the number 1, but the string "yes" does not count.
    // The discarded path and the row without a path are left out too.
    EXPECT_EQ(takePaths(view), (std::vector<std::string>{"/t/a.mp4", "/t/yes.mp4"}));
    // The numeric folder id 5 becomes the text "5", while the number among the tags is dropped,
    // leaving x and y.
    EXPECT_EQ(view.takes[0], (LibraryTake{"/t/a.mp4", "A", "5", "", "p", {"x", "y"}, false, ""}));
    EXPECT_EQ(view.folders, (std::vector<LibraryFolder>{{"folder-1", "F", ""}}));
    EXPECT_EQ(view.categories, (std::vector<LibraryCategory>{{"3", "Three"}}));
    // The last field is the title: the project's name for trash-1, the saved row's title for
    // trash-3, and blank for trash-2, which has neither. The entry without an id is skipped.
    EXPECT_EQ(view.trash, (std::vector<LibraryTrash>{{"trash-1", "project", "", "Launch"}, {"trash-2", "take", "/t/trashed.mp4", ""},
        {"trash-3", "take", "/t/named.mp4", "Demo"}}));
    EXPECT_EQ(view.recovery, (std::vector<LibraryRecovery>{{"recover-4", "recording", "/t/r.mp4"}}));
    ASSERT_EQ(view.kits.size(), 1U);
    // The kit in the catalog names no typeface, so this is the fallback.
    EXPECT_EQ(view.kits[0].typeface, "Geist");
}

TEST(LibraryView, PrompterComesFromTheCurrentProjectOnly)
{
    struct Case {
        const char* label;
        const char* catalog;
        PrompterScript expected;
    };
    // Fields the JSON does not mention must equal those of a default-constructed script.
    PrompterScript stored;
    stored.text = "Hello";
    // A stored speed of 0 is read back as it is, although `setPrompter` and `savePrompter` refuse
    // to store it. Likewise the number 1 for `mirror` reads as true.
    stored.speed = 0;
    stored.mirror = true;
    const Case cases[] = {
        {"current project's script",
            R"({"current_project": "p", "projects": [{"id": "p", "prompter": {"text": "Hello", "speed": 0, "mirror": 1}}]})", stored},
        {"project without script", R"({"current_project": "p", "projects": [{"id": "p"}]})", PrompterScript::standard},
        {"unknown current project", R"({"current_project": "q", "projects": [{"id": "p", "prompter": {"text": "x"}}]})",
            PrompterScript::standard},
    };
    for (const auto& item : cases) {
        // Adds the label to a failure message, since the three cases share one assertion.
        SCOPED_TRACE(item.label);
        EXPECT_EQ(LibraryDesk::view(json::parse(item.catalog), "", "").prompter, item.expected);
    }
}

TEST(LibraryView, ShortcutsComeOutInActionOrder)
{
    // Stored bindings replace the defaults rather than add to them: four go in, the one whose
    // value is a number is dropped, and three come out.
    const auto catalog = json::parse(R"({"shortcuts": {"bindings": {"zz": "A", "record": "B", "editor": 5, "aa": "C"}}})");
    EXPECT_EQ(LibraryDesk::view(catalog, "", "").shortcuts,
        (std::vector<LibraryShortcut>{{"aa", "C"}, {"record", "B"}, {"zz", "A"}}));
}

TEST(LibraryView, StorageFolderIsTheTrimmedSettingsFolderOrTheDataFolder)
{
    const LegacyPaths paths{TestHome::path()};
    // No settings file has been written yet, so the data folder is used.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), paths.dotOstrel().string());
    // A number is accepted as a folder name and turned into text.
    testing::writeText(paths.settingsFile(), R"({"folder": 12})");
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), "12");
    testing::writeText(paths.settingsFile(), R"({"folder": " rel/lib "})");
    // The spaces go, but the relative path is not made absolute.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), "rel/lib");
    testing::writeText(paths.settingsFile(), "");
    // Settings that cannot be read as JSON fall back to the data folder, just as a missing file
    // does.
    EXPECT_EQ(LibraryDesk::storageFolder(paths, FileManager::standard()), paths.dotOstrel().string());
}


// Runs both steps with the same catalog and storage folder. `present` needs the catalog again,
// because hidden paths and captions are not all in the view it receives.
LibraryView presentedView(const json& catalog, const std::filesystem::path& storage)
{
    return LibraryDesk::present(LibraryDesk::view(catalog, storage.string(), ""), catalog, storage.string(),
        FileManager::standard());
}

// The content is not real video, so a file found by the scan is recognised by its name.
void writeMovie(const std::filesystem::path& path) { testing::writeText(path, "movie"); }

TEST(LibraryView, DiskScanAddsUnknownMoviesButNeverHiddenOrKnownOnes)
{
    const auto root = TestHome::path() / "lib";
    // Six files on disk: one in a row, one unknown to the catalog, three hidden in different ways,
    // and a text file that is no movie.
    for (const char* name : {"a-row.mp4", "b-disk.mov", "c-trashed.mp4", "d-discarded.mp4", "e-trash-entry.mp4", "notes.txt"})
        writeMovie(root / "takes" / name);
    const auto in = [&root](const char* name) { return (root / "takes" / name).string(); };
    // The row's path ends in a space and must still match its file, or the movie would be listed
    // twice. The trash entry has no usable path of its own, so the path in its saved row has to
    // hide the file.
    const json catalog = {
        {"rows", json::array({
            {{"path", in("a-row.mp4") + " "}, {"title", "Row"}},
            {{"path", in("c-trashed.mp4")}, {"trashed", true}},
        })},
        {"discarded", json::array({in("d-discarded.mp4")})},
        {"trash", json::array({{{"id", "trash-1"}, {"kind", "take"}, {"path", ""}, {"row", {{"path", in("e-trash-entry.mp4")}}}}})},
    };
    const auto view = presentedView(catalog, root);
    // The row keeps its recorded spelling, space included. Of the other five files, only
    // b-disk.mov is added.
    EXPECT_EQ(takePaths(view), (std::vector<std::string>{in("a-row.mp4") + " ", in("b-disk.mov")}));
    // A movie known only from the disk carries its path and nothing else.
    EXPECT_EQ(view.takes[1], (LibraryTake{in("b-disk.mov"), "", "", "", "", {}, false, ""}));
}

// A catalog row names a movie the way it was recorded, which may differ from the disk's own
// spelling: through a linked folder, with ".." in it, or as the target of a linked movie.
TEST(LibraryView, DiskScanKnowsCatalogTakesThroughLinksAndDots)
{
    const auto root = TestHome::path() / "lib";
    const auto takes = root / "takes";
    for (const char* name : {"linked-folder.mp4", "dotted.mp4"})
        writeMovie(takes / name);
    const auto elsewhere = TestHome::path() / "elsewhere" / "target.mp4";
    writeMovie(elsewhere);
    // The scan meets link.mp4 while the catalog names its target, so both must resolve to the same
    // file.
    std::filesystem::create_symlink(elsewhere, takes / "link.mp4");
    std::filesystem::create_directory_symlink(takes, TestHome::path() / "alias");
    // The folder `sub` is never created, so the dotted path cannot be matched by opening it as
    // written. The last row has no file at all and is still expected in the list.
    const std::vector<std::string> rows = {
        (TestHome::path() / "alias" / "linked-folder.mp4").string(),
        (takes / "sub" / ".." / "dotted.mp4").string(),
        elsewhere.string(),
        (TestHome::path() / "missing" / "gone.mp4").string(),
    };
    json catalog = {{"rows", json::array()}};
    for (const auto& path : rows)
        catalog["rows"].push_back({{"path", path}});
    // Equality with `rows` means that the scan added nothing and that order and spelling stayed as
    // recorded.
    EXPECT_EQ(takePaths(presentedView(catalog, root)), rows);
}

// Links in the takes folder that lead back to folders it holds (".", the takes folder, two
// folders linked to each other) show its movie once, and Trash takes that one movie.
TEST(LibraryView, LinksBackIntoTheTakesFolderShowEachMovieOnceAndTrashTakesIt)
{
    const LegacyPaths paths{TestHome::path()};
    const auto root = TestHome::path() / "rec";
    // Points the library at `root`, so that `load` and `trashTake` both look there rather than in
    // the data folder.
    testing::writeText(paths.settingsFile(), json{{"folder", root.string()}}.dump());
    const auto day = root / "takes/2024/03/08";
    const auto movie = day / "take-2024-03-08-1000" / "take-2024-03-08-1000.mp4";
    writeMovie(movie);
    std::filesystem::create_directories(day / "x");
    std::filesystem::create_directories(day / "y");
    // A relative link target is resolved from the folder holding the link, so `here` leads to the
    // movie's own folder.
    std::filesystem::create_directory_symlink(".", movie.parent_path() / "here");
    std::filesystem::create_directory_symlink(root / "takes", day / "back");
    // Together with the next link this makes an endless path, x/to-y/to-x/to-y and so on, which a
    // scan that follows links has to cut off.
    std::filesystem::create_directory_symlink(day / "y", day / "x" / "to-y");
    std::filesystem::create_directory_symlink(day / "x", day / "y" / "to-x");

    EXPECT_EQ(takePaths(LibraryDesk::load(paths, FileManager::standard())), std::vector<std::string>{movie.string()});
    const LibraryView trashed = LibraryDesk::trashTake(paths, movie.string(), FileManager::standard());
    // GoogleTest evaluates the streamed text only when the check fails, so `front()` is not called
    // on an empty list.
    EXPECT_TRUE(trashed.takes.empty()) << takePaths(trashed).front();
    ASSERT_EQ(trashed.trash.size(), 1u);
    EXPECT_EQ(trashed.trash.front().path, movie.string());
    // A fresh load reads the stored state again, which shows that the movie stays hidden although
    // its file is still on disk.
    EXPECT_TRUE(takePaths(LibraryDesk::load(paths, FileManager::standard())).empty());
}

TEST(LibraryView, TranscriptComesFromTheSideFilesElseFromTheCatalog)
{
    const auto root = TestHome::path() / "lib";
    const auto spoken = root / "spoken.mp4";
    const auto silent = root / "silent.mp4";
    writeMovie(spoken);
    writeMovie(silent);
    // Each cue has a start, an end and its text; the transcript joins the texts with a space,
    // giving "hello world".
    const TranscriptStatus twoCues{"ready", "", {{0, 500, "hello"}, {500, 900, "world"}}};

    EditorDoc editor;
    editor.timeline = TimelineDocument::quick(spoken.string(), 1000, twoCues);
    // Side files sit next to the movie and share its name without the extension: spoken.mp4 goes
    // with spoken.editor.json.
    AtomicFile::writeJSON(root / "spoken.editor.json", editor.json(), FileManager::standard());
    // The editor's copy holds no cues, so the recorded timeline's cues do not count either.
    EditorDoc empty;
    empty.timeline = TimelineDocument::quick(silent.string(), 1000, TranscriptStatus::unavailable());
    AtomicFile::writeJSON(root / "silent.editor.json", empty.json(), FileManager::standard());
    AtomicFile::writeJSON(root / "silent.timeline.json", TimelineDocument::quick(silent.string(), 1000, twoCues).json(),
        FileManager::standard());

    // Captions are keyed by the movie's path. Those for `spoken` must lose to its editor file,
    // while those for `silent` are the last resort.
    const json catalog = {{"captions", {
        {spoken.string(), {{"status", {{"cues", json::array({{{"text", "ignored"}}})}}}}},
        {silent.string(), {{"status", {{"cues", json::array({{{"text", "kept"}}, 4, {{"text", "words"}}})}}}}},
    }}};
    const auto view = presentedView(catalog, root);
    ASSERT_EQ(view.takes.size(), 2U);
    // The catalog has no rows, so both takes come from the disk scan, where silent.mp4 sorts
    // before spoken.mp4.
    EXPECT_EQ(view.takes[0].path, silent.string());
    // The entry 4 among the cues is not an object and is skipped without losing the words around
    // it.
    EXPECT_EQ(view.takes[0].transcript, "kept words");
    EXPECT_EQ(view.takes[1].transcript, "hello world");
}

// A reload keeps the words it read while a take's side files stay as they were, and reads them
// again as soon as one is replaced, rewritten in place (even to the same size at once), added or
// removed.
TEST(LibraryView, RepeatedPresentationsFollowEveryChangeOfTheSideFiles)
{
    const auto root = TestHome::path() / "lib";
    const auto take = root / "take.mp4";
    writeMovie(take);
    const auto timeline = root / "take.timeline.json";
    const auto editorFile = root / "take.editor.json";
    // The words hallo, hello and jello have the same length, so the files have the same size and a
    // size check alone would miss the change.
    const auto timelineText = [&](const char* word) {
        return TimelineDocument::quick(take.string(), 1000, {"ready", "", {{0, 500, word}}}).json().dump();
    };
    // Replaces the file through `AtomicFile`, whereas `testing::writeText` below rewrites it in
    // place; both kinds of change must be noticed.
    const auto writeTimeline = [&](const char* word) { AtomicFile::write(timeline, timelineText(word), FileManager::standard()); };
    const json catalog = {{"captions", {{take.string(), {{"status", {{"cues", json::array({{{"text", "catalog"}}})}}}}}}}};
    // Without exactly one take it returns a text that matches no expected word, so a listing error
    // shows up as a plain mismatch.
    const auto shown = [&] {
        const auto view = presentedView(catalog, root);
        return view.takes.size() == 1 ? view.takes.front().transcript : std::string("(no single take)");
    };
    // Words are kept only once the side file's times lie a moment in the past.
    const auto settled = [&] {
        // The first check covers a stamp that could not be taken, before the second one
        // dereferences it.
        return testing::until([&] { return FileStamp::of(timeline) && FileStamp::of(timeline)->isSettled(); },
            std::chrono::seconds(5));
    };

    EXPECT_EQ(shown(), "catalog");
    writeTimeline("hallo");
    EXPECT_EQ(shown(), "hallo");
    // Straight after it was written, within the file system's time tick.
    testing::writeText(timeline, timelineText("hello"));
    EXPECT_EQ(shown(), "hello");
    // Without this wait the words would not be kept, and the checks that follow would not exercise
    // the kept copy.
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown(), "hello");
    // The call before this one may keep the words, and this one may use them; both must show the
    // same text.
    EXPECT_EQ(shown(), "hello");
    // The same number of bytes, written in place straight after the words were kept.
    testing::writeText(timeline, timelineText("jello"));
    EXPECT_EQ(shown(), "jello");
    writeTimeline("goodbye");
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown(), "goodbye");
    testing::writeText(timeline, "{\"damaged\"");
    // A timeline that cannot be parsed gives way to the catalog's caption; the old word "goodbye"
    // must not linger.
    EXPECT_EQ(shown(), "catalog");
    writeTimeline("again");
    ASSERT_TRUE(settled());
    EXPECT_EQ(shown(), "again");
    EditorDoc editor;
    editor.timeline = TimelineDocument::quick(take.string(), 1000, {"ready", "", {{0, 500, "edited"}}});
    AtomicFile::writeJSON(editorFile, editor.json(), FileManager::standard());
    // The timeline is unchanged here, so the kept words must also depend on whether an editor file
    // exists.
    EXPECT_EQ(shown(), "edited");
    std::filesystem::remove(editorFile);
    // Removing the editor file brings the timeline's words back, and removing the timeline leaves
    // the catalog's.
    EXPECT_EQ(shown(), "again");
    std::filesystem::remove(timeline);
    EXPECT_EQ(shown(), "catalog");
}

} // namespace
} // namespace ostrel
