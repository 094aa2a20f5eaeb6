/*
 * Drives CameraMicFeed through fake cameras, microphones, permissions and clock, and checks the
 * sink and identity types it is used with. A call to use() only queues work: consent and opening
 * advance when the rig is stepped or settled, and a delivered frame or block reaches the
 * compositor, preview and status once the main executor is drained. Each use() replaces the
 * session before it, so many tests check that late results of an earlier session change nothing.
 * Separate tests cover devices that are refused, missing, busy or lost, and the last one ties the
 * feed's microphone to a live ProgramWatch.
 */
#include "Capture/CameraMicFeed.hpp"

#include "Capture/CameraMicIdentity.hpp"
#include "Capture/CameraMicSink.hpp"

#include "Live/ProgramWatch.hpp"

#include "CaptureFeedRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::CaptureFeedRig;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// A studio machine with one camera and one microphone, both the system defaults.
void plugInDefaults(CaptureFeedRig& rig, const std::string& cameraName = "HD Webcam",
    const std::string& microphoneName = "USB Mic")
{
    // The Desk Cam and the Headset are never the defaults; tests reach them by naming their ids,
    // which shows that a choice overrides the default.
    rig.cameras.setCameras({{"usb-HD_Webcam-video-index0", cameraName}, {"usb-Desk_Cam-video-index0", "Desk Cam"}});
    rig.devices.setDefault(CaptureMedia::video, "usb-HD_Webcam-video-index0");
    rig.microphones.setSources({{"alsa_input.usb-mic", microphoneName}, {"alsa_input.headset", "Headset"}},
        "alsa_input.usb-mic");
}

std::shared_ptr<CameraMicFeed> makeFeed(CaptureFeedRig& rig)
{
    // The feed is held by a shared pointer, and a test that resets its only one can check what
    // queued work does after the feed is gone.
    return std::make_shared<CameraMicFeed>(rig.services());
}

TEST(CameraMicFeed, UseWithoutIdsRunsTheDefaultDevicesUnderTheIdDefault)
{
    CaptureFeedRig rig;
    plugInDefaults(rig);
    const auto feed = makeFeed(rig);
    // These two sentences stand from construction on, before any use(), and a stop during a start
    // returns to them.
    EXPECT_EQ(feed->cameraStatus(), "Opening the camera.");
    EXPECT_EQ(feed->microphoneStatus(), "Opening the microphone.");
    bool done = false;
    feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview, [&done] { done = true; });
    rig.settle();

    EXPECT_TRUE(done);
    EXPECT_TRUE(feed->isRunning());
    // The default camera is resolved to its own id before it is opened, although the compositor
    // later sees it under "default".
    EXPECT_EQ(rig.cameras.openedIDs(), std::vector<std::string> {"usb-HD_Webcam-video-index0"});
    EXPECT_EQ(rig.microphones.openedSources(), (std::vector<AudioCaptureSource> {{AudioCaptureKind::microphone, ""}}));
    EXPECT_EQ(rig.microphones.openedFormats(), (std::vector<AudioCaptureFormat> {{48000, 1}}));
    EXPECT_EQ(feed->cameraStatus(), "Camera · HD Webcam");
    EXPECT_EQ(feed->cameraName(), "HD Webcam");
    EXPECT_EQ(feed->microphoneStatus(), "Microphone · USB Mic");
    EXPECT_EQ(feed->microphoneName(), "USB Mic");

    // Delivery only posts the frame to the main executor; without the drain the counts below would
    // still be zero.
    ASSERT_TRUE(rig.cameras.lastFeed()->deliver(rig.clock.steadyNow()));
    rig.main.drain();
    EXPECT_EQ(rig.compositor->cameraDeviceID(), "default");
    EXPECT_EQ(rig.preview->frameCount(), 1);
    EXPECT_EQ(feed->cameraFrames(), 1);
    // One frame spans no time, so the rate reads 0 until later frames give an interval to measure.
    EXPECT_EQ(feed->cameraStatus(), "Camera · HD Webcam · 0 fps");
    EXPECT_THAT(rig.lines, Contains("OstrelMac camera: first frame"));

    ASSERT_TRUE(rig.microphones.lastFeed()->deliver({0.25F, -0.4F, 0.1F}, rig.clock.steadyNow()));
    rig.main.drain();
    // The level is the largest magnitude in the block, not the largest value: of 0.25, -0.4 and
    // 0.1 it is 0.4, from the negative sample.
    EXPECT_EQ(rig.compositor->microphoneLevel(), (Compositor::MicrophoneLevel {1, 0.4F}));
    EXPECT_EQ(feed->microphoneStatus(), "Microphone · USB Mic · peak 0.40");
}

