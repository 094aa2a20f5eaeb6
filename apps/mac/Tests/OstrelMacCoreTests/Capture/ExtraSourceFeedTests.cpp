/*
 * Drives feeds for displays, windows, cameras, microphones and the system sound against a rig of
 * capture services, and checks what comes out of them. feedOf wires a feed's three callbacks to a
 * Delivered, which gathers pictures, sounds and failures in order of arrival. The capture tests
 * start a feed, take the stream or session the rig opened last and push frames, samples or a
 * device loss through it by hand. Pacing and level timing follow the stamps on that data, so no
 * test sleeps. After a failure the note and the stopped state are read once the rig has settled.
 */
#include "Capture/ExtraSourceFeed.hpp"

#include "ExtraFeedRig.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using Kind = ProjectSourceKind;
using testing::bgraPicture;

// What one feed handed to its callbacks; a test compares whole lists, so an extra or repeated
// delivery fails it as surely as a missing one.
struct Delivered {
    struct Picture {
        int width;
        int height;
        MediaTime at;
    };
    std::vector<Picture> pictures;
    // The sample count of a block and its sample rate; the samples themselves are not kept.
    std::vector<std::pair<std::size_t, double>> sounds;
    std::vector<std::string> failures;
};

// The callbacks hold out by reference, so the Delivered has to be declared before the feed and
// outlive it. The defaults describe a recording feed: a 1280 pixel long edge at 30 frames a second
// with nothing private.
std::shared_ptr<ExtraSourceFeed> feedOf(testing::ExtraFeedRig& rig, Delivered& out, ProjectSourcePick pick, bool preview = false,
    int longEdge = 1280, int rate = 30, ScreenPrivacy privacy = {})
{
    return ExtraSourceFeed::make(rig.services(), std::move(pick), preview, longEdge, rate, std::move(privacy),
        [&out](std::vector<std::uint8_t> bgra, int width, int height, MediaTime at) {
            // Pictures arrive tightly packed, four bytes a pixel without row padding: 1280 by 720
            // must be exactly 3,686,400 bytes.
            EXPECT_EQ(bgra.size(), static_cast<std::size_t>(width) * height * 4);
            out.pictures.push_back({width, height, at});
        },
        [&out](const std::vector<float>& samples, double rate, MediaTime) { out.sounds.emplace_back(samples.size(), rate); },
        [&out](const std::string& text) { out.failures.push_back(text); });
}

TEST(ExtraSourceFeed, CapturesADisplayFittedToTheLongEdgeAtTheRate)
{
    testing::ExtraFeedRig rig;
    Delivered out;
    auto feed = feedOf(rig, out, {"display-10", Kind::display, "10", "Screen"});
    feed->start();
    const auto stream = rig.screens.latest();
    ASSERT_TRUE(stream && stream->isRunning());
    const auto configuration = stream->configuration();
    EXPECT_EQ(configuration.width, 1280);
    EXPECT_EQ(configuration.height, 720);
    // A thirtieth of a second cut to whole nanoseconds: 1,000,000,000 / 30 gives 33,333,333.
    EXPECT_EQ(configuration.minimumFrameInterval, std::chrono::nanoseconds(33'333'333));
    EXPECT_EQ(configuration.queueDepth, 3);
    EXPECT_FALSE(configuration.capturesAudio);
    EXPECT_EQ(stream->filter().kind, ScreenContentFilter::Kind::display);

    // A frame that is not complete is lost; a source larger than the edge is fitted into it.
    const auto picture = bgraPicture(1920, 1080);
    // The running stream accepts both frames, so emitFrame returns true twice; the idle one is
    // dropped inside the feed, which is why one picture is expected below.
    EXPECT_TRUE(stream->emitFrame(picture, static_cast<int>(ScreenFrameStatus::idle)));
    EXPECT_TRUE(stream->emitFrame(picture, 0));
    ASSERT_EQ(out.pictures.size(), 1U);
    // The long edge sets the scale: 1280 / 1920 is two thirds, so 1080 rows become 720.
    EXPECT_EQ(out.pictures[0].width, 1280);
    EXPECT_EQ(out.pictures[0].height, 720);
    const auto image = feed->image();
    ASSERT_TRUE(image) << "the first frame always yields a preview";
    // The preview image is smaller than the delivered picture: 320 pixels on the long edge, a
    // quarter of 1280 by 720.
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 180);

    // Stopping twice has to be harmless. The stop also clears the preview image, and a frame
    // emitted afterwards is refused and adds no picture.
    feed->stop();
    feed->stop();
    EXPECT_FALSE(stream->isRunning());
    EXPECT_FALSE(feed->image());
    EXPECT_FALSE(stream->emitFrame(bgraPicture(64, 64)));
    EXPECT_EQ(out.pictures.size(), 1U);
}

