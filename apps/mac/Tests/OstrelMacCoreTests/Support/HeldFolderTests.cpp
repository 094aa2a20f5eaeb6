#include "Support/HeldFolder.hpp"

#include "Support/FileManager.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// The data folder renamed away while the studio runs is not made again, nor anything in it, and
// another folder put in its place is not taken for it; moved back, it is the same folder again.
TEST(HeldFolder, AFolderThatWentAwayIsNotMadeAgainUntilItIsBack)
{
    const fs::path data = testing::TestHome::path() / ".ostrel";
    const fs::path moved = testing::TestHome::path() / "moved-away";
    auto& files = FileManager::standard();
    fs::create_directories(data);
    HeldFolder::hold(data);
    files.createDirectories(data / "takes/2026/12/31");
    EXPECT_EQ(HeldFolder::lost(), std::nullopt);

    fs::rename(data, moved);
    EXPECT_EQ(HeldFolder::lost(), data);
    for (const fs::path& inside : {data, data / "takes/2026/12/31/take-2026-12-31-1200", data / "logs/"}) {
        SCOPED_TRACE(inside.string());
        try {
            files.createDirectories(inside);
            ADD_FAILURE() << "made again";
        } catch (const fs::filesystem_error& error) {
            EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
            EXPECT_NE(std::string(error.what()).find(HeldFolder::lostSentence(data)), std::string::npos) << error.what();
        }
        EXPECT_FALSE(fs::exists(data));
    }
    files.createDirectories(testing::TestHome::path() / ".ostrel-other/takes");
    EXPECT_TRUE(fs::is_directory(testing::TestHome::path() / ".ostrel-other/takes")) << "a folder beside it is made";
    EXPECT_EQ(HeldFolder::lostSentence(data), "The data folder " + data.string()
            + " went away while Ostrel ran (it was moved or removed): nothing more is recorded or saved until it is"
              " back, or Ostrel starts again.");

    fs::create_directories(data);
    EXPECT_EQ(HeldFolder::lost(), data) << "another folder in its place";
    fs::remove(data);

    fs::rename(moved, data);
    EXPECT_EQ(HeldFolder::lost(), std::nullopt);
    files.createDirectories(data / "logs");
    EXPECT_TRUE(fs::is_directory(data / "takes/2026/12/31"));

    // Nothing is held once a folder that is not there is held.
    HeldFolder::hold(testing::TestHome::path() / "none");
    EXPECT_EQ(HeldFolder::lost(), std::nullopt);
}

} // namespace
} // namespace ostrel