TEST(CameraMicFeed, ARefusedDeviceShowsThePermissionTextAndTheOtherStillOpens)
{
    const struct {
        const char* label;
        bool cameraDenied;
        bool microphoneDenied;
        // The feed counts as running as soon as one of the two devices is open, so only the case
        // with both refused expects false.
        bool running;
        std::string cameraStatus;
        std::string microphoneStatus;
        std::vector<std::string> lines;
    } cases[] = {
        {"camera refused", true, false, true, CameraMicFeed::cameraPermissionStatus, "Microphone · USB Mic",
            {std::string("OstrelMac camera: ") + CameraMicFeed::cameraPermissionStatus}},
        {"microphone refused", false, true, true, "Camera · HD Webcam", CameraMicFeed::microphonePermissionStatus,
            {std::string("OstrelMac microphone: ") + CameraMicFeed::microphonePermissionStatus}},
        {"both refused", true, true, false, CameraMicFeed::cameraPermissionStatus,
            CameraMicFeed::microphonePermissionStatus,
            {std::string("OstrelMac camera: ") + CameraMicFeed::cameraPermissionStatus,
                std::string("OstrelMac microphone: ") + CameraMicFeed::microphonePermissionStatus}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureFeedRig rig;
        plugInDefaults(rig);
        // Access is taken away before the feed exists, so no part of the start can have seen it
        // granted.
        rig.deny(c.cameraDenied, c.microphoneDenied);
        const auto feed = makeFeed(rig);
        feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
        rig.settle();
        EXPECT_EQ(feed->isRunning(), c.running);
        EXPECT_FALSE(feed->isStarting());
        EXPECT_EQ(feed->cameraStatus(), c.cameraStatus);
        EXPECT_EQ(feed->microphoneStatus(), c.microphoneStatus);
        // The whole list is compared: a refusal writes one line with its status text, camera
        // before microphone, and a device that merely opened writes none before its first frame.
        EXPECT_EQ(rig.lines, c.lines);
        // A refused device must not even be tried, so its list of opens stays empty while the
        // other one's does not.
        EXPECT_EQ(rig.cameras.openedIDs().empty(), c.cameraDenied);
        EXPECT_EQ(rig.microphones.openedSources().empty(), c.microphoneDenied);
    }
}

TEST(CameraMicFeed, NamesMissingUnavailableAndRefusedDevices)
{
    const struct {
        const char* label;
        std::optional<std::string> cameraID;
        std::optional<std::string> microphoneID;
        bool plugged;
        // A failure to open is shown by its kind: access denied gives the permission text, while a
        // busy camera or a sound server out of reach reads the same as having no device.
        std::optional<CameraCaptureFailure> cameraFailure;
        std::optional<AudioCaptureFailure> microphoneFailure;
        std::string cameraStatus;
        std::string microphoneStatus;
    } cases[] = {
        {"chosen devices unplugged, no fallback", "usb-Gone-video-index0", "alsa_input.gone", true, std::nullopt,
            std::nullopt, "That camera is unplugged.", "That microphone is unplugged."},
        {"no devices at all", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, "No camera is available.",
            "No microphone is available."},
        {"devices busy or the server gone", std::nullopt, std::nullopt, true, CameraCaptureFailure::deviceBusy,
            AudioCaptureFailure::serverUnavailable, "No camera is available.", "No microphone is available."},
        {"devices that refuse this user", std::nullopt, std::nullopt, true, CameraCaptureFailure::accessDenied,
            AudioCaptureFailure::accessDenied, CameraMicFeed::cameraPermissionStatus,
            CameraMicFeed::microphonePermissionStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureFeedRig rig;
        if (c.plugged)
            plugInDefaults(rig);
        // The failure is tied to the default camera's id, which is the one a use() without ids
        // opens.
        if (c.cameraFailure)
            rig.cameras.setOpenFailure("usb-HD_Webcam-video-index0", c.cameraFailure);
        rig.microphones.setOpenFailure(c.microphoneFailure);
        const auto feed = makeFeed(rig);
        feed->use(c.cameraID, c.microphoneID, rig.compositor, rig.preview);
        rig.settle();
        EXPECT_FALSE(feed->isRunning());
        EXPECT_EQ(feed->cameraStatus(), c.cameraStatus);
        EXPECT_EQ(feed->microphoneStatus(), c.microphoneStatus);
        // The two names differ when nothing is open: the camera falls back to a generic label,
        // while the microphone has no value, which other code can read as having no microphone.
        EXPECT_EQ(feed->cameraName(), "Camera");
        EXPECT_EQ(feed->microphoneName(), std::nullopt);
    }
}

// A microphone whose source goes away while it runs has no name any more, as one found missing at
// the start: the chosen one reads as unplugged, the system's default as none available; one whose
// sound server went away says so, and that the studio waits for it. The Mic card shows that
// sentence in place of the name. A loss reported by the session of an earlier start changes nothing
// of the running one. Once the chosen microphone (for the default, any) comes back, the feed opens
// it again and reads its name.
TEST(CameraMicFeed, AMicrophoneThatGoesAwayWhileItRunsLosesItsNameUntilItComesBack)
{
    const struct {
        const char* label;
        bool chosen;
        AudioCaptureFailure failure;
        std::string status;
    } cases[] = {
        {"the chosen microphone unplugged", true, AudioCaptureFailure::sourceLost, "That microphone is unplugged."},
        {"the system's default unplugged", false, AudioCaptureFailure::sourceLost, "No microphone is available."},
        {"the chosen microphone's sound server gone", true, AudioCaptureFailure::serverLost,
            CameraMicFeed::soundServerLostStatus},
        {"the system default's sound server gone", false, AudioCaptureFailure::serverLost,
            CameraMicFeed::soundServerLostStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureFeedRig rig;
        plugInDefaults(rig);
        const auto feed = makeFeed(rig);
        // With no id the feed follows the system's default, which decides both the sentence shown
        // after a loss and which returning device counts.
        const std::optional<std::string> microphone = c.chosen ? std::optional<std::string>("alsa_input.usb-mic") : std::nullopt;
        feed->use(std::nullopt, microphone, rig.compositor, rig.preview);
        rig.settle();
        const auto earlier = rig.microphones.lastFeed();
        // The second use() with the same choice opens a fresh session, leaving the first one's
        // feed as a stale object that can still report.
        feed->use(std::nullopt, microphone, rig.compositor, rig.preview);
        rig.settle();
        // If both starts shared one session, the stale loss below would be a real one and the
        // check would prove nothing.
        ASSERT_NE(rig.microphones.lastFeed(), earlier);
        // The report comes from a session already replaced, so the feed has to tell sessions apart
        // and keep the running one's name.
        earlier->loseDevice(c.failure);
        rig.settle();
        EXPECT_EQ(feed->microphoneName(), "USB Mic") << "the earlier start's loss";

        rig.microphones.lastFeed()->loseDevice(c.failure);
        rig.settle();
        EXPECT_EQ(feed->microphoneName(), std::nullopt);
        EXPECT_EQ(feed->microphoneStatus(), c.status);
        // The loss is also kept apart from the status line and reads the same sentence until the
        // device is back.
        EXPECT_EQ(feed->microphoneLoss(), c.status);

        // The count is taken after the loss, so that whatever is opened from here on is due to a
        // device being plugged in.
        const std::size_t opens = rig.microphones.openedSources().size();
        // Only a chosen microphone can be told from a wrong one; for the default, Other Mic would
        // be a valid return and would be opened.
        if (c.chosen) {
            rig.devices.plugInMicrophone({"alsa_input.other", "Other Mic"});
            rig.settle();
            EXPECT_EQ(rig.microphones.openedSources().size(), opens) << "another microphone is not the chosen one";
        }
        rig.devices.plugInMicrophone({"alsa_input.usb-mic", "USB Mic"});
        rig.settle();
        // Exactly one more open is expected, so a return that triggered two sessions would fail
        // here.
        EXPECT_EQ(rig.microphones.openedSources().size(), opens + 1);
        EXPECT_EQ(feed->microphoneName(), "USB Mic");
        EXPECT_EQ(feed->microphoneStatus(), "Microphone · USB Mic");
        EXPECT_EQ(feed->microphoneLoss(), std::nullopt);
    }
}

// A sound server that restarts on the next connection is back before the feed first asks for its
// microphones: what it lists then has come back, and the feed opens the chosen one again at once.
// An unplugged microphone still listed is not taken for one that came back.
TEST(CameraMicFeed, AMicrophoneItsSoundServerListsAgainAtOnceIsOpenedAgainAtOnce)
{
    for (const AudioCaptureFailure failure : {AudioCaptureFailure::serverLost, AudioCaptureFailure::sourceLost}) {
        const bool server = failure == AudioCaptureFailure::serverLost;
        SCOPED_TRACE(server ? "the server went away" : "the device went away");
        CaptureFeedRig rig;
        plugInDefaults(rig);
        // The device list already holds the microphone when the loss is reported. In the test
        // above the list is filled only afterwards by plugging in, so there the feed has to wait.
        rig.devices.setDevices(CaptureMedia::audio, {{"alsa_input.usb-mic", "USB Mic"}});
        const auto feed = makeFeed(rig);
        feed->use(std::nullopt, "alsa_input.usb-mic", rig.compositor, rig.preview);
        rig.settle();
        const std::size_t opens = rig.microphones.openedSources().size();
        rig.microphones.lastFeed()->loseDevice(failure);
        rig.settle();
        // After a server loss, being listed is proof of a return, so the count rises by one. After
        // a lost source the listing may just be out of date, so nothing is opened until a device
        // is plugged in.
        EXPECT_EQ(rig.microphones.openedSources().size(), server ? opens + 1 : opens);
        EXPECT_EQ(feed->microphoneName(), server ? std::optional<std::string>("USB Mic") : std::nullopt);
    }
}

TEST(CameraMicFeed, AStopDuringConsentOrOpeningLeavesNoSessionAndNoStatus)
{
    // The number of steps sets how far the start gets: 0 and 1 stop it before a camera is opened,
    // 2 stops it once the camera has been asked for.
    for (const int stepsBeforeStop : {0, 1, 2}) {
        SCOPED_TRACE(stepsBeforeStop == 2 ? "while opening" : "while asking");
        CaptureFeedRig rig;
        plugInDefaults(rig);
        const auto feed = makeFeed(rig);
        feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
        for (int step = 0; step < stepsBeforeStop; ++step)
            rig.step();
        // Work queued by the start is still pending here; settling afterwards runs it, and it must
        // notice that the start is no longer wanted.
        feed->stop();
        rig.settle();
        EXPECT_FALSE(feed->isRunning());
        EXPECT_FALSE(feed->isStarting());
        EXPECT_EQ(feed->cameraStatus(), "Opening the camera.");
        EXPECT_EQ(feed->microphoneStatus(), "Opening the microphone.");
        // No feed exists when the stop came before the opening, so the pointer is checked before
        // it is used.
        if (const auto camera = rig.cameras.lastFeed()) {
            EXPECT_FALSE(camera->isStarted()) << "a session opened after the stop ran";
        }
        // The opened list keeps ids of sessions that were stopped later, so the stop at step 2
        // still shows one entry though nothing runs.
        EXPECT_EQ(rig.cameras.openedIDs().size(), stepsBeforeStop == 2 ? 1U : 0U);
    }
}

TEST(CameraMicFeed, QuickSuccessiveUsesEndRunningTheLastDevices)
{
    CaptureFeedRig rig;
    plugInDefaults(rig);
    const auto feed = makeFeed(rig);
    int done = 0;
    feed->use("usb-HD_Webcam-video-index0", "alsa_input.usb-mic", rig.compositor, rig.preview, [&done] { ++done; });
    // One step leaves the first start short of opening its camera, so the next use() replaces it
    // while it is still on its way.
    rig.step();
    feed->use("usb-Desk_Cam-video-index0", "alsa_input.usb-mic", rig.compositor, rig.preview, [&done] { ++done; });
    feed->use("usb-Desk_Cam-video-index0", " alsa_input.headset\n", rig.compositor, rig.preview, [&done] { ++done; });
    rig.settle();

    // A start that was replaced still calls its completion, so a caller waiting for it is not left
    // hanging.
    EXPECT_EQ(done, 3);
    // Of the three starts only the last gets as far as a camera: the HD Webcam of the first never
    // appears, and the Desk Cam appears once although two starts named it.
    EXPECT_EQ(rig.cameras.openedIDs(), std::vector<std::string> {"usb-Desk_Cam-video-index0"});
    EXPECT_EQ(feed->cameraStatus(), "Camera · Desk Cam");
    // The raw id reaches the sound server; the compositor hears the trimmed one.
    EXPECT_EQ(rig.microphones.openedSources().back().name, " alsa_input.headset\n");
}

TEST(CameraMicFeed, FramesOfARetiredSinkAndAGoneFeedAreDropped)
{
    CaptureFeedRig rig;
    plugInDefaults(rig);
    auto feed = makeFeed(rig);
    feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
    rig.settle();
    const auto camera = rig.cameras.lastFeed();
    const auto microphone = rig.microphones.lastFeed();

    // Stopped, but the session's own stop still waits in the background.
    feed->stop();
    // The fake session is still running and accepts the frame, but the sink was retired by the
    // stop. Nothing is posted to the main executor, which the pending count of 0 shows.
    EXPECT_TRUE(camera->deliver(rig.clock.steadyNow()));
    EXPECT_TRUE(microphone->deliver({0.5F}, rig.clock.steadyNow()));
    EXPECT_EQ(rig.main.pending(), 0U);
    EXPECT_EQ(rig.compositor->cameraDeviceID(), std::nullopt);
    rig.settle();
    EXPECT_TRUE(camera->isStopped());

    // A feed destroyed with a frame on its way is not touched by it.
    feed->start(rig.compositor, rig.preview);
    rig.settle();
    ASSERT_TRUE(rig.cameras.lastFeed()->deliver(rig.clock.steadyNow()));
    // The frame is already posted when the last reference to the feed goes, so the queued task
    // must find the feed gone and leave the preview alone.
    feed.reset();
    rig.main.drain();
    rig.background.runAll();
    // Destroying the feed also ends its session, but through the background queue, so this holds
    // only after that queue has run.
    EXPECT_TRUE(rig.cameras.lastFeed()->isStopped());
    EXPECT_EQ(rig.preview->frameCount(), 0);
}

TEST(CameraMicFeed, TheRateLineFollowsFramesAndFallsToZeroWhenTheyStop)
{
    CaptureFeedRig rig;
    // The camera's name is two spaces, to see what the status shows for a device without a
    // readable name.
    plugInDefaults(rig, "  ");
    const auto feed = makeFeed(rig);
    feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
    rig.settle();
    // Eleven frames land at 0, 50 and so on up to 500 ms. That makes 10 intervals in 0.5 s, so 20
    // frames per second; the clock then stands at 550 ms.
    for (int frame = 0; frame < 11; ++frame) {
        rig.cameras.lastFeed()->deliver(rig.clock.steadyNow());
        rig.main.drain();
        rig.clock.advance(50ms);
    }
    // A blank device name is labelled "Camera" in the rate line.
    EXPECT_EQ(feed->cameraFramesPerSecond(), 20);
    EXPECT_EQ(feed->cameraStatus(), "Camera · Camera · 20 fps");

    // The refresh takes its time as an argument, so the test can look ahead without moving the
    // clock. This one is 0.55 s after the last frame, which is still recent enough to keep the
    // rate.
    feed->refreshCameraRate(feed->nowSeconds() + 0.5);
    EXPECT_EQ(feed->cameraFramesPerSecond(), 20);
    // Now 1.05 s have passed since the last frame, so the stream counts as stopped and the rate
    // falls to zero.
    feed->refreshCameraRate(feed->nowSeconds() + 1.0);
    EXPECT_EQ(feed->cameraFramesPerSecond(), 0);
    EXPECT_EQ(feed->cameraStatus(), "Camera · Camera · 0 fps");

    // A permission text is never rewritten by the refresh.
    CaptureFeedRig refused;
    refused.deny(true, false);
    const auto other = makeFeed(refused);
    other->use(std::nullopt, std::nullopt, refused.compositor, refused.preview);
    refused.settle();
    // The refresh may run whatever state the camera is in, so it must leave a line alone that is
    // not a rate line.
    other->refreshCameraRate(other->nowSeconds());
    EXPECT_EQ(other->cameraStatus(), CameraMicFeed::cameraPermissionStatus);
}

TEST(CameraMicFeed, ThePeakLineIsRebuiltOnTheFirstAndEveryTwelfthBuffer)
{
    CaptureFeedRig rig;
    plugInDefaults(rig);
    const auto feed = makeFeed(rig);
    feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
    rig.settle();
    std::vector<std::string> seen;
    // Block n peaks at n tenths, so the text tells which block built it. Block 1 gives 0.10 and
    // block 12 gives 1.2, shown as 1.00; if blocks 2 to 9 rebuilt the line, values such as 0.20
    // would show up in the list.
    for (int block = 1; block <= 13; ++block) {
        rig.microphones.lastFeed()->deliver({0.1F * static_cast<float>(block)}, rig.clock.steadyNow());
        rig.main.drain();
        // Only changes of the line are recorded, so repeats between two rebuilds add nothing to
        // the list.
        if (seen.empty() || seen.back() != feed->microphoneStatus())
            seen.push_back(feed->microphoneStatus());
    }
    // The peak is shown at most as 1.00.
    EXPECT_THAT(seen, ElementsAre("Microphone · USB Mic · peak 0.10", "Microphone · USB Mic · peak 1.00"));
    // Only the text is rebuilt rarely; the compositor still receives every one of the 13 buffers.
    EXPECT_EQ(rig.compositor->microphoneLevel().buffers, 13);
}

TEST(CameraMicSink, DeliversOnlyWhileAcceptingAndKeepsTheFirstChannel)
{
    CameraMicSink sink;
    std::vector<std::vector<float>> heard;
    std::vector<double> rates;
    // No camera handler is set, since this test only feeds microphone blocks.
    sink.setHandlers({}, [&](const std::vector<float>& samples, double rate, std::optional<double>) {
        heard.push_back(samples);
        rates.push_back(rate);
    });
    // Two interleaved channels in five samples make the frames (0.1, 0.9), (0.2, 0.8) and a last
    // one with 0.3 alone, so the first channel is 0.1, 0.2, 0.3.
    const AudioBlock stereo {{0.1F, 0.9F, 0.2F, 0.8F, 0.3F}, 2, 44100, {}};
    sink.captureMicrophone(stereo);
    EXPECT_TRUE(heard.empty()) << "a sink accepts only once its session starts";

    ASSERT_TRUE(sink.beginAccepting());
    sink.captureMicrophone(stereo);
    // An empty block with no channels and no rate must not divide by zero or be swallowed: the
    // handler gets an empty list, and the rate falls back to 48000.
    sink.captureMicrophone({{}, 0, 0, {}});
    // A last frame cut short still gives its first sample.
    EXPECT_EQ(heard, (std::vector<std::vector<float>> {{0.1F, 0.2F, 0.3F}, {}}));
    EXPECT_EQ(rates, (std::vector<double> {44100, 48000}));

    // Retiring is final, unlike the state before the start: blocks are dropped again, and
    // accepting cannot be switched back on.
    sink.retire();
    sink.captureMicrophone(stereo);
    EXPECT_EQ(heard.size(), 2U);
    EXPECT_FALSE(sink.beginAccepting()) << "a retired sink never accepts again";
}

TEST(CameraMicIdentity, TrimsIdsAndLabelsAndGivesNothingUntilBound)
{
    // The microphone id is blank, which counts as no choice and becomes "default", just like an id
    // that was not given.
    CameraMicIdentity identity(std::optional<std::string>(" usb-Cam \n"), std::optional<std::string>("  "));
    // The ids are known already, but the labels come only with bind(), so there is no half-filled
    // identity to read.
    EXPECT_EQ(identity.current(), std::nullopt);
    identity.bind("\tFaceTime ", "");
    // The camera label loses its tab and space, and the empty microphone label is replaced by the
    // general word.
    EXPECT_EQ(identity.current(), (CameraMicIdentity::Current {"usb-Cam", "FaceTime", "default", "Microphone"}));
    EXPECT_EQ(CameraMicIdentity::deviceID(std::nullopt), "default");
}

TEST(CameraMicFeed, ALiveProgramWatchFollowsTheMicrophoneTheFeedGainsAndLoses)
{
    // Live with no microphone: the watch says so.
    CaptureFeedRig rig;
    // This rig starts without any device plugged in, so the first use() ends with no microphone.
    const auto feed = makeFeed(rig);
    feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
    rig.settle();
    ASSERT_EQ(feed->microphoneName(), std::nullopt);
    auto watch = std::make_shared<ProgramWatch>();
    watch->start(false);
    // The watch is attached once and never told again; the later changes of its alert have to come
    // through the choice made from the feed.
    watch->followMicrophone(microphoneChoice(feed), rig.main);
    EXPECT_TRUE(watch->health().noMicrophone);

    // A microphone is plugged in and picked up while live: the alert goes.
    plugInDefaults(rig);
    // Plugging in alone does not start anything in this test; the second use() looks for the
    // devices anew and finds the default.
    feed->use(std::nullopt, std::nullopt, rig.compositor, rig.preview);
    rig.settle();
    ASSERT_EQ(feed->microphoneName(), "USB Mic");
    // The health is read with no call to the watch in between, which shows that the feed's change
    // reached it.
    EXPECT_FALSE(watch->health().noMicrophone);

    // And it comes back when the feed loses its microphone again (one chosen that is unplugged).
    feed->use(std::nullopt, std::string("alsa_input.gone"), rig.compositor, rig.preview);
    rig.settle();
    ASSERT_EQ(feed->microphoneName(), std::nullopt);
    EXPECT_TRUE(watch->health().noMicrophone);
    watch->stop();
}

} // namespace
} // namespace ostrel
