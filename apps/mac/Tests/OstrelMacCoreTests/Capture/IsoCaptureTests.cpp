#include "Capture/IsoCapture.hpp"

#include "Takes/IsoPlan.hpp"
#include "ExtraFeedRig.hpp"
#include "Platform/Media/FakeAssetWriter.hpp"
#include "Support/FakeFileManager.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectSourceKind;
using Feed = ResolvedSource::Feed;
namespace fs = std::filesystem;

// The host clock a test moves by hand, in nanoseconds of the monotonic clock's epoch, so that
// frames of the fake devices (stamped on the same clock) land where the test puts them.
struct HostClock {
    std::atomic<std::int64_t> nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    std::int64_t origin = nanoseconds;

    MediaTime now() const { return MediaTime::fromNanoseconds(nanoseconds); }
    void set(double seconds) { nanoseconds = origin + static_cast<std::int64_t>(seconds * 1e9); }
    MediaTime at(double seconds) const { return MediaTime::fromNanoseconds(origin + static_cast<std::int64_t>(seconds * 1e9)); }
    std::chrono::steady_clock::time_point steadyAt(double seconds) const
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(origin + static_cast<std::int64_t>(seconds * 1e9)));
    }
};

std::vector<std::uint8_t> frame(int width = 64, int height = 48)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 90);
}

struct CaptureRig {
    testing::ExtraFeedRig platform;
    FakeAssetWriter writers;
    HostClock host;
    FakeFileManager files;
    fs::path folder = testing::TestHome::path() / "Project" / "Session";

    IsoCaptureServices services()
    {
        return {platform.services(), {writers.factory(), 50ms, 200ms, false, false}, files, 10ms,
            [this] { return host.now().seconds(); }, [this] { return host.now(); }};
    }

    std::shared_ptr<IsoCapture> capture(const std::vector<ResolvedSource>& selection)
    {
        const auto tracks = IsoPlan::tracks(folder, ProjectSourcePlan::isoSources(selection));
        EXPECT_TRUE(tracks);
        return IsoCapture::make(folder, 1'700'000'000'000, *tracks, RecordCodec::h264, 30, false, 1920, selection, {}, services());
    }

    std::shared_ptr<IsoCapture> withoutSelection(std::vector<IsoTrack> tracks = {})
    {
        return IsoCapture::make(folder, 1'700'000'000'000, std::move(tracks), RecordCodec::hevc, 30, false, 1280, std::nullopt, {},
            services());
    }

    std::optional<FakeAssetWriterRecord> written(const std::string& name) const { return writers.record(folder / name); }
};

ResolvedSource studioCamera(const std::string& device, const std::string& label, ProjectStudioRole role = ProjectStudioRole::camera)
{
    return {{"pick-" + device, Kind::camera, device, label}, Feed::studio(role)};
}

ResolvedSource studioMicrophone(const std::string& device)
{
    return {{"pick-" + device, Kind::microphone, device, "Mic " + device}, Feed::studio(ProjectStudioRole::microphone)};
}

TEST(IsoCapture, RoutesStudioInputsByRoleAndDevice)
{
    CaptureRig rig;
    const std::vector<ResolvedSource> selection{{{"p-d", Kind::display, "7", "Screen"}, Feed::studio(ProjectStudioRole::picture)},
        studioCamera("cam-a", "Alpha"), studioCamera("cam-b", "Beta", ProjectStudioRole::secondCamera), studioMicrophone("mic-1"),
        {{"p-s", Kind::systemAudio, "system", "Sound"}, Feed::extra()}};
    auto capture = rig.capture(selection);
    struct Case {
        const char* label;
        ProjectStudioRole role;
        std::optional<std::string> incoming;
        std::optional<std::string> routed;
    };
    const Case cases[] = {
        {"a display by its source id", ProjectStudioRole::picture, "display-7", "display-7"},
        {"a display by its device id", ProjectStudioRole::picture, "7", "display-7"},
        {"a camera id never matches the picture", ProjectStudioRole::picture, "cam-a", std::nullopt},
        {"no id: the role's first binding", ProjectStudioRole::camera, std::nullopt, "camera-cam-a"},
        {"blank", ProjectStudioRole::secondCamera, " \n", "camera-cam-b"},
        {"default", ProjectStudioRole::microphone, "default", "microphone-mic-1"},
        {"a camera switched to the second camera's device", ProjectStudioRole::camera, "cam-b", "camera-cam-b"},
        {"an id that matches nothing", ProjectStudioRole::camera, "cam-x", std::nullopt},
        {"the microphone never reaches the system sound", ProjectStudioRole::microphone, "system", std::nullopt},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(capture->routeStudio(item.role, item.incoming), item.routed);
    }
    capture->seal();
    EXPECT_EQ(capture->routeStudio(ProjectStudioRole::camera, "cam-a"), std::nullopt);
}

