// The screen feed over fake platform services: the streams it opens and re-aims, what it keeps
// out, the frames it lets reach the compositor and what it shows.
#include "TestHome.hpp"
#include "Capture/DisplayPreview.hpp"

#include "Capture/CaptureOverlay.hpp"
#include "Composite/LiveFrameSink.hpp"
#include "Platform/Displays/FakeMainDisplay.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Platform/ScreenCapture/FakeScreenCapture.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Support/FakeClock.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace ostrel {
namespace {

using Call = FakeScreenStream::Call;
using ::testing::Contains;

// The tests rely on these ids being distinct. The own window and the bubble belong to the same
// process, so a filter by process alone cannot tell them apart; the bubble becomes an overlay when
// a test reports it through noteOverlayWindows.
constexpr std::int32_t selfPID = 42;
constexpr std::uint32_t notesWindow = 7;
constexpr std::uint32_t ownWindow = 50;
constexpr std::uint32_t bubbleWindow = 51;

ShareableWindow windowOf(std::uint32_t id, std::int32_t processID, const std::string& app, ShareableRect frame)
{
    ShareableWindow window;
    window.windowID = id;
    window.title = app + " window";
    window.owningApplication = ShareableApplication {processID, app, "/usr/bin/" + app};
    window.frame = frame;
    return window;
}

// Builds the window list the fake platform reports. Leaving Notes out stands for its window having
// been closed, which also takes its application and its existing window id away.
ShareableSnapshot desktop(bool withNotes = true)
{
    ShareableSnapshot snapshot;
    // The fractional size shows how a window's pixels are derived: the separate recording target
    // further down expects 800 by 600 from 800.7 by 600.2.
    if (withNotes)
        snapshot.windows.push_back(windowOf(notesWindow, 100, "Notes", {100, 100, 800.7, 600.2}));
    snapshot.windows.push_back(windowOf(ownWindow, selfPID, "ostrel", {0, 0, 400, 300}));
    snapshot.windows.push_back(windowOf(bubbleWindow, selfPID, "ostrel", {1600, 800, 200, 200}));
    for (const ShareableWindow& window : snapshot.windows) {
        snapshot.applications.push_back(*window.owningApplication);
        snapshot.existingWindowIDs.push_back(window.windowID);
    }
    // The loop adds one application per window, and the program owns the last two windows.
    // Dropping the final entry leaves the program listed once, with or without Notes.
    snapshot.applications.erase(snapshot.applications.end() - 1);
    return snapshot;
}

std::vector<ShareableScreen> screens()
{
    // The second display starts where the first ends, at x 1920, and has another size, so a result
    // of 1280 by 720 can come from display 2 alone.
    return {{1, {0, 0, 1920, 1080}, "Main", "main"}, {2, {1920, 0, 1280, 720}, "Side", "side"}};
}

CaptureChoice choiceOf(CaptureChoice::Picture picture)
{
    CaptureChoice choice;
    choice.picture = picture;
    return choice;
}

PixelBufferRef frame(int width, int height)
{
    return PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, width, height), false);
}

// Interleaved stereo floats; only the first channel is heard.
AudioSampleBuffer floatBlock(const std::vector<float>& left)
{
    std::vector<float> frames;
    for (float sample : left) {
        frames.push_back(sample);
        // The second channel is a constant 0.9, louder than the 0.50 peaks expected below. If it
        // were measured as well, those peaks would read 0.90.
        frames.push_back(0.9F);
    }
    std::vector<std::uint8_t> bytes(frames.size() * 4);
    std::memcpy(bytes.data(), frames.data(), bytes.size());
    // One frame is two floats of 4 bytes, hence 8 bytes per frame, 2 channels and 32 bits per
    // sample. These numbers must match the way the bytes were packed above.
    return AudioSampleBuffer::interleaved(std::move(bytes), {48000, AudioStreamDescription::isFloatFlag, 8, 2, 32}, 0.0);
}

// A publication whose running state is fixed when it is made, so a test can present one that ended
// by itself. stop() counts its calls and leaves that state alone. The closing message is there
// even while it runs, which lets a test see whether the preview shows it too early.
class StoppedSink final : public LiveFrameSink {
public:
    explicit StoppedSink(bool running) : m_running(running) {}
    void start() override {}
    void stop() override { ++stops; }
    bool append(std::string_view, int, int) override { return true; }
    bool isRunning() const override { return m_running; }
    bool ready() const override { return true; }
    std::string label() const override { return "Live"; }
    std::string message() const override { return "The encoder ended."; }
    std::string failure() const override { return {}; }
    std::int64_t frames() const override { return 0; }
    int stops = 0;

private:
    bool m_running;
};

// The platform fakes and the preview over them.
struct Studio {
    FakeScreenCapture capture;
    FakeShareableContent content;
    // The id matches the first entry of screens(), so an automatic choice resolves to the 1920 by
    // 1080 display.
    FakeMainDisplay mainDisplay {1};
    FakePermissions permissions;
    FakeMainExecutor main;
    FakeMainTimer timer;
    FakeClock clock;
    std::vector<std::string> lines;
    // Drawing work waits here until deliver() runs it. A test can therefore change the choice,
    // stop the stream or release the preview between a frame being sent and being drawn.
    std::deque<std::function<void()>> drawQueue;
    std::shared_ptr<Compositor> compositor = std::make_shared<Compositor>();
    // Declared last so that it is destroyed first, while the fakes, the lines and the draw queue
    // it was given still exist.
    std::shared_ptr<DisplayPreview> preview;

    Studio()
    {
        permissions.setStates({AccessState::granted});
        content.setScreens(screens());
        content.setSnapshot(desktop());
        content.setSelfProcessID(selfPID);
        // The two callbacks hold a pointer to this Studio, so it has to stay where it was built; a
        // copy's preview would still write into the original's lines and queue.
        preview = std::make_shared<DisplayPreview>(compositor,
            DisplayPreview::Services {capture, content, mainDisplay, permissions, main, timer, clock,
                [this](const std::string& line) { lines.push_back(line); },
                [this](std::function<void()> drain) { drawQueue.push_back(std::move(drain)); }});
    }

