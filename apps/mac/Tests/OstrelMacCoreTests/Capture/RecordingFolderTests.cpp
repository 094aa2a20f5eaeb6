/*
 * Checks that the recording folder is read from the settings file under the home folder, and that
 * absent or unreadable settings lead to the data folder instead.
 */
#include "Capture/RecordingFolder.hpp"

#include "Capture/SourceBoard.hpp"
#include "Support/FileManager.hpp"

#include "TestHome.hpp" // writeText

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(RecordingFolder, FollowsSettingsAndFallsBackToTheDataFolder)
{
    const auto home = SourceBoard::defaultHome(); // the test's OSTREL_HOME
    EXPECT_EQ(RecordingFolder::current(FileManager::standard()), home / ".ostrel");

    // The spaces around the path are trimmed before it is used.
    testing::writeText(home / ".ostrel" / "settings.json", R"({"folder": "  /srv/takes  "})");
    EXPECT_EQ(RecordingFolder::current(FileManager::standard()), std::filesystem::path("/srv/takes"));

    testing::writeText(home / ".ostrel" / "settings.json", "{damaged");
    EXPECT_EQ(RecordingFolder::of(home, FileManager::standard()), home / ".ostrel");
}

} // namespace
} // namespace ostrel