TEST(ExtraSourceFeed, PreviewsAtThreeHundredTwentyPixelsAndTwoFramesASecond)
{
    testing::ExtraFeedRig rig;
    Delivered out;
    // A preview overrides the edge and rate it is given: 1920 and 60 become 320 and 2.
    auto feed = feedOf(rig, out, {"camera-cam-a", Kind::camera, "cam-a", "Alpha"}, /*preview=*/true, 1920, 60);
    EXPECT_EQ(feed->longEdge(), 320);
    EXPECT_EQ(feed->framesPerSecond(), 2);
    feed->start();
    const auto camera = rig.cameras.lastFeed();
    ASSERT_TRUE(camera && camera->isStarted());
    const auto start = std::chrono::steady_clock::now();
    // The stamps run from 0 to 983 ms although the loop takes no such time. At 2 frames a second a
    // picture is due every 500 ms, so frames 0 and 30 pass and the other 58 are dropped.
    for (int frame = 0; frame < 60; ++frame)
        camera->deliver(start + std::chrono::milliseconds(frame * 1000 / 60));
    ASSERT_EQ(out.pictures.size(), 2U) << "one second at 2 a second";
    EXPECT_EQ(out.pictures[0].width, 320);
    EXPECT_EQ(out.pictures[0].height, 180);
    feed->stop();

    Delivered slow;
    // A rate below one is raised to 1, which keeps the frame interval finite and positive.
    auto recording = feedOf(rig, slow, {"camera-cam-b", Kind::camera, "cam-b", "Beta"}, false, 1920, -3);
    EXPECT_EQ(recording->framesPerSecond(), 1);
    recording->start();
    const auto beta = rig.cameras.lastFeed();
    // Stamps of 0, 500, 1000 and 1500 ms at one frame a second let the first and the third
    // through.
    for (int frame = 0; frame < 4; ++frame)
        beta->deliver(start + std::chrono::milliseconds(frame * 500));
    ASSERT_EQ(slow.pictures.size(), 2U);
    EXPECT_EQ(slow.pictures[0].width, 640) << "within the edge the source keeps its size";
    recording->stop();
}

TEST(ExtraSourceFeed, CapturesTheSystemSoundThroughASmallSlowStream)
{
    testing::ExtraFeedRig rig;
    Delivered out;
    auto feed = feedOf(rig, out, {"system-audio", Kind::systemAudio, "system", "System audio"});
    feed->start();
    const auto stream = rig.screens.latest();
    ASSERT_TRUE(stream);
    // The sound comes from a screen stream, so that stream still has a picture size and a frame
    // interval; both are kept small to make the unwanted pictures cheap.
    EXPECT_EQ(stream->configuration().width, 64);
    EXPECT_EQ(stream->configuration().minimumFrameInterval, std::chrono::nanoseconds(std::chrono::seconds(1)));
    EXPECT_TRUE(stream->configuration().capturesAudio);
    EXPECT_EQ(stream->configuration().channelCount, 1);
    EXPECT_EQ(stream->audioOutputs(), 1U);

    EXPECT_TRUE(stream->emitFrame(bgraPicture(64, 64)));
    EXPECT_TRUE(out.pictures.empty()) << "its pictures are ignored";
    // Ten milliseconds of mono sound at 48 kHz: 480 samples of 0.1 with a single sample at the
    // peak, so the level can only come from that one. The floats are copied into raw bytes because
    // the buffer is built from bytes.
    const auto block = [](float peak, double at) {
        std::vector<float> samples(480, 0.1F);
        samples[7] = peak;
        std::vector<std::uint8_t> bytes(samples.size() * 4);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return AudioSampleBuffer::interleaved(bytes, {48000, AudioStreamDescription::isFloatFlag, 4, 1, 32}, at);
    };
    // The level is renewed at most every half second. The block at 100.2 comes too soon after
    // 100.0, so its 0.9 is passed over; the one at 100.6 is due, and its -0.6 counts by magnitude.
    // All three blocks are still delivered as sound.
    stream->emitAudio(block(0.3F, 100.0));
    stream->emitAudio(block(0.9F, 100.2));
    stream->emitAudio(block(-0.6F, 100.6));
    ASSERT_EQ(out.sounds.size(), 3U);
    EXPECT_EQ(out.sounds[0], (std::pair<std::size_t, double>{480, 48000}));
    EXPECT_FLOAT_EQ(feed->level(), 0.6F) << "the buffer that crossed the half second, not the loudest since";
    feed->stop();
    EXPECT_EQ(feed->level(), 0);
}