    // Gives the newest stream, or null before one was opened. After a reopen this is the
    // successor, so a test that needs the earlier stream takes it beforehand or from
    // capture.streams().
    std::shared_ptr<FakeScreenStream> stream() const { return capture.latest(); }

    // Frames travel the draw queue, then their pictures the main thread.
    void deliver()
    {
        // Each job leaves the queue before it runs, so work that it queues in turn is picked up by
        // the same loop. The main thread is drained last because drawing is what posts the
        // pictures there.
        while (!drawQueue.empty()) {
            auto next = std::move(drawQueue.front());
            drawQueue.pop_front();
            next();
        }
        main.drain();
    }
};

// The test build keeps assertions on, in the core library as in the tests.
TEST(DisplayPreviewDeathTest, RefusesToRunWithoutACompositor)
{
    // The threadsafe style runs the death test in a freshly started process, so threads that
    // already exist in this one cannot disturb the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(DisplayPreview {nullptr}, "a preview needs its compositor");
}

TEST(DisplayPreview, StartsAnIdleStreamOfTheMainDisplay)
{
    Studio studio;
    studio.preview->start();

    ASSERT_TRUE(studio.stream());
    EXPECT_TRUE(studio.stream()->isRunning());
    EXPECT_EQ(studio.stream()->filter().displayID, 1u);
    const ScreenCaptureConfiguration configuration = studio.stream()->configuration();
    // The idle preview is 960 wide, and the 1920 by 1080 display keeps its shape at that width:
    // half of 1080 is 540. Twelve pictures a second give an interval of 83,333,333 ns after
    // whole-number division.
    EXPECT_EQ(configuration.width, 960);
    EXPECT_EQ(configuration.height, 540);
    EXPECT_EQ(configuration.minimumFrameInterval, std::chrono::nanoseconds(1'000'000'000 / 12));
    EXPECT_EQ(studio.preview->status(), "Opening the display.");
    EXPECT_THAT(studio.lines, Contains("OstrelMac preview: stream 960x540"));
    EXPECT_EQ(studio.compositor->captureSize(), (OutputFrame {960, 540}));
    // The pointer frame keeps the display's own 1920 by 1080, although the compositor's capture
    // size just above is 960 by 540.
    EXPECT_EQ(studio.compositor->captureFrame(), (ClickDisplay {1, 0, 0, 1920, 1080, 1920, 1080}));
    EXPECT_EQ(studio.preview->sourceWidth(), 1920);

    studio.preview->start();
    EXPECT_EQ(studio.capture.streams().size(), 1u) << "a second start while a stream exists changes nothing";
}

TEST(DisplayPreview, FramesOfAnEarlierChoiceNeverReachTheCompositor)
{
    Studio studio;
    studio.preview->use(choiceOf(CaptureChoice::Picture::display(1)));
    // The stream accepts this frame under the first choice, but it stays in the draw queue. The
    // choice then changes before the frame is drawn, which is the race under test.
    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));

    studio.preview->use(choiceOf(CaptureChoice::Picture::window(notesWindow)));
    studio.deliver();
    EXPECT_EQ(studio.compositor->displaySourceID(), std::nullopt) << "the display's frame was dropped";
    EXPECT_EQ(studio.capture.streams().size(), 1u) << "the running stream is re-aimed, not replaced";
    EXPECT_EQ(studio.stream()->filter(), ScreenContentFilter::window(notesWindow));

    ASSERT_TRUE(studio.stream()->emitFrame(frame(800, 600)));
    studio.deliver();
    // Source id and label follow the chosen picture: window 7 becomes "window-7" and "Window 7".
    // The frame count of 1 shows that the dropped display frame was not counted.
    EXPECT_EQ(studio.compositor->displaySourceID(), "window-7");
    EXPECT_EQ(studio.compositor->displayLabel(), "Window 7");
    EXPECT_EQ(studio.preview->frameCount(), 1);
    EXPECT_EQ(studio.preview->frameWidth(), 800);
    EXPECT_THAT(studio.lines, Contains("OstrelMac preview: first frame 800x600"));
}

TEST(DisplayPreview, AutomaticPictureIsDeliveredWithoutSourceID)
{
    Studio studio;
    studio.preview->start();
    studio.stream()->emitFrame(frame(960, 540));
    studio.deliver();
    EXPECT_EQ(studio.compositor->displaySourceID(), std::nullopt);
    EXPECT_EQ(studio.compositor->displayLabel(), "");
    // A missing source id is also what a preview without frames reports, so the count and the
    // image are what prove that the frame got through.
    EXPECT_EQ(studio.preview->frameCount(), 1);
    ASSERT_TRUE(studio.preview->image());
    EXPECT_EQ(studio.preview->image()->width, 960);
}

TEST(DisplayPreview, ShowsWhyNothingIsCaptured)
{
    struct Case {
        const char* label;
        CaptureChoice choice;
        bool withScreens;
        const char* status;
    };
    CaptureChoice hiddenNotes = choiceOf(CaptureChoice::Picture::window(notesWindow));
    // Hidden names are compared without outer spaces and without regard to case, so " notes "
    // keeps out the application "Notes".
    hiddenNotes.hiddenAppNames = {" notes "};
    const Case cases[] = {
        {"window gone", choiceOf(CaptureChoice::Picture::window(99)), true, "That window is gone."},
        {"app hidden", hiddenNotes, true, "That app is hidden from capture."},
        {"display unplugged", choiceOf(CaptureChoice::Picture::display(9)), true, "That display is unavailable."},
        {"no display", choiceOf(CaptureChoice::Picture::automatic()), false, "No display is available."},
    };
    // Each case gets its own Studio, so no stream, status or diagnostic line of an earlier case
    // can satisfy a later one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Studio studio;
        if (!c.withScreens)
            studio.content.setScreens({});
        studio.preview->use(c.choice);
        // The choice is checked before a stream is made: no stream exists even for a moment. The
        // compositor is put on hold, and the reason goes both to the status and to the diagnostic
        // lines.
        EXPECT_EQ(studio.capture.streams().size(), 0u);
        EXPECT_EQ(studio.preview->status(), c.status);
        EXPECT_TRUE(studio.compositor->captureHeld());
        EXPECT_THAT(studio.lines, Contains(std::string("OstrelMac preview: ") + c.status));
    }
}

