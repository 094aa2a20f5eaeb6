/*
 * Runs the standard file manager on real folders under the test home and checks what is on disk
 * after each call as well as what was thrown. Failures are told apart by the error code and by the
 * paths the exception carries: a taken target is its first path, while for a missing source the
 * source comes first and the target second. Each test works below a root of its own name, so what
 * one leaves does not stand in another's way.
 */
#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A move never replaces what stands at its target, whatever it is, and says so in the same words
// for each; both sides are left as they were.
TEST(FileManager, MoveRefusesATakenPlaceAndLeavesBothSides)
{
    const fs::path root = testing::TestHome::path() / "move";
    fs::create_directories(root);
    auto& files = FileManager::standard();
    // Each entry puts a different kind of thing at the target. The dangling link is the hard one:
    // a check that follows links finds nothing there, yet the name is taken.
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> taken {
        {"file", [](const fs::path& path) { testing::writeText(path, "kept"); }},
        {"folder", [](const fs::path& path) { fs::create_directories(path); }},
        {"dangling link", [](const fs::path& path) { fs::create_symlink("nowhere", path); }},
    };
    for (const auto& [what, make] : taken) {
        SCOPED_TRACE(what);
        const auto from = root / "take.mp4";
        const auto to = root / "taken";
        testing::writeText(from, "movie");
        make(to);
        try {
            files.moveItem(from, to);
            ADD_FAILURE() << "the move replaced the " << what;
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::file_exists);
            EXPECT_EQ(error.path1(), to);
            EXPECT_NE(std::string(error.what()).find("cannot move"), std::string::npos);
        }
        EXPECT_EQ(testing::readText(from), "movie");
        // symlink_status looks at the link itself; fs::exists on the path alone would follow the
        // dangling link to `nowhere` and give false although the link still stands.
        EXPECT_TRUE(fs::exists(fs::symlink_status(to)));
        // The next case makes something else at the same target, and create_symlink fails on a
        // name that exists, so the root is emptied each time.
        fs::remove_all(root);
        fs::create_directories(root);
    }
}

TEST(FileManager, MovesFilesAndFoldersAndReportsAMissingSource)
{
    const fs::path root = testing::TestHome::path() / "moves";
    fs::create_directories(root / "folder" / "inner");
    testing::writeText(root / "folder" / "inner" / "a.mp4", "a");
    testing::writeText(root / "b.mp4", "b");
    auto& files = FileManager::standard();
    files.moveItem(root / "folder", root / "moved");
    files.moveItem(root / "b.mp4", root / "moved" / "b.mp4");
    EXPECT_EQ(testing::readText(root / "moved" / "inner" / "a.mp4"), "a");
    EXPECT_EQ(testing::readText(root / "moved" / "b.mp4"), "b");
    EXPECT_FALSE(fs::exists(root / "folder"));
    try {
        files.moveItem(root / "gone.mp4", root / "elsewhere.mp4");
        ADD_FAILURE() << "a missing source moved";
    } catch (const fs::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
        EXPECT_EQ(error.path1(), root / "gone.mp4");
        EXPECT_EQ(error.path2(), root / "elsewhere.mp4");
    }
}

// One folder in a folder that is there, a chain of missing ones, one there already: all fine; a
// file in the way fails as it always did.
TEST(FileManager, CreatesFoldersAndTheirParents)
{
    const fs::path root = testing::TestHome::path() / "folders";
    fs::create_directories(root);
    auto& files = FileManager::standard();
    // `one` comes twice, so the second call meets a folder already made; joining an empty name
    // gives a path that ends in a slash.
    for (const auto& path : {root / "one", root / "a" / "b" / "c", root / "one", root / "trailing" / ""}) {
        SCOPED_TRACE(path.string());
        EXPECT_NO_THROW(files.createDirectories(path));
        EXPECT_TRUE(fs::is_directory(path));
    }
    testing::writeText(root / "file", "x");
    EXPECT_THROW(files.createDirectories(root / "file"), fs::filesystem_error);
    EXPECT_THROW(files.createDirectories(root / "file" / "below"), fs::filesystem_error);
}

} // namespace
} // namespace ostrel
