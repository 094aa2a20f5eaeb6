/*
 * Checks how a project's sources are listed from a source board, laid out as the studio's feeds,
 * matched against saved picks and turned into recording sources. The fixture fills fake screens,
 * windows and devices, then refreshes the board, so both board tests start from one known listing.
 * The last test needs no board: it feeds hand-written lists to the resolving step and passes that
 * result on to the recording sources. Ids derived from kind and device tie the steps together,
 * since a pick may carry an id of its own.
 */
#include "Capture/ProjectSourcePlan.hpp"

#include "Capture/SourceBoard.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Support/FileManager.hpp"
#include "Support/UUID.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Kind = ProjectSourceKind;
using Feed = ResolvedSource::Feed;

class ProjectSourcePlanTest : public ::testing::Test {
protected:
    // Both fakes are declared before the board because its constructor takes them; members are
    // built in this order and destroyed in reverse, so the fakes outlive the board.
    FakeShareableContent content;
    FakeCaptureDevices devices;
    SourceBoard board{content, devices, FileManager::standard()};

    void SetUp() override
    {
        content.setScreens({{10, {0, 0, 1920, 1080}, "eDP-1", ""}, {11, {1920, 0, 1280, 1024}, "HDMI-1", ""}});
        const ShareableApplication code{100, "Code", "/usr/bin/code"};
        content.setSnapshot({{{812, "notes.txt", code, {0, 0, 800, 600}}}, {code}, {812}});
        devices.setDevices(CaptureMedia::video, {{"cam-a", "Alpha"}, {"cam-b", "Beta"}});
        devices.setDevices(CaptureMedia::audio, {{"mic-1", "Desk"}, {"mic-2", "Headset"}});
        devices.setDefault(CaptureMedia::video, "cam-a");
        // The default is the second microphone in the list, so a plan that simply took the first
        // one would fail the studio test.
        devices.setDefault(CaptureMedia::audio, "mic-2");
        // Refreshing comes last, once the fakes hold their data; the tests themselves never
        // refresh again.
        board.refresh(testing::TestHome::path());
    }
};

TEST_F(ProjectSourcePlanTest, ListsEverySourceThatCanBePickedUnderDerivedIDs)
{
    const auto picks = ProjectSourcePlan::available(board);
    std::vector<std::string> ids;
    for (const auto& pick : picks)
        ids.push_back(pick.id);
    // Kinds come in a fixed order: displays, windows, cameras, microphones, system audio. An id is
    // the kind, a hyphen and the device id, so camera "cam-a" becomes "camera-cam-a"; system audio
    // has one fixed id.
    EXPECT_EQ(ids, (std::vector<std::string>{"display-10", "display-11", "window-812", "camera-cam-a", "camera-cam-b",
                       "microphone-mic-1", "microphone-mic-2", "system-audio"}));
    EXPECT_EQ(picks[2], (ProjectSourcePick{"window-812", Kind::window, "812", "Code · notes.txt"}));
    EXPECT_EQ(picks.back(), (ProjectSourcePick{"system-audio", Kind::systemAudio, "system", "System audio"}));
}

