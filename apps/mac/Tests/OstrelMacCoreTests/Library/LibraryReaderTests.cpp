/*
 * Loads a library snapshot from files written into a test home and compares the result.
 * LibraryReader::load takes the settings, the studio state and the stream presets from the home,
 * then the catalog and the project.json sessions from the recording folder, which the settings can
 * redirect. A missing file gives defaults without a word, while an unusable one adds a line to
 * problems and the load goes on.
 */
#include "Library/LibraryReader.hpp"

#include "Home/LegacyPaths.hpp"

#include "Support/FileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

// Built on each call, so the test home's path is asked for while a test runs and not during static
// initialisation.
LegacyPaths home() { return LegacyPaths{TestHome::path()}; }

TEST(LibraryReader, EmptyDataFolderGivesTheDefaults)
{
    const auto snapshot = LibraryReader::load(home(), FileManager::standard());
    LibrarySnapshot expected;
    // This default depends on the home, so a default-constructed snapshot cannot hold it and it
    // has to be filled in.
    expected.recordingFolder = home().dotOstrel();
    EXPECT_EQ(snapshot, expected);
}

TEST(LibraryReader, ReadsTheFilesInTheirStatedTypes)
{
    const auto paths = home();
    const auto library = TestHome::path() / "lib";
    // The folder has blanks around it, which must be trimmed for the catalog and session below to
    // be found. "camera_overlay" is text where a boolean belongs, and the text "no" does not
    // switch it off.
    testing::writeText(paths.settingsFile(), "{\"folder\": \" " + library.string()
        + " \", \"cloud_enabled\": true, \"camera_overlay\": \"no\", \"default_layout\": \"side\"}");
    // The scene is a number and is not taken over, so "screen" stands. The fractional 2.7 retries
    // are cut down to 2.
    testing::writeText(paths.studioStateFile(), R"({"scene": 3, "layout": "solo", "stream": "live", "reconnecting": true, "retries": 2.7})");
    testing::writeText(paths.streamPresetsFile(), R"([
        {"id": "d1", "name": " Main ", "url": "rtmps://live.example/app/key"},
        {"id": "d2", "name": "", "url": "rtmp://x/app"},
        {"id": "d3", "name": "SRT", "url": "srt://x:1"},
        7])");
    testing::writeText(library / "studio-catalog.json", R"({"current_project": "p1", "active_preset": "preset-2",
        "projects": [{"id": "p1", "name": "Launch"}, 4, {"name": "no id"}], "presets": [{"id": "preset-2", "name": "Talk"}]})");
    testing::writeText(library / "2024" / "session" / "project.json", R"({"id": "s1", "name": "Session"})");

    const auto snapshot = LibraryReader::load(paths, FileManager::standard());
    EXPECT_EQ(snapshot.recordingFolder, library);
    EXPECT_TRUE(snapshot.settingsFound);
    EXPECT_TRUE(snapshot.cloudEnabled);
    EXPECT_TRUE(snapshot.cameraOverlay);
    EXPECT_EQ(snapshot.defaultLayout, "side");
    EXPECT_EQ(snapshot.scene, "screen");
    EXPECT_EQ(snapshot.layout, "solo");
    EXPECT_EQ(snapshot.stream, "live");
    EXPECT_TRUE(snapshot.reconnecting);
    EXPECT_EQ(snapshot.retries, 2);
    // d1 stays, with its name trimmed and the last part of its address, the key, removed. The
    // destination with an empty name, the srt address and the bare 7 are dropped.
    EXPECT_EQ(snapshot.streamDestinations, (std::vector<StreamDestination>{{"d1", "Main", "rtmps://live.example/app"}}));
    EXPECT_EQ(snapshot.currentProjectID, "p1");
    EXPECT_EQ(snapshot.activePresetID, "preset-2");
    // The 4 is skipped because it is not an object, but a project without an id is kept with an
    // empty one.
    EXPECT_EQ(snapshot.projects, (std::vector<NamedSummary>{{"p1", "Launch"}, {"", "no id"}}));
    EXPECT_EQ(snapshot.studioPresets, (std::vector<NamedSummary>{{"preset-2", "Talk"}}));
    // The session's file names no layout, so "pip" is filled in. The first value is the folder
    // that holds project.json, not the file itself.
    EXPECT_EQ(snapshot.sessions, (std::vector<SessionFile>{{library / "2024" / "session", "s1", "Session", "pip"}}));
    EXPECT_TRUE(snapshot.problems.empty());
}

TEST(LibraryReader, ReportsEachUnusableFileInReadingOrder)
{
    const auto paths = home();
    // Each file is unusable in its own way. The damaged settings name no folder, so the catalog
    // and the session are looked for in the home's own data folder.
    testing::writeText(paths.settingsFile(), "{");
    testing::writeText(paths.studioStateFile(), "");
    testing::writeText(paths.streamPresetsFile(), "{}");
    testing::writeText(paths.dotOstrel() / "studio-catalog.json", "[]");
    testing::writeText(paths.dotOstrel() / "broken" / "project.json", " ");
    const auto snapshot = LibraryReader::load(paths, FileManager::standard());
    // A file of zero length is reported as empty, while one holding a single blank counts as
    // damaged. Valid JSON of the wrong type gets a message of its own.
    EXPECT_EQ(snapshot.problems, (std::vector<std::string>{
        "settings.json: is damaged and was not replaced",
        "studio.json: empty and was not replaced",
        "stream-presets.json: expected a list",
        "studio-catalog.json: expected an object",
        "project.json: is damaged and was not replaced",
    }));
    EXPECT_FALSE(snapshot.settingsFound);
}

TEST(LibraryReader, FindsSessionsAtMostEightLevelsDownAndSkipsHiddenFolders)
{
    const auto paths = home();
    auto folder = paths.dotOstrel();
    // The folders are nested inside one another, and each holds a session. Finding one must
    // therefore not stop the search from going deeper, and the ninth lies one level too deep.
    for (int level = 1; level <= 9; ++level) {
        folder /= "l" + std::to_string(level);
        testing::writeText(folder / "project.json", "{\"id\": \"" + std::to_string(level) + "\", \"layout\": \"solo\"}");
    }
    testing::writeText(paths.dotOstrel() / ".hidden" / "project.json", R"({"id": "hidden"})");
    // The inner folder is not hidden by its own name; it is missed because the search does not
    // enter .hidden.
    testing::writeText(paths.dotOstrel() / ".hidden" / "inner" / "project.json", R"({"id": "inner"})");
    const auto snapshot = LibraryReader::load(paths, FileManager::standard());
    std::vector<std::string> ids;
    for (const auto& session : snapshot.sessions)
        ids.push_back(session.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(snapshot.sessions.front().layout, "solo");
}

} // namespace
} // namespace ostrel
