/*
 * Fixes the exact wording that the library page shows for storage, takes, trash and track files.
 * The functions get plain values or view structs, and trackLines asks about files through a
 * function its caller passes, so these checks need no files on disk. Pieces of a line are joined
 * by " · ", and many expectations turn on which piece is left out or replaced when it is empty.
 */
#include "Library/LibraryPageTexts.hpp"
#include "Support/TimeZone.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(LibraryPageTexts, ShowsTheStorageFolderFromHome)
{
    EXPECT_EQ(LibraryPageTexts::storageFolder("", "/home/al"), "Not set");
    EXPECT_EQ(LibraryPageTexts::storageFolder("/home/al", "/home/al"), "~");
    EXPECT_EQ(LibraryPageTexts::storageFolder("/home/al/Movies", "/home/al"), "~/Movies");
    // /home/alice starts with the same characters as /home/al but is another folder, so the match
    // has to end at a path separator.
    EXPECT_EQ(LibraryPageTexts::storageFolder("/home/alice/Movies", "/home/al"), "/home/alice/Movies");
}

TEST(LibraryPageTexts, ReadsTheFreeSpaceInDecimalGigabytes)
{
    // Free bytes come first, then the total. Dividing by 1,000,000,000 gives 123, where binary
    // gigabytes would give about 115. The used share is 1 - 123.46 / 500, about 0.753.
    const auto reading = LibraryPageTexts::storage(123'456'789'012, 500'000'000'000);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->line, "123 GB free");
    EXPECT_NEAR(reading->used, 0.753, 0.001);
    // Unclamped, 1 - 10 / 5 would be -1.
    EXPECT_EQ(LibraryPageTexts::storage(10, 5)->used, 0.0) << "more free than total";
    EXPECT_EQ(LibraryPageTexts::storage(0, 5)->used, 1.0);
    EXPECT_FALSE(LibraryPageTexts::storage(0, 0)) << "no total keeps the previous reading";
}

TEST(LibraryPageTexts, HeaderCountsTakesAndTheirLength)
{
    // An empty length drops its own piece, but the closing separator stays. One take is singular;
    // zero takes the plural.
    EXPECT_EQ(LibraryPageTexts::headerSubtitle(1, ""), "1 take · ");
    EXPECT_EQ(LibraryPageTexts::headerSubtitle(0, ""), "0 takes · ");
    EXPECT_EQ(LibraryPageTexts::headerSubtitle(2, "1 min"), "2 takes · 1 min · ");
}

TEST(LibraryPageTexts, NamesTakesAndTrashItems)
{
    LibraryView view;
    view.folders = {{"folder-1", "Demos", ""}};
    view.categories = {{"cat-1", ""}, {"cat-2", "Talks"}};
    LibraryTake take;
    take.path = "/t/a.mov";
    EXPECT_EQ(LibraryPageTexts::cardMeta(view, take, ""), " ") << "nothing to say keeps one space";
    take.tags = {"demo", "intro"};
    EXPECT_EQ(LibraryPageTexts::cardMeta(view, take, "Yesterday"), "Yesterday · demo, intro");
    take.folderID = "folder-1";
    EXPECT_EQ(LibraryPageTexts::cardMeta(view, take, ""), "Demos · demo, intro");
    take.categoryID = "cat-2";
    EXPECT_EQ(LibraryPageTexts::cardMeta(view, take, ""), "Talks · demo, intro") << "a category hides the folder";
    take.categoryID = "cat-1";
    // cat-1 has an empty name, so its id stands in for it.
    EXPECT_EQ(LibraryPageTexts::cardMeta(view, take, ""), "cat-1 · demo, intro");
    // takeLine names the folder even though a category is set, where cardMeta lets the category
    // replace it.
    EXPECT_EQ(LibraryPageTexts::takeLine(view, take, "Demo"), "Demo · Folder · Demos · demo, intro");
    take.folderID.clear();
    EXPECT_EQ(LibraryPageTexts::takeLine(view, take, "Demo"), "Demo · demo, intro");

    const auto zone = TimeZone::named("UTC");
    ASSERT_TRUE(zone);
    // The values are id, kind, path and title. A project or a clip leads with its kind and falls
    // back to the full path without a title; a take drops the kind and falls back to its file
    // name.
    EXPECT_EQ(LibraryPageTexts::trashLine({"1", "project", "/p", "Launch"}, *zone), "project Launch");
    EXPECT_EQ(LibraryPageTexts::trashLine({"2", "project", "/p", ""}, *zone), "project /p");
    EXPECT_EQ(LibraryPageTexts::trashLine({"3", "take", "/t/a.mov", "A"}, *zone), "A") << "the take's title, not its path";
    EXPECT_EQ(LibraryPageTexts::trashLine({"4", "take", "/t/holiday.mov", ""}, *zone), "holiday.mov")
        << "an untitled take as its card names it";
    EXPECT_EQ(LibraryPageTexts::trashLine({"5", "clip", "/t/c.mov", ""}, *zone), "clip /t/c.mov");
}

TEST(LibraryPageTexts, TrackLinesNameEachFileInWordsAndSayWhetherItIsThere)
{
    LibraryTake take;
    take.path = "/s/session.mp4";
    // The last track has a kind without a word of its own and a path that ends in a slash, so both
    // fallbacks show in one line.
    take.tracks = {{"display-1", "screen", "/s/display-1.mp4", "", 42, 0}, {"cam", "camera", "/s/cam.mp4", "C", 42, 0},
        {"mic", "mic", " /s/mic.m4a ", "", 42, 0}, {"studio", "composite", "/s/session.mp4", "", 42, 0},
        {"odd", "lights", "/s/", "", 42, 0}};
    std::vector<std::string> asked;
    const auto lines = LibraryPageTexts::trackLines(take, [&asked](const std::string& path) {
        asked.push_back(path);
        return path != "/s/cam.mp4";
    });
    // An unknown kind is shown as it stands, and "/s/" has no file name to cut out, so the whole
    // path is shown.
    EXPECT_EQ(lines, (std::vector<LibraryPageTexts::TrackLine>{{"Screen", "display-1.mp4", true},
                         {"Camera", "cam.mp4", false}, {"Microphone", "mic.m4a", true},
                         {"Session movie", "session.mp4", true}, {"lights", "/s/", true}}));
    // Index 2 is the microphone, which relies on the tracks being looked up in their listed order.
    EXPECT_EQ(asked[2], "/s/mic.m4a") << "the file is looked for without the blanks around its path";
    EXPECT_TRUE(LibraryPageTexts::trackLines(LibraryTake {}, [](const std::string&) { return true; }).empty());
}

TEST(LibraryPageTexts, RecordHintNeedsAKey)
{
    // The part after the separator is the key and moves to the front; without that part there is
    // no hint at all.
    EXPECT_EQ(LibraryPageTexts::recordHint("Record · Ctrl+Shift+R"), "Ctrl+Shift+R record");
    EXPECT_EQ(LibraryPageTexts::recordHint("Record"), std::nullopt);
}

} // namespace
} // namespace ostrel
