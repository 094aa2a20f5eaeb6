/*
 * Writes one setting to a file in the test home, then checks the file's permissions and its
 * content.
 */
#include "Platform/UserDefaults/FileUserDefaults.hpp"

#include "Support/FileManager.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

TEST(FileUserDefaults, KeepsTheFileOwnerOnlyFromItsFirstWrite)
{
    const fs::path file = testing::TestHome::path() / "config" / "ostrel" / "user-defaults.json";
    FileUserDefaults settings(file, FileManager::standard());
    settings.setValue("ostrel.screenCast.restoreTokens", {{"display:0", "a-token"}});

    // Masking with all drops the special bits, which leaves exactly mode 0600 to compare.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // A second store on the same path has to read the value from disk.
    EXPECT_EQ(FileUserDefaults(file, FileManager::standard()).value("ostrel.screenCast.restoreTokens"),
        nlohmann::json({{"display:0", "a-token"}}));
}

} // namespace
} // namespace ostrel