TEST(IsoCapture, WritesSelectedSourcesOnTheSessionTimeLine)
{
    CaptureRig rig;
    auto capture = rig.capture({studioCamera("cam-a", "Alpha"), studioMicrophone("mic-1")});
    const auto pixels = frame();
    capture->appendVideo("camera-cam-a", pixels, 64, 48, rig.host.at(-0.001));
    EXPECT_FALSE(rig.written("camera-cam-a.mp4")) << "a picture before the origin";
    capture->appendVideo("camera-cam-a", pixels, 64, 48, rig.host.at(0));
    capture->appendVideo("camera-other", pixels, 64, 48, rig.host.at(0.5));
    capture->appendAudio("microphone-mic-1", std::vector<float>(2048, 0.5F), 48000, rig.host.at(0.5));
    const auto video = rig.written("camera-cam-a.mp4");
    ASSERT_TRUE(video);
    ASSERT_EQ(video->pictures.size(), 1U);
    EXPECT_EQ(video->pictures[0].presentation, MediaTime::zero());
    const auto audio = rig.written("microphone-mic-1.m4a");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->allSamples().size(), 24000U + 2048U) << "half a second of silence first";
    EXPECT_EQ(rig.writers.records().size(), 2U);
}

TEST(IsoCapture, WithoutASelectionWritesStudioFilesAsTheyComeOnTheMonotonicClock)
{
    CaptureRig rig;
    const fs::path folder = rig.folder;
    auto capture = rig.withoutSelection({{"display-3", "Screen", "display", (folder / "display-3.mp4").string()},
        {"display-3", "Again", "display", (folder / "other.mp4").string()}, {"x", "X", "window", (folder / "x.mp4").string()}});
    EXPECT_EQ(capture->displayFile(" display-3 ", ""), capture->displayFile(std::nullopt, "")) << "one file per id";
    const auto first = capture->cameraFile("cam-a", " ", 0);
    ASSERT_TRUE(first);
    const auto second = capture->cameraFile("cam-b", "Beta", 1);
    EXPECT_EQ(capture->cameraFile(std::nullopt, "", 1), second);
    EXPECT_EQ(capture->cameraFile(std::nullopt, "", 2), nullptr);
    EXPECT_EQ(capture->cameraFile(std::nullopt, "", -1), nullptr);
    const auto microphone = capture->microphoneFile("mic:1", "");
    ASSERT_TRUE(microphone);
    const auto tracks = capture->tracks();
    ASSERT_EQ(tracks.size(), 6U);
    EXPECT_EQ(tracks[3], (IsoTrack{"camera-cam-a", "Camera", "camera", (folder / "camera-cam-a.mp4").string()}));
    EXPECT_EQ(tracks[5].path, (folder / "microphone-mic_1.m4a").string());

    // Fitted to the long edge of 1280 and stamped with the monotonic seconds since the creation.
    rig.host.set(2.5);
    capture->append(first, frame(1920, 1080), 1920, 1080);
    capture->append(nullptr, frame(), 64, 48);
    const auto record = rig.written("camera-cam-a.mp4");
    ASSERT_TRUE(record && record->pictures.size() == 1);
    EXPECT_EQ(record->pictures[0].width, 1280);
    EXPECT_EQ(record->pictures[0].presentation, (MediaTime{1500, 600}));
    EXPECT_EQ(record->videoInputs[0].codec, VideoCodec::hevc);

    rig.writers.setScript({.failsAtSample = 2});
    capture->append(capture->displayFile("display-3", ""), frame(), 64, 48);
    rig.host.set(3);
    capture->append(first, frame(), 64, 48);
    capture->finish();
    EXPECT_EQ(capture->note(), "");
    EXPECT_EQ(capture->failure(), "append No space left on device");
    EXPECT_TRUE(fs::exists(folder / "session.json")) << "the manifest is written all the same";
}

