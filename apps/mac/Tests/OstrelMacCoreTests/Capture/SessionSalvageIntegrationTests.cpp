// The start's salvage of a project session a kill cut off: fragmented ".part" files made by the
// real ffmpeg as the writer leaves them, no session.json. The manifest is rebuilt from the files and
// the presenter's source list, no source's movie is listed as a take, and the session's tracks
// reach its catalog row.
#include "Capture/SessionSalvage.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Capture/ProjectSourceList.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Library/LibraryView.hpp"
#include "Support/FileManager.hpp"
#include "Support/TimeZone.hpp"
#include "TakeFixtures.hpp"
#include "Takes/IsoPlan.hpp"
#include "TestHome.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stop_token>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Two seconds in fragments, as a killed writer leaves its ".part".
void leavePart(const fs::path& part, bool video)
{
    std::vector<std::string> arguments = video
        ? std::vector<std::string> {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=30:duration=2", "-c:v", "libx264"}
        : std::vector<std::string> {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "aac"};
    arguments.insert(arguments.end(), {"-movflags", "frag_keyframe+empty_moov", "-f", "mp4"});
    testing::makeMovie(part, arguments);
}

TEST(SessionSalvageIntegration, AKilledSessionGetsItsManifestAndItsTracksAndNoSourceBecomesATake)
{
    FileManager& files = FileManager::standard();
    const LegacyPaths paths {testing::TestHome::path()};
    ProjectSourceList list;
    ASSERT_EQ(list.add(ProjectSourceKind::display, "7", "Left screen"), std::nullopt);
    ASSERT_EQ(list.add(ProjectSourceKind::microphone, "alsa_input.usb:1", "Desk mic"), std::nullopt);
    ASSERT_EQ(list.add(ProjectSourceKind::window, "99", "Slides"), std::nullopt); // never recorded
    ASSERT_EQ(list.save(paths.home, files), std::nullopt);
    const fs::path movie = CaptureDesk::prepareProject(LibraryDesk::storageFolder(paths, files),
        std::chrono::system_clock::now() - 1h, "Demo", TimeZone::current(), files);
    const fs::path folder = movie.parent_path();
    leavePart(movie.string() + ".part", true);
    leavePart(folder / "display-7.mp4.part", true);
    leavePart(folder / "microphone-alsa_input_usb_1.m4a.part", false);
    // A camera the list no longer names, and files of no source.
    leavePart(folder / "camera-gone.mp4.part", true);
    leavePart(folder / "notes.mp4", true);
    testing::writeText(folder / "display-8.m4a.part", "not a display's kind of file");
    // An earlier session that finished has its own manifest, which is left as it is.
    const fs::path earlier = CaptureDesk::prepareProject(LibraryDesk::storageFolder(paths, files),
        std::chrono::system_clock::now() - 2h, "Demo", TimeZone::current(), files);
    leavePart(earlier.string() + ".part", true);
    const fs::path earlierManifest = IsoPlan::writeSession(earlier.parent_path(), 5, {}, files);
    const std::string earlierText = testing::readText(earlierManifest);

    const SessionSalvage::Result result = SessionSalvage::salvage(paths, fs::file_time_type::clock::now(), files);

    EXPECT_EQ(result.problems, std::vector<std::string> {});
    EXPECT_EQ(result.outcomes.size(), 6u) << "every .part is finished or kept";
    const auto session = IsoPlan::readSession(folder, files);
    ASSERT_TRUE(session) << "the manifest a finish would have written";
    const std::string at = fs::absolute(folder).lexically_normal().string() + "/";
    EXPECT_EQ(session->tracks, (std::vector<IsoTrack> {
        {"display-7", "Left screen", "display", at + "display-7.mp4"},
        {"microphone-alsa_input.usb:1", "Desk mic", "microphone", at + "microphone-alsa_input_usb_1.m4a"},
        {"camera-gone", "camera", "camera", at + "camera-gone.mp4"},
    }));
    const std::uint64_t started = session->startedUnixMs;
    const auto hourAgo = std::chrono::duration_cast<std::chrono::milliseconds>(
        (std::chrono::system_clock::now() - 1h).time_since_epoch()).count();
    EXPECT_NEAR(static_cast<double>(started), static_cast<double>(hourAgo), 60'000.0) << "when the session began";
    for (const IsoTrack& track : session->tracks)
        EXPECT_GT(testing::streamSeconds(track.path, track.kind == "microphone" ? "audio" : "video"), 1.5) << track.path;
    EXPECT_EQ(testing::readText(earlierManifest), earlierText);

    const LibraryView library = LibraryDesk::load(paths, files);
    std::vector<std::string> listed;
    for (const LibraryTake& take : library.takes)
        listed.push_back(fs::path(take.path).filename().string());
    EXPECT_THAT(listed, ::testing::Not(::testing::Contains(::testing::AnyOf("display-7.mp4", "camera-gone.mp4"))))
        << "a source's movie is part of its session, never a take";
    const auto take = std::find_if(library.takes.begin(), library.takes.end(),
        [&](const LibraryTake& each) { return each.path == movie.string(); });
    ASSERT_NE(take, library.takes.end());
    std::vector<std::string> tracked;
    for (const StudioTrack& track : take->tracks)
        tracked.push_back(fs::path(track.path).filename().string());
    EXPECT_THAT(tracked, ::testing::UnorderedElementsAre("session.mp4", "display-7.mp4",
        "microphone-alsa_input_usb_1.m4a", "camera-gone.mp4"));

    // The next start finds nothing left to do and changes nothing.
    const std::string manifest = testing::readText(folder / "session.json");
    const SessionSalvage::Result again = SessionSalvage::salvage(paths, fs::file_time_type::clock::now(), files);
    EXPECT_EQ(again.outcomes.size(), 1u) << "only the file that is no movie is tried again";
    EXPECT_EQ(testing::readText(folder / "session.json"), manifest);
}

// Sessions whose every file was finished at their stop but whose manifest found no room: the
// next start completes each, the one whose recovery the stop left open is offered, and a session
// of this run (still being written) and a whole one are not touched.
TEST(SessionSalvageIntegration, AStoppedSessionWithoutItsManifestIsCompletedAtTheNextStart)
{
    FileManager& files = FileManager::standard();
    const LegacyPaths paths {testing::TestHome::path()};
    ProjectSourceList list;
    ASSERT_EQ(list.add(ProjectSourceKind::display, "7", "Left screen"), std::nullopt);
    ASSERT_EQ(list.save(paths.home, files), std::nullopt);
    const auto stoppedSession = [&](std::chrono::hours ago) {
        const fs::path movie = CaptureDesk::prepareProject(LibraryDesk::storageFolder(paths, files),
            std::chrono::system_clock::now() - ago, "Demo", TimeZone::current(), files);
        testing::makeTake(movie, /*seconds=*/1, /*width=*/320, /*height=*/180);
        testing::makeTake(movie.parent_path() / "display-7.mp4", 1, 320, 180);
        return movie;
    };
    const fs::path open = stoppedSession(1h);
    const fs::path dismissed = stoppedSession(2h);
    const fs::path whole = stoppedSession(4h);
    const std::string wholeManifest = testing::readText(IsoPlan::writeSession(whole.parent_path(), 5, {}, files));
    (void)LibraryDesk::noteRecovery(paths, "recording", open.string(), files);
    const auto startedAt = fs::file_time_type::clock::now();
    const fs::path recording = stoppedSession(3h);
    fs::last_write_time(recording, startedAt + 1s);

    // A quit during the start's walk leaves every session as it was, for the next start.
    std::stop_source quitting;
    quitting.request_stop();
    EXPECT_TRUE(SessionSalvage::salvage(paths, startedAt, files, quitting.get_token()).outcomes.empty());
    EXPECT_FALSE(fs::exists(open.parent_path() / "session.json")) << "salvaged while the quit stopped the walk";

    const SessionSalvage::Result result = SessionSalvage::salvage(paths, startedAt, files);

    EXPECT_EQ(result.problems, std::vector<std::string> {});
    const LibraryView library = LibraryDesk::load(paths, files);
    for (const fs::path& movie : {open, dismissed}) {
        SCOPED_TRACE(movie.string());
        const auto session = IsoPlan::readSession(movie.parent_path(), files);
        ASSERT_TRUE(session) << "the manifest the stop could not write";
        const std::string at = fs::absolute(movie.parent_path()).lexically_normal().string() + "/";
        EXPECT_EQ(session->tracks, (std::vector<IsoTrack> {{"display-7", "Left screen", "display", at + "display-7.mp4"}}));
        const auto take = std::find_if(library.takes.begin(), library.takes.end(),
            [&](const LibraryTake& each) { return each.path == movie.string(); });
        ASSERT_NE(take, library.takes.end());
        std::vector<std::string> tracked;
        for (const StudioTrack& track : take->tracks)
            tracked.push_back(fs::path(track.path).filename().string());
        EXPECT_THAT(tracked, ::testing::UnorderedElementsAre("session.mp4", "display-7.mp4"));
    }
    EXPECT_FALSE(fs::exists(recording.parent_path() / "session.json"));
    EXPECT_EQ(testing::readText(whole.parent_path() / "session.json"), wholeManifest);
    std::vector<std::string> offered;
    for (const LibraryRecovery& offer : library.recovery)
        offered.push_back(offer.path);
    EXPECT_EQ(offered, std::vector<std::string> {open.string()}) << "offered as a session a kill cut off is";
}

} // namespace
} // namespace ostrel
