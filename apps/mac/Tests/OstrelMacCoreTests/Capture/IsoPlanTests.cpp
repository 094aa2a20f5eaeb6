/*
 * Checks how source IDs become file names and how a session's manifest is written and read back.
 * Sanitised IDs give the stems, tracks and extraTrack add a number where a stem is taken, and the
 * resulting tracks are what writeSession stores and readSession returns.
 */
#include "Takes/IsoPlan.hpp"

#include "Support/FakeFileManager.hpp"
#include "Support/FileManager.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// A character here is what a reader sees, not a byte or a code point: "\r\n" gives one underscore,
// and an "e" with a combining accent is replaced as a whole, so the plain letter goes too. An
// empty ID still needs a stem and gets "track".
TEST(IsoPlan, SanitisesIDsCharacterByCharacter)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "track"},
        {"camera-usb_Cam-01", "camera-usb_Cam-01"},
        {"mic:0/1 a", "mic_0_1_a"},
        {"caf\u00e9", "caf_"},
        {"cafe\u0301", "caf_"},
        {"line\r\nbreak", "line_break"},
        {"\U0001F3A5cam", "_cam"},
    };
    for (const auto& [id, stem] : cases)
        EXPECT_EQ(IsoPlan::sanitize(id), stem) << id;
}

TEST(IsoPlan, NamesEachSourcesFileUniquelyWhateverItsExtension)
{
    const fs::path folder = testing::TestHome::path() / "Session";
    // Three different IDs share the stem cam_1. The blank label of the first gives way to
    // "camera".
    const auto tracks = IsoPlan::tracks(folder, {{"cam:1", "camera", "  "}, {"cam/1", "microphone", "Desk mic"},
                                                    {"cam 1", "audio", "Sound"}, {"display-7", "display", "Screen"}});
    ASSERT_TRUE(tracks);
    ASSERT_EQ(tracks->size(), 4U);
    EXPECT_EQ((*tracks)[0], (IsoTrack{"cam:1", "camera", "camera", (folder / "cam_1.mp4").string()}));
    // The number depends on the stem alone: cam_1.m4a would be free, yet cam_1.mp4 already holds
    // the stem.
    EXPECT_EQ((*tracks)[1].path, (folder / "cam_1-2.m4a").string());
    EXPECT_EQ((*tracks)[1].label, "Desk mic");
    EXPECT_EQ((*tracks)[2].path, (folder / "cam_1-3.m4a").string());
    EXPECT_EQ((*tracks)[3].path, (folder / "display-7.mp4").string());

    EXPECT_EQ(IsoPlan::tracks(folder, {}), std::vector<IsoTrack>{});
    // One unknown kind refuses the whole list, and kinds are matched by case. An empty list is not
    // a refusal.
    EXPECT_EQ(IsoPlan::tracks(folder, {{"a", "camera", ""}, {"b", "Camera", ""}}), std::nullopt);
    // The names in the given tracks count as taken, so the next free one is -4, even though the ID
    // itself is a repeat.
    EXPECT_EQ(IsoPlan::extraTrack(folder, {"cam:1", "camera", ""}, *tracks)->path, (folder / "cam_1-4.mp4").string());
    EXPECT_EQ(IsoPlan::extraTrack(folder, {"display-7", "microphone", ""}, *tracks)->path, (folder / "display-7-2.m4a").string());
    EXPECT_EQ(IsoPlan::extraTrack(folder, {"x", "window", ""}, *tracks), std::nullopt);
}

TEST(IsoPlan, WritesTheManifestSortedAndReadsItBack)
{
    const fs::path folder = testing::TestHome::path() / "new" / "Session";
    const std::vector<IsoTrack> tracks{{"camera-a", "Alpha", "camera", (folder / "camera-a.mp4").string()},
        {"system-audio", "System audio", "audio", (folder / "system-audio.m4a").string()}};
    // The start time does not fit in 32 bits, and its last digits, 123, show that milliseconds
    // survive the round trip.
    const auto file = IsoPlan::writeSession(folder, 1'700'000'000'123, tracks, FileManager::standard());
    EXPECT_EQ(file, folder / "session.json");
    const auto text = testing::readText(file);
    EXPECT_LT(text.find("\"started_unix_ms\""), text.find("\"tracks\""));
    EXPECT_LT(text.find("\"kind\""), text.find("\"label\""));
    EXPECT_LT(text.find("\"path\""), text.find("\"source_id\""));
    const auto session = IsoPlan::readSession(folder, FileManager::standard());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->startedUnixMs, 1'700'000'000'123U);
    EXPECT_EQ(session->tracks, tracks);

    // The failed write aims at the manifest just saved, so the read after it shows whether the old
    // tracks were touched.
    FakeFileManager failing;
    failing.fail(FileOperation::write);
    EXPECT_THROW(IsoPlan::writeSession(folder, 1, {}, failing), fs::filesystem_error);
    EXPECT_EQ(IsoPlan::readSession(folder, FileManager::standard())->tracks, tracks) << "the old manifest stays";
}

} // namespace
} // namespace ostrel