TEST(IsoCapture, NotesMissingFailedAndHandedOverSources)
{
    CaptureRig rig;
    auto capture = rig.capture({studioCamera("cam-a", "Alpha"), {{"p2", Kind::camera, "cam-9", "Camera 2"}, Feed::missing("Not connected")},
        studioMicrophone("mic-1")});
    EXPECT_EQ(capture->tracks().size(), 2U) << "a missing source has no track";
    EXPECT_EQ(capture->note(), "Camera 2: Not connected. Skipped.");

    rig.host.set(65.9);
    capture->failSource("camera-cam-a", "disconnected");
    capture->failSource("camera-cam-a", "capture stopped");
    capture->failSource("camera-unknown", "disconnected");
    EXPECT_EQ(capture->note(), "Camera 2: Not connected. Skipped. Alpha · disconnected at 01:05; its file ends there.");
    capture->appendVideo("camera-cam-a", frame(), 64, 48, rig.host.now());
    capture->appendVideo("camera-unknown", frame(), 64, 48, rig.host.now());
    EXPECT_FALSE(rig.written("camera-cam-a.mp4")) << "a sealed source takes nothing";

    rig.host.set(3725);
    capture->failSource("microphone-mic-1", "capture interrupted");
    EXPECT_NE(capture->note().find("Mic mic-1 · capture interrupted at 62:05; its file ends there."), std::string::npos);
}

TEST(IsoCapture, NotesAFileThatHeldAPictureBehindAnEncoderThatFellBehind)
{
    CaptureRig rig;
    rig.writers.setScript({.ready = false});
    auto capture = rig.capture({studioCamera("cam-a", "Alpha")});
    for (const double at : {0.0, 1 / 30.0, 2 / 30.0, 3 / 30.0, 1.0})
        capture->appendVideo("camera-cam-a", frame(), 64, 48, rig.host.at(at));
    EXPECT_EQ(capture->note(), "Alpha: its encoder fell behind, so its file holds a picture longer in places (0.9 s in all).");
}

