#include "Library/StudioTracks.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

TEST(StudioTracks, ClaimsUniqueIdsAndMatchesCameras)
{
    const std::vector<StudioCamera> cameras = {{"cam-main", "primary", "webcam", "Front", "ABC"}};
    const std::vector<IsoTrack> sources = {
        {"X", "", "display", "/s/x1.mp4"},
        {"X", "", "microphone", "/s/x2.m4a"},
        {" ", "", "audio", "/s/a.m4a"},
        {"camera-ABC", "", "camera", "/s/c.mp4"},
        {"camera-DEF", "", "camera", "/s/d.mp4"},
        {"studio", "", "display", "/s/studio.mp4"},
        {"odd", "", "midi", "/s/m.mid"},
        {"gone", "", "display", "  "},
    };
    const auto tracks = StudioTracks::recorded("/s/take.mp4", 1700, sources, cameras);
    const std::vector<StudioTrack> expected = {
        {"X", "screen", "/s/x1.mp4", "", 1700, 0},
        {"X-2", "mic", "/s/x2.m4a", "", 1700, 0},
        {"track", "mic", "/s/a.m4a", "", 1700, 0},
        {"camera-ABC", "camera", "/s/c.mp4", "cam-main", 1700, 0},
        {"camera-DEF", "camera", "/s/d.mp4", "DEF", 1700, 0},
        {"studio", "screen", "/s/studio.mp4", "", 1700, 0},
        {"studio-2", "composite", "/s/take.mp4", "", 1700, 0},
    };
    EXPECT_EQ(tracks, expected);
}

TEST(StudioTracks, CameraRowsNeedKnownRolesAndKinds)
{
    EXPECT_EQ(StudioTracks::camera(json{{"id", " c1 "}, {"role", "primary"}, {"kind", "ndi"}, {"device_id", "D"}}),
        (StudioCamera{"c1", "primary", "ndi", "", "D"}));
    EXPECT_EQ(StudioTracks::camera(json{{"id", "c1"}, {"role", "main"}, {"kind", "ndi"}}), std::nullopt);
    EXPECT_EQ(StudioTracks::camera(json{{"id", "c1"}, {"role", "primary"}, {"kind", "NDI"}}), std::nullopt);
}

TEST(StudioTracks, WriteChecksEveryTrackBeforeChangingTheRow)
{
    const struct {
        std::vector<StudioTrack> tracks;
        const char* sentence;
    } cases[] = {
        {{{"", "mic", "/a", "", 0, 0}}, "a track needs an id"},
        {{{"a", "mic", "/a", "", 0, 0}, {"a", "mic", "/b", "", 0, 0}}, "a track id is used twice"},
        {{{"a", "mic", " ", "", 0, 0}}, "a track needs a file"},
        {{{"a", "lights", "/a", "", 0, 0}}, "unknown track"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.sentence);
        json row = {{"path", "/t.mp4"}};
        EXPECT_THAT([&] { StudioTracks::write(each.tracks, row); }, ThrowsError<LibraryError>(each.sentence));
        EXPECT_FALSE(row.contains("tracks"));
    }
}

TEST(StudioTracks, ReadsTheRowsTracksAsStoredAndLeavesOutThoseWithoutAFile)
{
    const auto row = json::parse(R"({"path": "/s/take.mp4", "tracks": [
        {"id": "display-1", "role": "screen", "path": " /s/screen.mp4", "camera_id": "", "started_unix_ms": 42,
         "sync_offset_ms": -15},
        {"id": "cam", "role": "camera", "path": "/s/cam.mp4", "camera_id": "C", "started_unix_ms": -1,
         "sync_offset_ms": 18446744073709551615},
        {"id": 7, "role": "mic", "path": "/s/mic.m4a", "started_unix_ms": "42", "sync_offset_ms": 1.5},
        {"id": "blank", "role": "mic", "path": "  "},
        {"id": "none", "role": "mic"},
        "not a track"
    ]})");
    EXPECT_EQ(StudioTracks::read(row), (std::vector<StudioTrack>{
                                           {"display-1", "screen", " /s/screen.mp4", "", 42, -15},
                                           {"cam", "camera", "/s/cam.mp4", "C", 0, 0},
                                           {"", "mic", "/s/mic.m4a", "", 0, 0},
                                       }));
    EXPECT_TRUE(StudioTracks::read(json{{"path", "/t.mp4"}}).empty());
    EXPECT_TRUE(StudioTracks::read(json{{"path", "/t.mp4"}, {"tracks", "all"}}).empty());
}

TEST(StudioTracks, AttachesPresentFilesOnceFromTheSessionManifest)
{
    const LegacyPaths paths{testing::TestHome::path()};
    const auto session = paths.home / "session-1";
    const auto composite = session / "take.mp4";
    testing::writeText(composite, "movie");
    testing::writeText(session / "screen.mp4", "movie");
    testing::writeText(session / "session.json",
        json{{"started_unix_ms", 42},
            {"tracks", {{{"source_id", "display-1"}, {"kind", "display"}, {"path", (session / "screen.mp4").string()}},
                           {{"source_id", "mic"}, {"kind", "microphone"}, {"path", (session / "missing.m4a").string()}}}}}
            .dump());
    auto& files = FileManager::standard();
    const LibraryView view = LibraryDesk::attachRecordingTracks(paths, composite.string(),
        IsoPlan::readSession(session, files), CaptureDesk::projectID(composite, files), files);
    ASSERT_EQ(view.takes.size(), 1U);
    EXPECT_EQ(view.takes[0].tracks, (std::vector<StudioTrack>{{"display-1", "screen", (session / "screen.mp4").string(), "", 42, 0},
                                        {"studio", "composite", composite.string(), "", 42, 0}}))
        << "the view hands the pages the tracks as written";
    const auto file = paths.dotOstrel() / "studio-catalog.json";
    const auto row = json::parse(testing::readText(file))["rows"][0];
    EXPECT_EQ(row["scene"], "recording");
    EXPECT_EQ(row["created_unix_ms"], 42);
    ASSERT_EQ(row["tracks"].size(), 2U);
    EXPECT_EQ(row["tracks"][0]["id"], "display-1");
    EXPECT_EQ(row["tracks"][1], (json{{"id", "studio"}, {"role", "composite"}, {"path", composite.string()},
                                    {"camera_id", ""}, {"started_unix_ms", 42}, {"sync_offset_ms", 0}}));

    testing::writeText(session / "missing.m4a", "sound");
    const auto before = json::parse(testing::readText(file))["rows"];
    (void)LibraryDesk::attachRecordingTracks(paths, composite.string(), IsoPlan::readSession(session, files),
        CaptureDesk::projectID(composite, files), files);
    EXPECT_EQ(json::parse(testing::readText(file))["rows"], before);

    EXPECT_THAT([&] { (void)LibraryDesk::attachRecordingTracks(paths, " ", std::nullopt, std::nullopt, files); },
        ThrowsError<LibraryError>("a recording needs a path"));
}

} // namespace
} // namespace ostrel
