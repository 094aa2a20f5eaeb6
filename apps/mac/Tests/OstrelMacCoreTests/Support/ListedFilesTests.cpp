/*
 * Checks that ListedFiles answers questions about files from folder listings and keeps those
 * listings in step as files move and folders are made. It works on top of a real file manager that
 * counts each directory listing, so the disk does change while the count shows whether a folder
 * was read again. Both tests cover the test home, ask about some names, note the count, and then
 * expect it to stay the same through the changes.
 */
#include "Support/ListedFiles.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class CountingListings final : public FileManager {
public:
    // Counts, then lists for real. The method is const, so the counter has to be mutable.
    [[nodiscard]] std::vector<Name> namesInDirectory(const fs::path& path) const override
    {
        ++listings;
        return FileManager::namesInDirectory(path);
    }
    mutable int listings = 0;
};

// Files moved one by one out of a large folder: the listings follow each move, so the folder is
// listed once, and what the pass then asks matches the disk.
TEST(ListedFiles, FollowsFilesMovedOutOfAFolderWithoutListingItAgain)
{
    const fs::path from = testing::TestHome::path() / "loose";
    const fs::path to = testing::TestHome::path() / "dated";
    fs::create_directories(from);
    fs::create_directories(to);
    for (const char* name : {"a.mp4", "b.mp4", "c.mp4"})
        testing::writeText(from / name, "m");
    fs::create_directories(from / "folder");
    CountingListings disk;
    ListedFiles files(disk);
    files.cover(testing::TestHome::path());
    // Asking about a name in each folder first puts the listings this takes into `before`, so the
    // later comparisons show only what the moves cause.
    ASSERT_TRUE(files.exists(from / "a.mp4"));
    ASSERT_FALSE(files.exists(to / "a.mp4"));
    const int before = disk.listings;
    // One file goes by moveItem and the other by rename, since both have to keep the listings in
    // step.
    files.moveItem(from / "a.mp4", to / "a.mp4");
    files.rename(from / "b.mp4", to / "b.mp4");
    EXPECT_EQ(disk.listings, before) << "no folder listed again";
    for (const char* name : {"a.mp4", "b.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(files.exists(from / name));
        EXPECT_TRUE(files.exists(to / name) && !files.isDirectory(to / name));
    }
    EXPECT_TRUE(files.exists(from / "c.mp4") && !files.isDirectory(from / "c.mp4"));
    const auto listed = [&files](const fs::path& folder) {
        std::vector<std::string> names;
        for (const FileManager::Name& entry : files.namesInDirectory(folder))
            names.push_back(entry.name);
        return names;
    };
    EXPECT_EQ(listed(to), (std::vector<std::string> {"a.mp4", "b.mp4"}));
    // The file returns to a listing that still holds `c.mp4` and `folder`, and has to land ahead
    // of them, as the names are expected in order.
    files.moveItem(to / "b.mp4", from / "b.mp4");
    EXPECT_TRUE(files.exists(from / "b.mp4")) << "a file moved back is there again";
    EXPECT_EQ(listed(from), (std::vector<std::string> {"b.mp4", "c.mp4", "folder"})) << "a moved out for good";
    EXPECT_EQ(listed(to), (std::vector<std::string> {"a.mp4"}));
    EXPECT_EQ(disk.listings, before) << "no folder listed again";

    // A folder, unlike a file, may cost another listing, so the count is not compared from here
    // on.
    files.moveItem(from / "folder", to / "folder");
    EXPECT_TRUE(files.isDirectory(to / "folder")) << "a folder moved is read again";
    EXPECT_FALSE(files.exists(from / "folder"));
}

// A folder made in a listed folder joins its listing, empty: a pass that makes a take folder per
// take in one day's folder lists that folder once. A failed make reads the listings again.
TEST(ListedFiles, FolderMadeInAListedFolderJoinsItsListingEmpty)
{
    const fs::path day = testing::TestHome::path() / "day";
    fs::create_directories(day / "old");
    testing::writeText(day / "blocked", "a file");
    CountingListings disk;
    ListedFiles files(disk);
    files.cover(testing::TestHome::path());
    ASSERT_FALSE(files.exists(day / "new"));
    const int before = disk.listings;
    files.createDirectories(day / "new" / "take");
    files.createDirectories(day / "other");
    EXPECT_TRUE(files.isDirectory(day / "other"));
    EXPECT_TRUE(files.isDirectory(day / "new"));
    EXPECT_TRUE(files.namesInDirectory(day / "other").empty());
    std::vector<std::string> names;
    for (const FileManager::Name& entry : files.namesInDirectory(day))
        names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string> {"blocked", "new", "old", "other"}));
    EXPECT_EQ(disk.listings, before) << "no folder listed again";
    EXPECT_TRUE(files.isDirectory(day / "new" / "take")) << "a folder made on the way is read when asked";

    // `blocked` is a plain file, so nothing can be made below it. After the throw it must still be
    // reported as a file, not as the folder the call would have needed.
    EXPECT_ANY_THROW(files.createDirectories(day / "blocked" / "take"));
    EXPECT_FALSE(files.isDirectory(day / "blocked"));
    EXPECT_TRUE(files.isRegularFile(day / "blocked"));
}

} // namespace
} // namespace ostrel