TEST(IsoCapture, HandsASilentStudioCameraToAFeedOfItsOwnThatWritesTheSameFile)
{
    CaptureRig rig;
    auto capture = rig.capture({studioCamera("cam-a", "Alpha"), studioCamera("cam-b", "Beta", ProjectStudioRole::secondCamera)});
    capture->startExtras();
    capture->startExtras();
    // Beta is heard every 2.9 s and keeps its route; Alpha falls silent.
    ASSERT_EQ(capture->routeStudio(ProjectStudioRole::camera, "cam-a"), "camera-cam-a");
    capture->appendVideo("camera-cam-a", frame(), 64, 48, rig.host.now());
    rig.host.set(2.9);
    ASSERT_EQ(capture->routeStudio(ProjectStudioRole::secondCamera, "cam-b"), "camera-cam-b");
    EXPECT_TRUE(testing::stillFalseAfter([&] { return !capture->extraFeeds().empty(); }, 50ms)) << "2.9 s is not silent";
    rig.host.set(3.2);
    ASSERT_EQ(capture->routeStudio(ProjectStudioRole::secondCamera, "cam-b"), "camera-cam-b");
    ASSERT_TRUE(testing::until([&] { return capture->extraFeeds().size() == 1; }, 5s));
    EXPECT_TRUE(testing::stillFalseAfter([&] { return capture->extraFeeds().size() > 1; }, 50ms)) << "Beta was heard";
    EXPECT_EQ(capture->extraFeeds()[0]->pick().deviceID, "cam-a");
    EXPECT_EQ(capture->note(), "Alpha: the Studio stopped using it at 00:03, so Ostrel opened it directly.");
    EXPECT_EQ(capture->routeStudio(ProjectStudioRole::camera, "cam-a"), std::nullopt) << "never handed back";

    ASSERT_TRUE(testing::until([&] { return rig.platform.cameras.lastFeed() && rig.platform.cameras.lastFeed()->isStarted(); }, 5s));
    rig.platform.cameras.lastFeed()->deliver(rig.host.steadyAt(3.5));
    const auto record = rig.written("camera-cam-a.mp4");
    ASSERT_TRUE(record);
    // The same file goes on: the slots of the silence repeat the studio's last picture.
    ASSERT_EQ(record->pictures.size(), 106U);
    EXPECT_EQ(record->pictures[52].presentation, MediaTime::fromNanoseconds(1'733'333'333));
    EXPECT_EQ(record->pictures.back().presentation, MediaTime::fromNanoseconds(3'500'000'000));
    EXPECT_EQ(record->pictures.back().width, 64) << "letterboxed into the size the studio's first picture fixed";

    rig.host.set(5);
    capture->seal();
    capture->finish();
    EXPECT_TRUE(rig.platform.cameras.lastFeed()->isStopped());
    EXPECT_EQ(capture->failure(), "");
}

TEST(IsoCapture, OpensExtraSourcesAndFailsThemWhenTheirFeedFails)
{
    CaptureRig rig;
    auto capture = rig.capture({{{"p1", Kind::display, "10", "Screen"}, Feed::extra()},
        {{"p2", Kind::window, "9", "Old window"}, Feed::extra()}, {{"p3", Kind::camera, "cam-b", "Beta"}, Feed::extra()}});
    rig.host.set(1);
    capture->startExtras();
    ASSERT_TRUE(testing::until([&] { return capture->extraFeeds().size() == 3; }, 5s));
    ASSERT_TRUE(testing::until([&] { return rig.platform.cameras.lastFeed() != nullptr; }, 5s));
    EXPECT_NE(capture->note().find("Old window · Not connected at 00:01; its file ends there."), std::string::npos);

    // The camera is unplugged at 2 s: the feed and the capture's own watch both see it; one note.
    rig.host.set(2);
    rig.platform.cameras.lastFeed()->deliver(rig.host.steadyAt(1.5));
    rig.platform.devices.unplug("cam-b");
    EXPECT_NE(capture->note().find("Beta · disconnected at 00:02; its file ends there."), std::string::npos) << capture->note();

    const auto stream = rig.platform.screens.latest();
    ASSERT_TRUE(stream);
    stream->emitFrame(testing::bgraPicture(1920, 1080));
    rig.host.set(5);
    capture->seal();
    rig.host.set(9);
    capture->finish();
    rig.platform.settle();
    const auto screen = rig.written("display-10.mp4");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->pictures.back().presentation, MediaTime::fromNanoseconds(5'000'000'000)) << "held to the stop";
    const auto camera = rig.written("camera-cam-b.mp4");
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->pictures.back().presentation, MediaTime::fromNanoseconds(1'500'000'000)) << "ends at its failure";
    EXPECT_EQ(rig.platform.devices.runningWatches(), 0);
    EXPECT_FALSE(stream->isRunning());
}

TEST(IsoCapture, FinishNotesSourcesWithoutFilesAndWritesTheManifest)
{
    CaptureRig rig;
    auto capture = rig.capture({studioCamera("cam-a", "Alpha"), {{"p-s", Kind::systemAudio, "system", "System audio"}, Feed::studio(ProjectStudioRole::microphone)},
        studioMicrophone("mic-1")});
    capture->appendAudio("microphone-mic-1", std::vector<float>(4096, 0.1F), 48000, rig.host.at(0));
    capture->finish();
    EXPECT_EQ(capture->note(), "Alpha: No picture arrived, so it has no file. System audio: No audio arrived, so it has no file.");
    const auto session = IsoPlan::readSession(rig.folder, FileManager::standard());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->startedUnixMs, 1'700'000'000'000U);
    ASSERT_EQ(session->tracks.size(), 3U) << "tracks without a file are listed all the same";
    EXPECT_TRUE(IsoPlan::isSourceMovie((rig.folder / "microphone-mic-1.m4a").string(), FileManager::standard()));

    CaptureRig failing;
    auto other = failing.capture({studioCamera("cam-a", "Alpha")});
    failing.files.fail(FileOperation::write, "session.json");
    other->finish();
    EXPECT_EQ(other->failure(), "session Input/output error");
}

TEST(IsoCapture, AWriterThatNeverCompletesEndsTheStopWithinItsLimit)
{
    CaptureRig rig;
    rig.writers.setScript({.neverCompletes = true});
    auto capture = rig.capture({studioCamera("cam-a", "Alpha"), studioMicrophone("mic-1")});
    capture->appendVideo("camera-cam-a", frame(), 64, 48, rig.host.at(0));
    capture->appendAudio("microphone-mic-1", std::vector<float>(2048, 0.1F), 48000, rig.host.at(0));
    const auto started = std::chrono::steady_clock::now();
    capture->seal();
    capture->finish();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s) << "two stall limits of 200 ms and no more";
    EXPECT_EQ(capture->note(), "Alpha: finish timed out. Other sources continue. Mic mic-1: finish timed out. Other sources continue.");
    EXPECT_EQ(capture->failure(), "");
}

// A busy machine holds the microphone's blocks up on their way: what was taken before the stop
// still reaches the sound file after the seal, up to the stop, until the finish begins.
TEST(IsoCapture, SoundTakenBeforeTheStopThatComesAfterTheSealIsStillWritten)
{
    CaptureRig rig;
    auto capture = rig.capture({studioMicrophone("mic-1")});
    capture->appendAudio("microphone-mic-1", std::vector<float>(24000, 0.5F), 48000, rig.host.at(0));
    rig.host.set(1.0);
    capture->seal();
    rig.host.set(1.2);
    // Taken from 0.5 to 1.1 s: the part before the stop is written.
    capture->appendStudioMicrophone("mic-1", "Mic 1", std::vector<float>(28800, 0.25F), 48000, rig.host.at(0.5).seconds());
    capture->appendAudio("microphone-mic-1", std::vector<float>(4800, 0.75F), 48000, rig.host.at(1.05));
    capture->finish();
    capture->appendAudio("microphone-mic-1", std::vector<float>(4800, 0.75F), 48000, rig.host.at(0.9));
    const auto audio = rig.written("microphone-mic-1.m4a");
    ASSERT_TRUE(audio);
    const std::vector<float> samples = audio->allSamples();
    ASSERT_EQ(samples.size(), 48000U) << "the file ends at the stop";
    EXPECT_EQ(samples[23999], 0.5F);
    EXPECT_EQ(samples[24000], 0.25F);
    EXPECT_EQ(samples.back(), 0.25F);
}

TEST(IsoCapture, ASealedCaptureRefusesEverythingAndKeepsItsFirstStopTime)
{
    CaptureRig rig;
    auto capture = rig.capture({studioCamera("cam-a", "Alpha")});
    rig.host.set(2);
    capture->seal();
    rig.host.set(4);
    capture->seal();
    capture->failSource("camera-cam-a", "disconnected");
    capture->appendVideo("camera-cam-a", frame(), 64, 48, rig.host.at(1));
    capture->startExtras();
    EXPECT_TRUE(rig.writers.records().empty());
    EXPECT_EQ(capture->note(), "");
    EXPECT_EQ(capture->detachStaleStudioSources(), std::vector<ResolvedSource>{});
    capture->finish();
    EXPECT_EQ(capture->note(), "Alpha: No picture arrived, so it has no file.");
    EXPECT_TRUE(capture->extraFeeds().empty());
}

} // namespace
} // namespace ostrel