TEST(ExtraSourceFeed, ReportsOneFailureKeepsItsNoteAndStopsItself)
{
    // One way for a start to fail: arrange prepares the rig for it, and note is the exact text
    // expected both in the failure callback and on the feed.
    struct Case {
        const char* label;
        ProjectSourcePick pick;
        bool preview;
        std::function<void(testing::ExtraFeedRig&)> arrange;
        std::string note;
    };
    // The three access states stand for screen, camera and microphone in that order; each
    // permission row denies just the one its source needs.
    const Case cases[] = {
        {"screen permission in a preview", {"display-10", Kind::display, "10", "Screen"}, true,
            [](auto& rig) { rig.permissions.setStates({AccessState::denied, AccessState::granted, AccessState::granted}); },
            "Screen Recording permission is required."},
        {"camera permission", {"camera-cam-a", Kind::camera, "cam-a", "Alpha"}, false,
            [](auto& rig) { rig.permissions.setStates({AccessState::granted, AccessState::denied, AccessState::granted}); },
            "Camera permission is required."},
        {"microphone permission", {"microphone-mic-1", Kind::microphone, "mic-1", "Desk"}, true,
            [](auto& rig) { rig.permissions.setStates({AccessState::granted, AccessState::granted, AccessState::denied}); },
            "Microphone permission is required."},
        {"a hidden window", {"window-813", Kind::window, "813", "keys"}, false, [](auto&) {}, "Its app is hidden from capture"},
        {"a window that is gone", {"window-9", Kind::window, "9", "Old"}, false, [](auto&) {}, "Not connected"},
        {"a camera that is gone", {"camera-cam-z", Kind::camera, "cam-z", "Zed"}, false, [](auto&) {}, "Not connected"},
        {"a busy camera", {"camera-cam-a", Kind::camera, "cam-a", "Alpha"}, false,
            [](auto& rig) { rig.cameras.setOpenFailure("cam-a", CameraCaptureFailure::deviceBusy); }, "Cannot open this device."},
        {"a stream that will not start", {"display-10", Kind::display, "10", "Screen"}, false,
            [](auto& rig) { rig.screens.failNextStream(FakeScreenStream::Call::startCapture, "The display went to sleep."); },
            "The display went to sleep."},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        testing::ExtraFeedRig rig;
        item.arrange(rig);
        Delivered out;
        // The privacy is there for the hidden window row; the other rows carry it too and must
        // still fail with their own notes.
        ScreenPrivacy privacy{{"Secrets"}, true, {}};
        auto feed = feedOf(rig, out, item.pick, item.preview, 1280, 30, privacy);
        feed->start();
        // The report is already there when start returns, while the note and the stopped state are
        // checked after settling. Comparing the whole list also proves there was no second report.
        EXPECT_EQ(out.failures, std::vector<std::string>{item.note});
        rig.settle();
        EXPECT_EQ(feed->note(), item.note);
        EXPECT_TRUE(feed->isStopped());
    }
}

