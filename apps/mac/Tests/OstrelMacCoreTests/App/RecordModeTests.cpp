/*
 * Checks two small choices kept as text files in the home folder: the record page to open and the
 * editor's mode. Both are read in two steps, a load that fetches the stored value and a resolve
 * that turns it, or its absence, into a usable answer. The tests write raw bytes between these
 * steps to cover odd content, and a failed save must leave what stood there before.
 */
#include "App/RecordMode.hpp"
#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "Takes/EditorMode.hpp"

#include "NoPlainFile.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

TEST(RecordMode, RemembersTheRecordPage)
{
    const auto home = TestHome::path() / "home";
    auto& files = FileManager::standard();
    EXPECT_EQ(RecordMode::resolved(RecordMode::load(home, files)), ShellSection::quick);
    EXPECT_EQ(RecordMode::save(ShellSection::project, home, files), std::nullopt);
    EXPECT_EQ(testing::readText(home / ".ostrel/record-mode.txt"), "project");
    EXPECT_EQ(RecordMode::resolved(RecordMode::load(home, files)), ShellSection::project);
    // These sections are not record pages, so saving one reports no error and writes nothing. The
    // file still holds "project" from the save above, which makes the order of the steps matter.
    for (const auto section : {ShellSection::library, ShellSection::editor, ShellSection::goLive, ShellSection::looks,
             ShellSection::settings}) {
        EXPECT_EQ(RecordMode::save(section, home, files), std::nullopt);
        EXPECT_EQ(testing::readText(home / ".ostrel/record-mode.txt"), "project");
    }
    struct Case {
        const char* bytes;
        ShellSection section;
    };
    // Space around the word is dropped, but its letter case counts: "studio" with a line end is
    // accepted, while "Studio", blanks and an unknown word fall back to the quick page.
    const Case cases[] = {{"studio\n", ShellSection::studio}, {"Studio", ShellSection::quick},
        {"  ", ShellSection::quick}, {"video", ShellSection::quick}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.bytes);
        testing::writeText(home / ".ostrel/record-mode.txt", item.bytes);
        EXPECT_EQ(RecordMode::resolved(RecordMode::load(home, files)), item.section);
    }
}

// The reason comes back to the caller, and the old word stays whole instead of being emptied or
// half written.
TEST(RecordMode, AnswersAFailedSaveAndKeepsTheOldFile)
{
    const auto home = TestHome::path() / "home";
    testing::writeText(home / ".ostrel/record-mode.txt", "studio");
    FakeFileManager files;
    files.fail(FileOperation::write, "record-mode", -1);
    EXPECT_NE(RecordMode::save(ShellSection::project, home, files), std::nullopt);
    EXPECT_EQ(testing::readText(home / ".ostrel/record-mode.txt"), "studio");
}

// A pipe, a link to a device, a folder or a socket in the file's place is named and left as it is.
TEST(RecordMode, LeavesWhatIsNoPlainFileInTheFilesPlace)
{
    const auto home = TestHome::path() / "home";
    const auto file = home / ".ostrel/record-mode.txt";
    for (const testing::NoPlainFile kind : testing::noPlainFiles) {
        SCOPED_TRACE(testing::label(kind));
        const testing::PlantedEntries planted(kind, {file});
        EXPECT_EQ(RecordMode::save(ShellSection::studio, home, FileManager::standard()),
            "record-mode.txt in " + file.parent_path().string() + " is not a plain file and was left as it is");
        // The refused save must not have replaced or changed the planted entry, and loading from
        // it gives the default page.
        EXPECT_TRUE(planted.standAsPlanted());
        EXPECT_EQ(RecordMode::resolved(RecordMode::load(home, FileManager::standard())), ShellSection::quick);
    }
}

TEST(EditorMode, DefaultsToMulti)
{
    const auto home = TestHome::path() / "home";
    auto& files = FileManager::standard();
    EXPECT_EQ(EditorMode::resolved(EditorMode::load(home, files)), "multi");
    struct Case {
        const char* bytes;
        const char* mode;
    };
    // "single" is accepted as another word for "sequence". As with the record page, outer space is
    // dropped and letter case counts, so "Single" falls back to "multi".
    const Case cases[] = {{"single", "sequence"}, {" sequence\n", "sequence"}, {"", "multi"}, {"Single", "multi"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.bytes);
        testing::writeText(home / ".ostrel/editor-mode.txt", item.bytes);
        EXPECT_EQ(EditorMode::resolved(EditorMode::load(home, files)), item.mode);
    }
}

} // namespace
} // namespace ostrel