TEST_F(ProjectSourcePlanTest, TheStudioCarriesItsPictureCamerasAndMicrophone)
{
    // No picture or camera has been chosen yet, so the picture is the display passed in, 11, and
    // the camera is the default, cam-a.
    auto studio = ProjectSourcePlan::studio(board, 11);
    ASSERT_EQ(studio.size(), 3U);
    EXPECT_EQ(studio[0], (ProjectStudioSource{ProjectStudioRole::picture, {"display-11", Kind::display, "11", "HDMI-1"}}));
    EXPECT_EQ(studio[1].pick.id, "camera-cam-a");
    EXPECT_EQ(studio[2], (ProjectStudioSource{ProjectStudioRole::microphone, {"microphone-mic-2", Kind::microphone, "mic-2", "Headset"}}))
        << "no microphone chosen: the system's default";

    // Neither window 900 nor "cam-gone" is in the listing. Both choices keep their entry under a
    // general label, while a microphone with neither a choice nor a default loses its entry, so
    // three sources become two.
    board.setPicture(CaptureChoice::Picture::window(900));
    board.setCamera(DeviceChoice::chosen("cam-gone"));
    devices.setDefault(CaptureMedia::audio, std::nullopt);
    studio = ProjectSourcePlan::studio(board, 11);
    ASSERT_EQ(studio.size(), 2U);
    EXPECT_EQ(studio[0].pick.kind, Kind::window);
    // The new id can't be known beforehand, so its form is checked instead of its value.
    EXPECT_TRUE(isUUID(studio[0].pick.id)) << "a source not listed gets a new id";
    EXPECT_EQ(studio[0].pick.label, "Window");
    EXPECT_EQ(studio[1].pick.deviceID, "cam-gone");
    EXPECT_EQ(studio[1].pick.label, "Camera");
}

TEST(ProjectSourcePlan, ResolvesPicksToStudioFeedsFeedsOfTheirOwnOrMissing)
{
    const std::vector<ProjectSourcePick> available{{"display-1", Kind::display, "1", "Screen"},
        {"camera-a", Kind::camera, "a", "A"}, {"camera-b", Kind::camera, "b", "B"}, {"camera-c", Kind::camera, "c", "C"},
        {"microphone-m", Kind::microphone, "m", "M"}, {"system-audio", Kind::systemAudio, "system", "System audio"}};
    const std::vector<ProjectStudioSource> studio{{ProjectStudioRole::picture, available[0]},
        {ProjectStudioRole::camera, available[1]}, {ProjectStudioRole::secondCamera, available[2]},
        {ProjectStudioRole::microphone, available[4]}};
    // These ids differ from the derived ones on purpose: P3 can reach the studio's second camera
    // only through its kind and device id "b".
    const std::vector<ProjectSourcePick> picks{{"P1", Kind::display, "1", "Screen"}, {"P2", Kind::camera, "a", "A"},
        {"P3", Kind::camera, "b", "B"}, {"P4", Kind::camera, "c", "C"}, {"P5", Kind::microphone, "m", "M"},
        {"P6", Kind::systemAudio, "system", "Sound"}, {"P7", Kind::camera, "gone", "Camera 2"}};
    const auto resolved = ProjectSourcePlan::resolve(picks, studio, available);
    // P1 gets a feed of its own although the studio's picture shows the same display. P2, P3 and
    // P5 share studio feeds, P4 and P6 are available but not in the studio, and P7 is in neither
    // list.
    const std::vector<Feed> feeds{Feed::extra(), Feed::studio(ProjectStudioRole::camera),
        Feed::studio(ProjectStudioRole::secondCamera), Feed::extra(), Feed::studio(ProjectStudioRole::microphone),
        Feed::extra(), Feed::missing("Not connected")};
    ASSERT_EQ(resolved.size(), feeds.size());
    for (std::size_t index = 0; index < feeds.size(); ++index) {
        EXPECT_EQ(resolved[index].feed, feeds[index]) << picks[index].id;
        EXPECT_EQ(resolved[index].pick, picks[index]);
    }
    const auto sources = ProjectSourcePlan::isoSources(resolved);
    // Seven picks give six sources, because the missing P7 is left out.
    ASSERT_EQ(sources.size(), 6U);
    EXPECT_EQ(sources[0], (IsoSource{"display-1", "display", "Screen"}));
    // The label comes from the pick, "Sound", not from the available entry, "System audio"; the id
    // is the derived one, not "P6".
    EXPECT_EQ(sources[5], (IsoSource{"system-audio", "audio", "Sound"}));
    // A window is recorded with the kind "display", and its derived id replaces "x".
    EXPECT_EQ((ProjectSourcePick{"x", Kind::window, "812", "W"}.isoSource()), (IsoSource{"window-812", "display", "W"}));
}

} // namespace
} // namespace ostrel