TEST(ExtraSourceFeed, ACameraFeedEndsWhenItsOwnDeviceGoesAway)
{
    testing::ExtraFeedRig rig;
    Delivered out;
    auto feed = feedOf(rig, out, {"camera-cam-a", Kind::camera, "cam-a", "Alpha"});
    feed->start();
    const auto camera = rig.cameras.lastFeed();
    camera->deliver(std::chrono::steady_clock::now());
    EXPECT_EQ(out.pictures.size(), 1U);
    EXPECT_TRUE(feed->image());

    rig.devices.unplug("cam-b");
    EXPECT_TRUE(out.failures.empty()) << "another camera leaving changes nothing";
    // The device list and the camera session both tell of the same loss, one after the other; the
    // feed must report it once.
    rig.devices.unplug("cam-a");
    camera->loseDevice(CameraCaptureFailure::deviceLost);
    EXPECT_EQ(out.failures, std::vector<std::string>{"disconnected"});
    rig.settle();
    EXPECT_EQ(feed->note(), "disconnected");
    EXPECT_FALSE(feed->image());
    EXPECT_TRUE(camera->isStopped());
    // The feed watches the device list while it runs; a watch left behind after its end would be
    // counted here.
    EXPECT_EQ(rig.devices.runningWatches(), 0);
}

TEST(ExtraSourceFeed, AMicrophoneFeedDeliversMonoFloatsAndNamesARuntimeFailure)
{
    testing::ExtraFeedRig rig;
    Delivered out;
    auto feed = feedOf(rig, out, {"microphone-mic-1", Kind::microphone, "mic-1", "Desk"});
    feed->start();
    ASSERT_EQ(rig.microphones.openedFormats().size(), 1U);
    EXPECT_EQ(rig.microphones.openedFormats()[0], (AudioCaptureFormat{48000, 1}));
    const auto microphone = rig.microphones.lastFeed();
    // The block is not a multiple of 10 ms at 48 kHz, yet its 882 samples must arrive as one
    // block, neither split nor padded.
    microphone->deliver(std::vector<float>(882, 0.25F), std::chrono::steady_clock::now());
    ASSERT_EQ(out.sounds.size(), 1U);
    EXPECT_EQ(out.sounds[0].first, 882U);
    EXPECT_FLOAT_EQ(feed->level(), 0.25F);
    // A failed stream is worded differently from a lost device, which the camera feed above calls
    // disconnected.
    microphone->loseDevice(AudioCaptureFailure::streamFailed);
    EXPECT_EQ(out.failures, std::vector<std::string>{"capture stopped"});
    rig.settle();
    EXPECT_EQ(feed->note(), "capture stopped");

    // A failure after the stop is not reported and leaves the note.
    Delivered late;
    auto stopped = feedOf(rig, late, {"microphone-mic-1", Kind::microphone, "mic-1", "Desk"});
    stopped->start();
    const auto second = rig.microphones.lastFeed();
    stopped->stop();
    second->loseDevice();
    EXPECT_TRUE(late.failures.empty());
    EXPECT_EQ(stopped->note(), "");
}

TEST(ExtraSourceFeed, AStopBeforeTheStartEndsItWithoutAReport)
{
    testing::ExtraFeedRig rig;
    Delivered out;
    auto feed = feedOf(rig, out, {"display-10", Kind::display, "10", "Screen"});
    // A stop is final: the start that follows must open no stream and report nothing.
    feed->stop();
    feed->start();
    EXPECT_TRUE(rig.screens.streams().empty());
    std::stop_source cancelled;
    // The token is already cancelled when start receives it, so the camera must not be opened even
    // for a moment.
    cancelled.request_stop();
    auto other = feedOf(rig, out, {"camera-cam-a", Kind::camera, "cam-a", "Alpha"});
    other->start(cancelled.get_token());
    EXPECT_TRUE(rig.cameras.openedIDs().empty());
    EXPECT_TRUE(out.failures.empty());
}

} // namespace
} // namespace ostrel