TEST(DisplayPreview, WithoutScreenAccessOpensNothing)
{
    Studio studio;
    studio.permissions.setStates({AccessState::denied});
    studio.preview->use(choiceOf(CaptureChoice::Picture::display(2)));
    EXPECT_EQ(studio.capture.streams().size(), 0u);
    EXPECT_EQ(studio.preview->status(), DisplayPreview::permissionStatus);
    // The choice is remembered even though access was refused and nothing was opened for it.
    EXPECT_EQ(studio.preview->choice().picture, CaptureChoice::Picture::display(2));
}

TEST(DisplayPreview, HoldsAClosedWindowAndRestartsWhenItReturns)
{
    Studio studio;
    studio.preview->use(choiceOf(CaptureChoice::Picture::window(notesWindow)));
    studio.stream()->emitFrame(frame(800, 600));
    studio.deliver();
    ASSERT_TRUE(studio.preview->image());

    // Closing the window is noticed when the same choice is applied again, because that call looks
    // at the new snapshot. The preview then clears its picture, holds the compositor and stops the
    // stream, but keeps the stopped stream object.
    studio.content.setSnapshot(desktop(/*withNotes=*/false));
    studio.preview->use(choiceOf(CaptureChoice::Picture::window(notesWindow)));
    EXPECT_EQ(studio.preview->status(), "That window is gone.");
    EXPECT_FALSE(studio.preview->image());
    EXPECT_TRUE(studio.compositor->captureHeld());
    EXPECT_FALSE(studio.compositor->hasDisplayFrame());
    EXPECT_FALSE(studio.stream()->isRunning());
    EXPECT_TRUE(studio.preview->hasStream()) << "the stopped stream is kept";
    // A stopped stream refuses frames at its own end, so nothing new can reach the draw queue
    // while the picture is held.
    EXPECT_FALSE(studio.stream()->emitFrame(frame(800, 600)));

    studio.content.setSnapshot(desktop());
    studio.preview->use(choiceOf(CaptureChoice::Picture::window(notesWindow)));
    // The stopped stream is not started again. A second one is made, and the hold on the
    // compositor is lifted with it.
    ASSERT_EQ(studio.capture.streams().size(), 2u);
    EXPECT_TRUE(studio.stream()->isRunning());
    EXPECT_FALSE(studio.compositor->captureHeld());
    studio.stream()->emitFrame(frame(800, 600));
    studio.deliver();
    EXPECT_TRUE(studio.preview->image());
}

TEST(DisplayPreview, FailedStartIsShownAndTheNextUseRestarts)
{
    Studio studio;
    // The failure is armed on the capture service, since the stream it applies to does not exist
    // until start() makes it.
    studio.capture.failNextStream(Call::startCapture, "The X server could not be reached.");
    studio.preview->start();
    EXPECT_EQ(studio.preview->status(), "Display preview stopped. The X server could not be reached.");
    // Having a stream and capturing are separate questions: the stream that failed to start is
    // kept but does not run. The next use() sees that and replaces it, which brings the number of
    // streams made to two.
    EXPECT_TRUE(studio.preview->hasStream());
    EXPECT_FALSE(studio.preview->isCapturing());

    studio.preview->use(choiceOf(CaptureChoice::Picture::automatic()));
    ASSERT_EQ(studio.capture.streams().size(), 2u);
    EXPECT_TRUE(studio.stream()->isRunning());
}

TEST(DisplayPreview, FailedRefreshKeepsTheStreamAndTheOldSource)
{
    Studio studio;
    studio.preview->use(choiceOf(CaptureChoice::Picture::display(1)));
    // This time a running stream fails to take a new filter. The status reports the failure, yet
    // the stream goes on sending the first display.
    studio.stream()->failNext(Call::updateContentFilter, "The display is not available.");
    studio.preview->use(choiceOf(CaptureChoice::Picture::display(2)));
    EXPECT_EQ(studio.preview->status(), "Display preview stopped. The display is not available.");
    EXPECT_TRUE(studio.stream()->isRunning());

    // The frame still shows display 1. Had the source stayed bound to the new choice, it would be
    // labelled "display-2" or dropped as belonging to another picture.
    studio.stream()->emitFrame(frame(960, 540));
    studio.deliver();
    EXPECT_EQ(studio.compositor->displaySourceID(), "display-1") << "delivery is bound back to the old picture";
}

TEST(DisplayPreview, SettleRefreshAppliesChangesAndStopEndsIt)
{
    Studio studio;
    studio.preview->start();
    // A start schedules one later refresh, and 400 ms is enough for it to come due. The single
    // configuration update counted here is that refresh; opening the stream adds none.
    studio.timer.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(studio.stream()->calls(Call::updateConfiguration), 1) << "the settle refreshes once";

    // The second stream is stopped before its settle is due. The advance that follows must leave
    // it alone, so its update count stays at 0 and no stream comes back to life.
    studio.preview->stop();
    studio.preview->start();
    studio.preview->stop();
    studio.timer.advance(std::chrono::milliseconds(400));
    for (const auto& stream : studio.capture.streams()) {
        EXPECT_FALSE(stream->isRunning());
    }
    EXPECT_EQ(studio.capture.streams().back()->calls(Call::updateConfiguration), 0);
    EXPECT_FALSE(studio.preview->hasStream());

    studio.preview->start();
    EXPECT_EQ(studio.capture.streams().size(), 3u) << "a start after stop opens again";
    EXPECT_TRUE(studio.stream()->isRunning());
}

TEST(DisplayPreview, SettleOfAReplacedStreamLeavesItsSuccessorDelivering)
{
    Studio studio;
    studio.preview->start();
    // No timer time passes between the two starts, so whatever the first start scheduled and the
    // stop did not cancel comes due in the same advance as the second start's settle.
    studio.preview->stop();
    studio.preview->start();
    studio.timer.advance(std::chrono::milliseconds(400));
    ASSERT_TRUE(studio.stream()->isRunning());
    EXPECT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    EXPECT_EQ(studio.preview->frameCount(), 1) << "the stale settle did not close the gate";
}

TEST(DisplayPreview, CaptureDeliveryFollowsOutputSizeAndPace)
{
    Studio studio;
    // The pace is set before delivery is engaged. Sixty pictures a second give an interval of
    // 16,666,666 ns, against twelve a second for the idle preview.
    studio.compositor->setRecordPace({RecordRate::fps60, RecordQuality::standard});
    studio.preview->start();
    studio.preview->engageCaptureDelivery();
    // The compositor learns the new size inside the call, while the stream is reconfigured by work
    // posted to the main thread. Reading the stream's configuration therefore has to wait for the
    // drain.
    EXPECT_EQ(studio.compositor->captureSize(), (OutputFrame {1920, 1080})) << "known at once";
    studio.main.drain();
    ScreenCaptureConfiguration configuration = studio.stream()->configuration();
    EXPECT_EQ(configuration.width, 1920);
    EXPECT_EQ(configuration.minimumFrameInterval, std::chrono::nanoseconds(1'000'000'000 / 60));
    EXPECT_TRUE(configuration.repeatsStillFrames) << "the outputs take a picture a frame";
    EXPECT_EQ(studio.capture.streams().size(), 1u);

    (void)studio.compositor->claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264);
    // A recording needs its picture size to hold, so this release changes nothing and delivery
    // stays engaged. It has to be asked for again once the recording has stopped.
    studio.preview->releaseCaptureDelivery();
    studio.main.drain();
    EXPECT_EQ(studio.stream()->configuration().width, 1920) << "a release while recording is ignored";

    (void)studio.compositor->stopRecording();
    studio.preview->prepareOutputSize(OutputPick::p720);
    // With the recording over, the output size may change and is again known at once. The release
    // that follows takes effect and brings the stream back to 960 wide.
    EXPECT_EQ(studio.compositor->captureSize(), (OutputFrame {1280, 720}));
    studio.preview->releaseCaptureDelivery();
    studio.main.drain();
    EXPECT_EQ(studio.stream()->configuration().width, 960);
    EXPECT_FALSE(studio.stream()->configuration().repeatsStillFrames) << "the preview draws only what changed";
}

// A still screen sends no new picture to show a change of the studio's settings over: the last
// one is drawn again, once for the changes noted before the draw queue came to it.
TEST(DisplayPreview, AStudioChangeDrawsTheStillPictureAgainOnce)
{
    Studio studio;
    studio.preview->start();
    // With no picture yet there is nothing to draw again, so the change must pass without
    // producing an image or an error.
    studio.preview->noteStudioChanged();
    studio.deliver();
    EXPECT_FALSE(studio.preview->image()) << "nothing to draw before the first picture";

    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    ASSERT_EQ(studio.preview->frameCount(), 1);
    const auto status = studio.preview->status();
    studio.preview->noteStudioChanged();
    studio.preview->noteStudioChanged();
    // The queue was empty after the last delivery, so one entry for two notes shows that the
    // second joined the redraw already waiting.
    EXPECT_EQ(studio.drawQueue.size(), 1u);
    studio.deliver();
    // The frame count counts drawings, redraws included. The status does not follow it, since a
    // redraw says nothing about how fast the screen is sending.
    EXPECT_EQ(studio.preview->frameCount(), 2) << "drawn again";
    EXPECT_EQ(studio.preview->status(), status) << "a redraw is no frame of the screen";
    studio.preview->noteStudioChanged();
    studio.deliver();
    EXPECT_EQ(studio.preview->frameCount(), 3) << "and again for a later change";
}

// While no page shows the picture, the stream only follows the screen and nothing is drawn of what
// it sends; shown again, the newest of those pictures is drawn at once. Capture delivery asked for
// meanwhile runs at its full pace, unseen or not.
TEST(DisplayPreview, AnUnseenPictureSlowsTheStreamAndIsNotDrawnUntilShown)
{
    Studio studio;
    studio.preview->start();
    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    ASSERT_EQ(studio.preview->frameCount(), 1);

    studio.preview->setPictureShown(false);
    // The slower pace is applied on the main thread, so the configuration is read after the drain.
    studio.main.drain();
    EXPECT_EQ(studio.stream()->configuration().minimumFrameInterval,
        std::chrono::nanoseconds(DisplayPreview::unseenFrameInterval));
    EXPECT_EQ(studio.stream()->configuration().width, 960) << "the picture keeps its size";
    const PixelBufferRef unseen = frame(960, 540);
    ASSERT_TRUE(studio.stream()->emitFrame(unseen));
    // Two pictures arrive while unseen. Showing the page later takes the count from 1 to 2, not to
    // 3, so one of them is drawn and the older is passed over.
    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    EXPECT_EQ(studio.preview->frameCount(), 1) << "nothing is drawn";
    studio.preview->noteStudioChanged();
    studio.deliver();
    EXPECT_EQ(studio.preview->frameCount(), 1) << "not for a change of the studio either";

    studio.preview->engageCaptureDelivery();
    studio.main.drain();
    // No pace was set here, and delivery then runs at 30 pictures a second, an interval of
    // 33,333,333 ns. Releasing it goes back to the unseen interval and not to the idle twelve a
    // second, because the page is still hidden.
    EXPECT_EQ(studio.stream()->configuration().minimumFrameInterval, std::chrono::nanoseconds(1'000'000'000 / 30));
    studio.preview->releaseCaptureDelivery();
    studio.main.drain();
    EXPECT_EQ(studio.stream()->configuration().minimumFrameInterval,
        std::chrono::nanoseconds(DisplayPreview::unseenFrameInterval));

    studio.preview->setPictureShown(true);
    studio.main.drain();
    studio.deliver();
    EXPECT_EQ(studio.stream()->configuration().minimumFrameInterval, std::chrono::nanoseconds(1'000'000'000 / 12));
    EXPECT_EQ(studio.preview->frameCount(), 2) << "the newest picture is drawn as the page shows";
    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    EXPECT_EQ(studio.preview->frameCount(), 3);
}

TEST(DisplayPreview, RefreshLiveDeliveryEndsAPublicationThatStopped)
{
    struct Case {
        const char* label;
        // Three states are needed: no value means nothing is being published, true a publication
        // that runs, false one that has ended without being told to.
        std::optional<bool> running;
        DisplayPreview::LiveDelivery expected;
    };
    const Case cases[] = {
        {"none", std::nullopt, {"", false, false}},
        {"running", true, {"", true, true}},
        {"ended by itself", false, {"The encoder ended.", true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Studio studio;
        std::shared_ptr<StoppedSink> sink;
        if (c.running) {
            sink = std::make_shared<StoppedSink>(*c.running);
            (void)studio.compositor->startPublishing(sink);
        }
        EXPECT_EQ(studio.preview->refreshLiveDelivery(), c.expected);
        if (sink) {
            // The ended publication is stopped exactly once and the running one is left alone. The
            // test keeps its own reference to the sink, so the count can be read even after the
            // compositor has let go of it.
            EXPECT_EQ(sink->stops, *c.running ? 0 : 1);
        }
    }
}

TEST(DisplayPreview, CursorCannotChangeDuringARecording)
{
    Studio studio;
    studio.preview->start();
    (void)studio.compositor->claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264);
    // The refusal leaves the setting as it was and puts the reason in the cursor message. The same
    // call after the recording clears that message.
    studio.preview->setShowsCursor(false);
    EXPECT_EQ(studio.preview->cursorMessage(), "Stop the recording before changing the cursor.");
    EXPECT_TRUE(studio.preview->showsCursor());

    (void)studio.compositor->stopRecording();
    studio.preview->setShowsCursor(false);
    EXPECT_EQ(studio.preview->cursorMessage(), "");
    // The main thread is not drained in between, so the new cursor setting has reached the stream
    // by the time the call returns.
    EXPECT_FALSE(studio.stream()->configuration().showsCursor);
}

TEST(DisplayPreview, KeepsOutHiddenAppsTheProgramAndItsOverlays)
{
    struct Case {
        const char* label;
        std::vector<std::string> hidden;
        bool hidesSelf;
        // The bubble belongs to the program's own process, so the filter excludes the whole
        // process and then excepts the ordinary window, 50. When the program hides itself the
        // exception goes too. Process 100 is Notes, matched here from "NOTES".
        std::set<std::int32_t> processes;
        std::set<std::uint32_t> excepted;
    };
    const Case cases[] = {
        {"nothing hidden", {}, false, {selfPID}, {ownWindow}},
        {"hidden app", {"NOTES"}, false, {100, selfPID}, {ownWindow}},
        {"hiding itself", {}, true, {selfPID}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Studio studio;
        // The overlay is reported before the stream exists, so the very first filter already has
        // to keep it out.
        studio.preview->noteOverlayWindows({bubbleWindow}, CaptureOverlay::liveBubble);
        CaptureChoice choice = choiceOf(CaptureChoice::Picture::display(1));
        choice.hiddenAppNames = c.hidden;
        choice.hidesSelf = c.hidesSelf;
        studio.preview->use(choice);
        const ScreenContentFilter filter = studio.stream()->filter();
        EXPECT_EQ(filter.excludedProcessIDs, c.processes);
        EXPECT_EQ(filter.exceptedWindowIDs, c.excepted);
        EXPECT_TRUE(filter.excludes(bubbleWindow, selfPID));
    }

    // Without overlays, hidden names or hiding itself there is no reason to exclude the program's
    // process, and the filter stays empty.
    Studio plain;
    CaptureChoice visible = choiceOf(CaptureChoice::Picture::display(1));
    visible.hidesSelf = false;
    plain.preview->use(visible);
    EXPECT_FALSE(plain.stream()->filter().excludesAnything());
}

TEST(DisplayPreview, OverlayChangesRefreshNowAndOnceMoreAfterASettle)
{
    Studio studio;
    CaptureChoice choice = choiceOf(CaptureChoice::Picture::display(1));
    choice.hidesSelf = false;
    studio.preview->use(choice);
    studio.timer.advance(std::chrono::milliseconds(400)); // the start's own settle
    // Opening the stream and its settle may already have updated the filter, so the checks below
    // count from here.
    const int before = studio.stream()->calls(Call::updateContentFilter);

    // The same window is noted three times, once as a plain repeat and once as another kind of
    // overlay. All of it is gathered into one refresh on the main thread, and the settle adds one
    // more: before + 1, then before + 2.
    studio.preview->noteOverlayWindows({bubbleWindow}, CaptureOverlay::prompter);
    studio.preview->noteOverlayWindows({bubbleWindow}, CaptureOverlay::prompter);
    studio.preview->noteOverlayWindows({bubbleWindow}, CaptureOverlay::liveBubble);
    studio.main.drain();
    EXPECT_EQ(studio.stream()->calls(Call::updateContentFilter), before + 1);
    EXPECT_EQ(studio.stream()->filter().exceptedWindowIDs, std::set<std::uint32_t> {ownWindow});
    studio.timer.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(studio.stream()->calls(Call::updateContentFilter), before + 2);

    // A new ordinary window of the program would stay out until the filter is built again.
    studio.preview->noteOrdinaryWindowOpened();
    studio.main.drain();
    EXPECT_EQ(studio.stream()->calls(Call::updateContentFilter), before + 3);
    studio.timer.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(studio.stream()->calls(Call::updateContentFilter), before + 4);
}

TEST(DisplayPreview, SyncNoticesANewOwnWindowAndADisplayThatReturns)
{
    Studio studio;
    studio.preview->noteOverlayWindows({bubbleWindow}, CaptureOverlay::liveBubble);
    CaptureChoice choice = choiceOf(CaptureChoice::Picture::display(1));
    choice.hidesSelf = false;
    studio.preview->use(choice);
    std::vector<WindowOwner> windows = {{notesWindow, "Notes"}, {ownWindow, "ostrel"}, {bubbleWindow, "ostrel"}};
    const std::vector<RunningApp> apps = {{100, "Notes"}, {selfPID, "ostrel"}};
    const std::vector<std::uint32_t> ids = {1, 2};
    // The list matches what the filter was built from, so no sync is needed. The bubble is already
    // known as an overlay and does not count as a new ordinary window.
    EXPECT_FALSE(studio.preview->needsStreamSync(choice.picture, windows, {}, apps, ids));
    windows.push_back({60, "ostrel"});
    // Window 60 belongs to the program but is not among the excepted windows. The filter excludes
    // the program's process, so the window would be missing from the picture until the filter is
    // built again.
    EXPECT_TRUE(studio.preview->needsStreamSync(choice.picture, windows, {}, apps, ids));
    EXPECT_TRUE(studio.preview->needsStreamSync(choice.picture, {}, {"Notes"}, apps, ids)) << "hidden set changed";

    Studio held;
    // Display 9 is not connected, so the picture is held. While the listed ids are 1 and 2 a sync
    // would achieve nothing; once 9 appears among them it is worth asking.
    held.preview->use(choiceOf(CaptureChoice::Picture::display(9)));
    EXPECT_FALSE(held.preview->needsStreamSync(CaptureChoice::Picture::display(9), {}, {}, {}, ids));
    EXPECT_TRUE(held.preview->needsStreamSync(CaptureChoice::Picture::display(9), {}, {}, {}, std::vector<std::uint32_t> {9}));
}

TEST(DisplayPreview, APrivateWindowKeptOutOfTheDisplayAsksForNoSyncOnLaterLooks)
{
    Studio studio;
    // The private window has its own process, 300, and is added to all three lists of the snapshot
    // so that it looks like any other open application.
    ShareableSnapshot snapshot = desktop();
    snapshot.windows.push_back(windowOf(70, 300, "Passwords", {300, 300, 500, 400}));
    snapshot.applications.push_back(*snapshot.windows.back().owningApplication);
    snapshot.existingWindowIDs.push_back(70);
    studio.content.setSnapshot(snapshot);
    CaptureChoice choice = choiceOf(CaptureChoice::Picture::display(1));
    choice.hidesPrivateWindows = true;
    studio.preview->use(choice);
    const std::vector<WindowOwner> windows = {{notesWindow, "Notes"}, {ownWindow, "ostrel"}, {bubbleWindow, "ostrel"},
        {70, "Passwords"}};
    const std::vector<RunningApp> apps = {{100, "Notes"}, {selfPID, "ostrel"}, {300, "Passwords"}};
    const std::vector<std::uint32_t> ids = {1, 2};
    // The private window is kept out by a setting and not by a hidden name. That difference must
    // not count as a change, or each later look at the window list would ask for another refresh.
    EXPECT_FALSE(studio.preview->needsStreamSync(choice.picture, windows, {}, apps, ids)) << "nothing changed";
    EXPECT_TRUE(studio.preview->needsStreamSync(choice.picture, windows, {"Notes"}, apps, ids)) << "hidden set changed";
}

TEST(DisplayPreview, SystemAudioLineShowsThePeakEveryTwelfthBuffer)
{
    Studio studio;
    CaptureChoice choice = choiceOf(CaptureChoice::Picture::display(1));
    choice.systemAudio = true;
    studio.preview->use(choice);
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · waiting");
    EXPECT_TRUE(studio.stream()->configuration().capturesAudio);

    // The peak is taken from absolute values, so -0.5 gives 0.50 although the largest positive
    // sample is 0.25.
    studio.stream()->emitAudio(floatBlock({0.25F, -0.5F}));
    studio.main.drain();
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · peak 0.50");
    for (int buffer = 2; buffer <= 11; ++buffer)
        studio.stream()->emitAudio(floatBlock({1.5F}));
    studio.main.drain();
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · peak 0.50") << "only buffers 1, 12, 24, ...";
    // This is buffer 12, so the line is written again. It shows 1.00 and not this buffer's 0.10:
    // the loud buffers 2 to 11 are carried into it, and their 1.5 is capped at 1.
    studio.stream()->emitAudio(floatBlock({0.1F}));
    studio.main.drain();
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · peak 1.00");

    // Applying the same choice again must not put the line back to waiting, since sound is still
    // arriving. Turning system audio off does replace it.
    studio.preview->use(choice);
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · peak 1.00") << "a peak line stays";
    choice.systemAudio = false;
    studio.preview->use(choice);
    EXPECT_EQ(studio.preview->audioStatus(), "System audio is excluded.");
}

TEST(DisplayPreview, LostSystemAudioIsReportedAndOpenedAgainByTheNextApply)
{
    Studio studio;
    CaptureChoice choice = choiceOf(CaptureChoice::Picture::display(1));
    choice.systemAudio = true;
    studio.preview->use(choice);
    studio.stream()->emitAudio(floatBlock({0.5F}));
    studio.main.drain();
    ASSERT_EQ(studio.preview->audioStatus(), "System audio · peak 0.50");

    // Losing the sound does not end the stream. The reason goes to the diagnostic lines, while the
    // status returns to waiting and the picture continues.
    studio.stream()->emitAudioLoss("The sound device went away.");
    studio.main.drain();
    EXPECT_THAT(studio.lines, Contains("OstrelMac preview: system audio stopped. The sound device went away."));
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · waiting");
    EXPECT_TRUE(studio.stream()->isRunning()) << "the picture goes on";

    // The choice applied next is identical to the current one. The extra configuration update
    // shows that it is still sent to the stream after a loss; skipping it as unchanged would leave
    // the sound off.
    const int updates = studio.stream()->calls(FakeScreenStream::Call::updateConfiguration);
    studio.preview->use(choice);
    EXPECT_EQ(studio.stream()->calls(FakeScreenStream::Call::updateConfiguration), updates + 1);
    EXPECT_TRUE(studio.stream()->configuration().capturesAudio);
}

TEST(DisplayPreview, PlatformStopIsShownUnlessThePictureIsHeld)
{
    Studio studio;
    studio.preview->start();
    // The frame is left in the draw queue on purpose: the drain below runs the main thread alone,
    // so the stop is handled before this picture is drawn.
    studio.stream()->emitFrame(frame(960, 540));
    studio.stream()->emitStop("The display is not available.");
    studio.main.drain();
    EXPECT_EQ(studio.preview->status(), "Display preview stopped. The display is not available.");
    // A picture the stream had sent before it stopped, drawn only now, leaves the words in place.
    studio.deliver();
    EXPECT_EQ(studio.preview->status(), "Display preview stopped. The display is not available.");
    // A stream opened again shows its pictures again.
    studio.preview->stop();
    studio.preview->start();
    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the size and rate after it open.
    EXPECT_EQ(studio.preview->status().rfind("Display preview \u00B7 ", 0), 0u) << studio.preview->status();

    Studio held;
    held.preview->use(choiceOf(CaptureChoice::Picture::window(notesWindow)));
    held.content.setSnapshot(desktop(false));
    held.preview->use(choiceOf(CaptureChoice::Picture::window(notesWindow)));
    // The stream was already stopped when its window disappeared. A stop reported late by the
    // platform must not replace the more exact words of the held picture.
    held.capture.streams().front()->emitStop("The window is gone.");
    held.main.drain();
    EXPECT_EQ(held.preview->status(), "That window is gone.");
}

// A lost stream leaves no frozen picture, and stays lost through the refreshes of settings and
// delivery (a record press among them); picking the same entry again opens a new one.
TEST(DisplayPreview, ALostStreamStaysLostUntilItsEntryIsPickedAgain)
{
    Studio studio;
    studio.preview->start();
    // Lets the start's own settle run first, so that the stream count and state below are affected
    // by the calls of this test alone.
    studio.timer.advance(std::chrono::seconds(1));
    studio.stream()->emitFrame(frame(960, 540));
    studio.deliver();
    ASSERT_TRUE(studio.preview->image());
    studio.stream()->emitStop("The display is not available.");
    studio.main.drain();
    EXPECT_FALSE(studio.preview->image()) << "the last picture goes";
    EXPECT_EQ(studio.preview->streamStopped(), std::optional<std::string>("The display is not available."));

    const std::size_t made = studio.capture.streams().size();
    // Engaging delivery refreshes the stream's settings, and a lost stream must not be reopened by
    // that. The unchanged stream count and the remaining reason show that the loss stays visible.
    studio.preview->engageCaptureDelivery();
    studio.main.drain();
    EXPECT_EQ(studio.capture.streams().size(), made);
    EXPECT_TRUE(studio.preview->streamStopped().has_value()) << "a delivery refresh does not hide the loss";

    // The choice is the same as before, so it is the act of applying it that clears the loss and
    // opens a new stream.
    studio.preview->use(studio.preview->choice());
    ASSERT_EQ(studio.capture.streams().size(), made + 1) << "the same entry picked again opens a new stream";
    EXPECT_TRUE(studio.stream()->isRunning());
    EXPECT_FALSE(studio.preview->streamStopped().has_value());
    ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    EXPECT_TRUE(studio.preview->image());
}

TEST(DisplayPreview, FrameRateLineFallsToZeroAndSparesFailures)
{
    Studio studio;
    // Presents thirty pictures 1/30 s apart, from 100.0 to about 100.97 s, without a stream. The
    // times are passed in, so no clock is involved.
    for (int index = 0; index < 30; ++index)
        studio.preview->notePresented(1920, 1080, 100.0 + index / 30.0);
    EXPECT_EQ(studio.preview->status(), "Display preview · 1920×1080 · 30 fps");
    // At 102.0 the newest picture is just over a second old, so the rate reads 0 while the size
    // stays in the line.
    studio.preview->refreshPresentedRate(102.0);
    EXPECT_EQ(studio.preview->status(), "Display preview · 1920×1080 · 0 fps");

    studio.permissions.setStates({AccessState::denied});
    studio.preview->start();
    // The rate refresh may rewrite a line that shows a rate, but not one that explains a failure,
    // or the missing permission would be hidden again.
    studio.preview->refreshPresentedRate(103.0);
    EXPECT_EQ(studio.preview->status(), DisplayPreview::permissionStatus);
}

TEST(DisplayPreview, AStalledStreamLetsTheRateFallAndDroppedFramesNeverCount)
{
    Studio studio;
    studio.preview->start();
    for (int index = 0; index < 10; ++index) {
        ASSERT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
        studio.deliver();
        // The clock moves 100 ms after each picture, so ten pictures are drawn at 0.0 to 0.9 s and
        // the rate reads 10.
        studio.clock.advance(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(studio.preview->status(), "Display preview · 960×540 · 10 fps");

    studio.stream()->setStalled(true);
    EXPECT_FALSE(studio.stream()->emitFrame(frame(960, 540)));
    studio.clock.advance(std::chrono::seconds(1));
    // The time has to come from the same steady clock the preview was given. It now stands 2 s
    // after the first picture and 1.1 s after the last, so no recent picture is left to count.
    studio.preview->refreshPresentedRate(
        std::chrono::duration<double>(studio.clock.steadyNow().time_since_epoch()).count());
    EXPECT_EQ(studio.preview->status(), "Display preview · 960×540 · 0 fps");

    studio.stream()->setStalled(false);
    // The next two frames are refused and the third is taken, so the count goes from 10 to 11.
    studio.stream()->dropFrames(2);
    EXPECT_FALSE(studio.stream()->emitFrame(frame(960, 540)));
    EXPECT_FALSE(studio.stream()->emitFrame(frame(960, 540)));
    EXPECT_TRUE(studio.stream()->emitFrame(frame(960, 540)));
    studio.deliver();
    EXPECT_EQ(studio.preview->frameCount(), 11);
}

TEST(DisplayPreview, LateCallbacksOfAReleasedPreviewDoNothing)
{
    Studio studio;
    studio.preview->start();
    // The stream is held separately, because the preview is about to go and the late callbacks
    // have to come from a stream that still exists.
    const auto stream = studio.stream();
    std::weak_ptr<DisplayPreview> weak = studio.preview;
    studio.preview.reset();
    // Nothing the preview handed out, whether to the stream, the timer or a queue, may keep it
    // alive. If something did, the late calls below would reach a living preview and prove
    // nothing.
    EXPECT_TRUE(weak.expired());
    // Each late path is tried in turn: a frame, a platform stop, the draw and main queues, and the
    // settle timer.
    stream->emitFrame(frame(960, 540));
    stream->emitStop("late");
    studio.deliver();
    studio.timer.advance(std::chrono::seconds(1));
    EXPECT_FALSE(stream->isRunning()) << "releasing the preview stops its stream";
}

TEST(DisplayPreview, IsoTargetsFollowTheSameKeepOut)
{
    DisplayPreview::Content content {screens(), desktop(), selfPID};
    const ScreenPrivacy privacy {{"Notes"}, true, {bubbleWindow}};
    struct Case {
        const char* label;
        ProjectSourceKind kind;
        std::string id;
        std::optional<IsoTargetError> error;
    };
    const Case misses[] = {
        {"letters", ProjectSourceKind::window, "abc", IsoTargetError::missing},
        {"empty", ProjectSourceKind::window, "", IsoTargetError::missing},
        {"too large", ProjectSourceKind::window, "4294967296", IsoTargetError::missing},
        {"unlisted window", ProjectSourceKind::window, "8", IsoTargetError::missing},
        {"hidden app", ProjectSourceKind::window, "+7", IsoTargetError::hidden},
        {"unlisted display", ProjectSourceKind::display, "9", IsoTargetError::missing},
    };
    // An id must be a whole number that fits 32 bits: 4294967296 is one past the largest. A
    // leading plus is accepted, so "+7" finds the Notes window and is then refused as hidden,
    // which is reported apart from missing.
    for (const Case& c : misses) {
        SCOPED_TRACE(c.label);
        const auto target = DisplayPreview::isoTarget(c.kind, c.id, privacy, content, 1);
        ASSERT_TRUE(std::holds_alternative<IsoTargetError>(target));
        EXPECT_EQ(std::get<IsoTargetError>(target), *c.error);
    }

    // With no privacy settings the same "+7" is allowed. The listed 800.7 by 600.2 becomes 800 by
    // 600, so the fractions are dropped.
    const auto window = DisplayPreview::isoTarget(ProjectSourceKind::window, "+7", {}, content, 1);
    ASSERT_TRUE(std::holds_alternative<IsoTarget>(window));
    EXPECT_EQ(std::get<IsoTarget>(window), (IsoTarget {ScreenContentFilter::window(7), 800, 600}))
        << "a window is recorded at its own pixels: X11 has no backing scale";

    const auto display = DisplayPreview::isoTarget(ProjectSourceKind::display, "2", privacy, content, 1);
    ASSERT_TRUE(std::holds_alternative<IsoTarget>(display));
    const IsoTarget& target = std::get<IsoTarget>(display);
    EXPECT_EQ(target.width, 1280);
    EXPECT_EQ(target.filter.displayID, 2u);
    // Notes is excluded by its hidden name and the program by its own process, as in the preview's
    // filter for a display.
    EXPECT_EQ(target.filter.excludedProcessIDs, (std::set<std::int32_t> {100, selfPID}));

    // Sound needs no id of its own but still takes a display for its filter. Display 77 is not
    // listed, so the first one is used; with an empty list there is nothing to fall back on and
    // the target is an error.
    const auto sound = DisplayPreview::isoTarget(ProjectSourceKind::systemAudio, "", privacy, content, 77);
    ASSERT_TRUE(std::holds_alternative<IsoTarget>(sound));
    EXPECT_EQ(std::get<IsoTarget>(sound).filter.displayID, 1u) << "the first display stands in for the main one";
    content.displays.clear();
    EXPECT_TRUE(std::holds_alternative<IsoTargetError>(
        DisplayPreview::isoTarget(ProjectSourceKind::systemAudio, "", privacy, content, 1)));
}

// The shell refreshes the pointer's frame when the window list changes: clicks of a window capture
// are placed by where the window now stands and on which display.
TEST(DisplayPreview, PointerFrameFollowsTheChosenWindowAndTheConfiguredPixels)
{
    Studio studio;
    // Window 7 starts at x 2000, which lies on the second display, covering 1920 to 3839. Window 8
    // has no width and so cannot give a frame to place clicks in.
    const std::vector<ListedWindow> windows = {{7, "Notes", "Notes", 800, 600, 2000, 100}, {8, "Flat", "Flat", 0, 600, 0, 0}};
    const std::vector<ListedDisplay> displays = {{1, 0, 0, 1920, 1080, "A", "a"}, {2, 1920, 0, 1920, 1080, "B", "b"}};
    const std::optional<ClickDisplay> before = studio.compositor->captureFrame();
    // None of the three pictures names a listed window with a usable size, so the frame the
    // compositor already had must stay as it was.
    for (const auto& [label, picture] : {std::pair {"a display", CaptureChoice::Picture::display(2)},
             std::pair {"a window not listed", CaptureChoice::Picture::window(9)},
             std::pair {"a window without width", CaptureChoice::Picture::window(8)}}) {
        SCOPED_TRACE(label);
        studio.preview->refreshPointerFrame(picture, windows, displays);
        EXPECT_EQ(studio.compositor->captureFrame(), before) << "nothing to follow";
    }

    EXPECT_EQ(studio.preview->configuredCapturePixels(windows[0], displays), (OutputFrame {800, 600}))
        << "no delivery configured: the window's own pixels";
    studio.preview->refreshPointerFrame(CaptureChoice::Picture::window(7), windows, displays);
    // The frame holds the display's id, the window's place and size, and then the delivered
    // pixels. With no capture size set, those pixels equal the window's own 800 by 600.
    EXPECT_EQ(studio.compositor->captureFrame(), (ClickDisplay {2, 2000, 100, 800, 600, 800, 600}));

    // A configured capture size takes precedence over the window's own pixels. The window still
    // measures 800 by 600 on screen while 1600 by 1200 are delivered, two pixels for one on each
    // axis.
    studio.compositor->setCaptureSize(1600, 1200);
    EXPECT_EQ(studio.preview->configuredCapturePixels(windows[0], displays), (OutputFrame {1600, 1200}));
    studio.preview->refreshPointerFrame(CaptureChoice::Picture::window(7), windows, {});
    EXPECT_EQ(studio.compositor->captureFrame(), (ClickDisplay {0, 2000, 100, 800, 600, 1600, 1200}))
        << "the delivered pixels, and no display when none holds the window";
}

} // namespace
} // namespace ostrel
