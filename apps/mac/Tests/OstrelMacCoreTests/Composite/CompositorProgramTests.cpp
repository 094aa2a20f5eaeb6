// The compositor's program picture as the outputs and the preview receive it: what is composed
// from which frames, when frames are delivered, the bubble state and its look changes, the person
// masks and the attached outputs.
#include "Composite/Compositor.hpp"

#include "Composite/PersonCutout.hpp"
#include "Live/FakeLiveFrameSink.hpp"
#include "Platform/Media/FakeAssetWriter.hpp"
#include "Platform/PersonSegmentation/FakePersonSegmenter.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "PixelFixtures.hpp"
#include "SegmenterScope.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace ostrel {
namespace {

using testing::TestHome;

// A uniform grey picture, so a single byte of the result tells which input was drawn there.
PixelBufferRef picture(int width, int height, std::uint8_t value)
{
    return testing::greyPicture(width, height, value);
}

using testing::personInTheMiddle;
using testing::SegmenterScope;

// Walks one compositor through camera only, camera switched off, and screen with camera, checking
// the canvas size that each state gives.
TEST(CompositorProgram, ComposesWhatIsPresent)
{
    Compositor compositor(TestHome::path(), nullptr);
    const auto camera = compositor.presentCamera(*picture(640, 480, 120), "cam", "Cam");
    ASSERT_TRUE(camera);
    EXPECT_EQ(compositor.canvasSize(), (OutputFrame {640, 480})) << "the camera alone, at its own size";
    EXPECT_EQ(camera->image->bgra[0], 120);

    // Filling a wide frame from a 640 by 480 camera keeps the width and cuts the height to 640 * 9
    // / 16 = 360.
    compositor.setFrame({FrameFit::fill, FillCrop::center, FillAspect::wide});
    compositor.setCameraEnabled(false);
    const auto disabled = compositor.presentCamera(*picture(640, 480, 120), "cam", "Cam");
    ASSERT_TRUE(disabled);
    EXPECT_EQ(compositor.canvasSize(), (OutputFrame {640, 360})) << "black at the framed size";
    EXPECT_EQ(disabled->image->bgra[0], 0);

    // The default frame is restored first, so that the canvas below takes the screen picture's own
    // size.
    compositor.setFrame({});
    compositor.setCameraEnabled(true);
    ASSERT_TRUE(compositor.presentPreview(*picture(1920, 1080, 40), "display-1", "Display 1"));
    EXPECT_EQ(compositor.canvasSize(), (OutputFrame {1920, 1080}));
    // No camera frame is presented after the screen picture: the bubble comes from the camera
    // frames given earlier.
    ASSERT_TRUE(compositor.placedBubble());
    EXPECT_EQ(compositor.presentedCount(Compositor::Output::goLive), 0);
}

// Preview pictures are drawn into memory the views let go of: one a view still holds keeps its
// pixels while newer frames come, and a picture of another size gets its own size.
TEST(CompositorProgram, DrawsAPreviewOnlyOverAPictureNoViewHolds)
{
    Compositor compositor(TestHome::path(), nullptr);
    auto first = compositor.presentPreview(*picture(1920, 1080, 10), "display-1", "Display 1");
    ASSERT_TRUE(first);
    // A plain address that holds no reference, so it can identify the memory later without keeping
    // the picture in use.
    const Compositor::PreviewImage* const firstMemory = first->image.get();
    const auto second = compositor.presentPreview(*picture(1920, 1080, 20), "display-1", "Display 1");
    ASSERT_TRUE(second);
    EXPECT_NE(second->image.get(), firstMemory);
    EXPECT_EQ(first->image->bgra[0], 10) << "the held picture is not drawn over";
    EXPECT_EQ(second->image->bgra[0], 20);

    // Drops the test's only reference to the first picture while the second stays held, so the
    // first one's memory is the one free to be drawn over.
    first.reset();
    const auto third = compositor.presentPreview(*picture(1920, 1080, 30), "display-1", "Display 1");
    ASSERT_TRUE(third);
    EXPECT_EQ(third->image.get(), firstMemory) << "the picture let go is drawn over";
    EXPECT_EQ(third->image->bgra[0], 30);
    // The 1920 by 1080 screen is previewed at 960 by 540, four bytes a pixel.
    EXPECT_EQ(third->image->bgra.size(), 960U * 540 * 4);
    EXPECT_EQ(second->image->bgra[0], 20);

    const auto smaller = compositor.presentPreview(*picture(640, 360, 40), "display-1", "Display 1");
    ASSERT_TRUE(smaller);
    EXPECT_EQ(std::pair(smaller->image->width, smaller->image->height), (std::pair {640, 360}));
    EXPECT_EQ(smaller->image->bgra.size(), 640U * 360 * 4) << "a picture at its own size, nothing left of a larger one";
    EXPECT_EQ(smaller->image->bgra[0], 40);
}

// Follows the sizes that reach a live sink as the capture size, the hold and the sink's
// willingness change. The preview must return a picture in every one of these states, also when
// nothing is delivered.
TEST(CompositorProgram, DeliversOnlyReadyUnheldFramesAtTheOutputSize)
{
    Compositor compositor(TestHome::path(), nullptr);
    auto live = std::make_shared<FakeLiveFrameSink>();
    ASSERT_EQ(compositor.startPublishing(live), "");
    struct Step {
        const char* label;
        int width;
        int height;
        std::vector<std::pair<int, int>> delivered;
    };
    // From here on, screen pictures are compared with this size. 1280 by 720 counts as stale,
    // while 1921 by 1079 is one pixel off on each side and passes.
    compositor.setCaptureSize(1920, 1080);
    const Step stale {"a stale size is previewed only", 1280, 720, {}};
    const Step near {"within two pixels", 1921, 1079, {{1920, 1078}}};
    for (const Step& step : {stale, near}) {
        SCOPED_TRACE(step.label);
        ASSERT_TRUE(compositor.presentPreview(*picture(step.width, step.height, 9), std::nullopt, ""));
    }
    EXPECT_EQ(compositor.skippedStaleCaptures(), 1);
    // The single delivery comes from the second step, with both sides brought down to even
    // numbers: 1921 to 1920 and 1079 to 1078.
    EXPECT_EQ(live->sizes(), near.delivered);

    // Zero by zero lifts the size check, so the pictures below may have different sizes without
    // being skipped as stale.
    compositor.setCaptureSize(0, 0);
    const auto large = compositor.presentPreview(*picture(3840, 2160, 9), std::nullopt, "");
    ASSERT_TRUE(large);
    // The preview has its own limit, separate from the output: the same 3840 by 2160 picture is
    // shown at 960 by 540 and delivered at 1920 by 1080.
    EXPECT_EQ(std::pair(large->width, large->height), (std::pair {960, 540}));
    EXPECT_EQ(live->sizes().back(), (std::pair {1920, 1080})) << "fitted to the long edge";
    ASSERT_TRUE(compositor.presentPreview(*picture(1280, 720, 9), std::nullopt, ""));
    EXPECT_EQ(live->sizes().back(), (std::pair {1280, 720})) << "never enlarged";

    // Holding the capture drops the last screen frame as well as stopping delivery, so the camera
    // picture fills the preview at its own value of 77.
    compositor.setCaptureHeld(true);
    const auto held = compositor.presentCamera(*picture(320, 240, 77), "cam", "Cam");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->image->bgra[0], 77) << "previewed without the dropped screen frame";
    EXPECT_EQ(live->sizes().size(), 3U) << "nothing delivered while held";
    // The three deliveries so far are 1920 by 1078, 1920 by 1080 and 1280 by 720.
    EXPECT_EQ(compositor.presentedCount(Compositor::Output::goLive), 3);
    EXPECT_EQ(compositor.presentedOutputs().size(), 3U);

    // The sink starts refusing before the hold is lifted, so the next draw does reach it but must
    // not raise the count.
    live->refuseFrames(true);
    compositor.setCaptureHeld(false);
    ASSERT_TRUE(compositor.presentCamera(*picture(320, 240, 77), "cam", "Cam"));
    EXPECT_EQ(compositor.presentedCount(Compositor::Output::goLive), 3) << "a refused frame is not noted";
}

// A starved machine brings screen pictures to the compositor late: each keeps the time it was
// taken, a camera draw over an unchanged screen adds no frame, and only a display that stopped
// coming lets a camera draw take the camera's own time.
TEST(CompositorProgram, RecordsEachPictureAtWhenItWasTakenHoweverLateItComes)
{
    // The writers and the clock value are declared ahead of the compositor and so outlive it,
    // which matters because the clock option refers to the local value. The value is atomic so
    // that it can be read from another thread while the test sets it.
    FakeAssetWriter writers;
    std::atomic<double> now {100.0};
    CompositorRecorder::Options options;
    options.clock = [&now] { return now.load(); };
    options.writers = writers.factory();
    options.allowsHardware = false;
    Compositor compositor(TestHome::path(), nullptr, std::move(options));
    const auto movie = TestHome::path() / "take.mp4";
    ASSERT_TRUE(compositor.claimEmptyRecording(movie, RecordCodec::h264));
    // Stamps the buffer with its capture time on the steady clock, converting from seconds as a
    // double. The draw time is set separately through the fake clock.
    const auto taken = [](double seconds, PixelBufferRef buffer) {
        buffer->setCapturedAt(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds))));
        return buffer;
    };
    // Each row gives the arrival on the fake clock, the capture time stamped on the buffer,
    // whether it is a screen or a camera picture, and whether it should add a recorded frame.
    const struct {
        double arrives;
        double taken;
        bool screen;
        bool recorded;
    } draws[] = {
        {100.0, 99.7, true, true}, // 300 ms late: the picture clock starts when it was taken
        {100.01, 100.0, false, false}, // the camera over the same screen picture
        {100.03, 99.75, true, true}, // late too, 50 ms after the first
        {100.04, 99.74, true, false}, // taken before the last frame: dropped, not shifted
        {100.4, 100.38, false, true}, // the display stopped coming: the camera's time
    };
    std::int64_t recorded = 0;
    for (const auto& draw : draws) {
        SCOPED_TRACE(draw.arrives);
        // The clock moves before the draw, so the compositor sees the picture arrive at this
        // moment.
        now = draw.arrives;
        const PixelBufferRef frame = taken(draw.taken, draw.screen ? picture(64, 36, 40) : picture(32, 24, 90));
        ASSERT_TRUE(draw.screen ? compositor.presentPreview(*frame, "display-1", "Display 1")
                                : compositor.presentCamera(*frame, "cam", "Cam"));
        recorded += draw.recorded ? 1 : 0;
        // Checked after every draw, so a frame that was wrongly added or dropped is reported at
        // its own row.
        EXPECT_EQ(compositor.presentedCount(Compositor::Output::record), recorded);
    }
    ASSERT_EQ(compositor.stopRecording(), movie);
    const FakeAssetWriterRecord record = *writers.record(movie);
    ASSERT_GE(record.samples.size(), 3U);
    EXPECT_EQ(record.samples[0].presentation, MediaTime::zero());
    // The times are counted from the first picture: 99.75 - 99.7 = 0.05 s, which is 30 / 600.
    // Arrival times would have given 0.03 s.
    EXPECT_EQ(record.samples[1].presentation, (MediaTime {30, 600})) << "when it was taken, not 30 ms later";
    // The camera's picture belongs at 100.38 - 99.7 = 0.68 s, which is 408 / 600. It is searched
    // for because its position among the samples is not fixed here.
    EXPECT_TRUE(std::any_of(record.samples.begin(), record.samples.end(),
        [](const auto& sample) { return sample.presentation == MediaTime {408, 600}; }))
        << "the camera's picture, when it was taken";
    // Presentation times must rise strictly; two samples at the same time would fail as well.
    for (std::size_t index = 1; index < record.samples.size(); ++index)
        EXPECT_LT(record.samples[index - 1].presentation, record.samples[index].presentation);
    // The stop came at 100.4 s: the last picture holds the slots up to it, 0.7 s into the movie.
    EXPECT_EQ(record.samples.back().presentation, (MediaTime {21, 30}));
}

TEST(CompositorProgram, ClampsBubbleSettingsAndPlacesTheBubble)
{
    Compositor compositor(TestHome::path(), nullptr);
    // Each coordinate is limited to the range from -1 to 2, so the bubble may lie partly or wholly
    // outside the canvas.
    compositor.setBubblePoint(5, -3);
    EXPECT_EQ(std::pair(compositor.cameraBubble().x, compositor.cameraBubble().y), (std::pair {2.0, -1.0}));
    // A value that is not a number cannot be clamped, so x falls back to 1 instead of keeping the
    // earlier 2.
    compositor.setBubblePoint(std::nan(""), 0.5);
    EXPECT_EQ(compositor.cameraBubble().x, 1);
    compositor.setBubblePoints(120, 2, 1920);
    // A negative size in points clears the one set just before, rather than being clamped or
    // ignored.
    compositor.setBubblePoints(-10, 5, 100);
    EXPECT_EQ(compositor.bubblePointSize(), 0);
    // A valid point size is set again so that the next call has something to forget.
    compositor.setBubblePoints(120, 2, 1920);
    // The relative size is capped at 0.6, and setting it takes over from the size in points.
    compositor.setBubbleSize(0.9, false);
    EXPECT_EQ(compositor.cameraBubble().size, 0.6);
    EXPECT_EQ(compositor.bubblePointSize(), 0) << "the point size is forgotten";

    // Earlier steps left the bubble elsewhere and at its largest, so position, size and shape are
    // all set before the placement is checked.
    compositor.setBubblePoint(1, 1);
    compositor.setBubbleSize(0.28, false);
    compositor.setBubbleShape(BubbleShape::circle);
    ASSERT_TRUE(compositor.presentCamera(*picture(1280, 720, 200), "cam", "Cam"));
    ASSERT_TRUE(compositor.presentPreview(*picture(1920, 1080, 10), std::nullopt, ""));
    // A circle gets a square slot even from a 16:9 camera. The right edge is 1376 + 536 = 1912 and
    // the bottom edge 536 + 536 = 1072, which leaves 8 pixels to both canvas edges.
    EXPECT_EQ(compositor.placedBubble(), (LayoutSlot {1376, 536, 536, 536}));
}

TEST(CompositorProgram, LookChangesRestartTheMaskOnlyWhenSegmentationChanges)
{
    // The fake segmenter is available but has no mask to give, so no person can turn up during the
    // test.
    const SegmenterScope scope(std::make_shared<FakePersonSegmenter>(std::nullopt));
    Compositor compositor(TestHome::path(), nullptr);
    compositor.setBubbleShape(BubbleShape::widescreen);
    EXPECT_EQ(compositor.cutoutMask(), CutoutMask::plane());
    compositor.setBubbleShape(BubbleShape::cutout);
    EXPECT_TRUE(compositor.cutoutLook().cutout);
    EXPECT_EQ(compositor.cutoutMask(), CutoutMask::absent()) << "nothing shows until a person is found";

    // Starts from the current look and changes one field, so the outline colour is the only
    // difference the compositor sees.
    CutoutLook recoloured = compositor.cutoutLook();
    recoloured.outlineColor = "#00FF00";
    compositor.setCutout(recoloured);
    EXPECT_EQ(compositor.cutoutMask(), CutoutMask::absent()) << "a colour alone keeps the mask";

    // Leaving the cutout shape clears the flag in the look too and goes straight back to the whole
    // plane.
    compositor.setBubbleShape(BubbleShape::widescreen);
    EXPECT_FALSE(compositor.cutoutLook().cutout);
    EXPECT_EQ(compositor.cutoutMask(), CutoutMask::plane());
}

TEST(CompositorProgram, WithoutAModelTheCameraStaysWholeAndTheControlsSayWhy)
{
    const auto missing = std::make_shared<FakePersonSegmenter>(std::nullopt, /*available=*/false);
    const SegmenterScope scope(missing);
    Compositor compositor(TestHome::path(), nullptr);
    EXPECT_EQ(compositor.segmentationProblem(), "");
    compositor.setBubbleShape(BubbleShape::cutout);
    // The cutout was chosen, yet the mask stays the whole plane. An absent mask here would hide
    // the camera for good, since no person will ever be found.
    EXPECT_EQ(compositor.cutoutMask(), CutoutMask::plane());
    EXPECT_EQ(compositor.segmentationProblem(),
        "Person cutout is not available: its segmentation model is not installed. The camera is shown whole.");
    ASSERT_TRUE(compositor.presentCamera(*picture(64, 64, 150), "cam", "Cam"));
    // Waits for outstanding segmentation work, so that an empty call list means nothing was
    // submitted and not merely that it had not run yet.
    PersonCutout::drain();
    EXPECT_TRUE(missing->calls().empty()) << "nothing is submitted";
}

TEST(CompositorProgram, StoresMasksOfTheCurrentEpochOnly)
{
    const auto segmenter = personInTheMiddle();
    const SegmenterScope scope(segmenter);
    Compositor compositor(TestHome::path(), nullptr);
    compositor.setBubbleShape(BubbleShape::cutout);
    ASSERT_TRUE(compositor.presentCamera(*picture(64, 64, 150), "cam", "Cam"));
    // The mask is made apart from the draw that submits the frame, so it is there to check, and to
    // use in the next draw, only after this wait.
    PersonCutout::drain();
    EXPECT_EQ(compositor.cutoutMask().kind, CutoutMask::Kind::person);
    const auto shown = compositor.presentCamera(*picture(64, 64, 150), "cam", "Cam");
    ASSERT_TRUE(shown);
    // The second draw submits its frame too. Draining here leaves two finished calls, which the
    // wait for a third call below builds on.
    PersonCutout::drain();
    // The byte offset of pixel (32, 32) in a picture 64 pixels wide, the centre of the frame.
    EXPECT_EQ(shown->image->bgra[(32 * 64 + 32) * 4], 150) << "the person in the middle shows";
    EXPECT_EQ(shown->image->bgra[0], 0) << "the background around is cut away";

    // Keeps the segmenter from answering, so that its result is still outstanding when the shape
    // changes.
    segmenter->hold(true);
    ASSERT_TRUE(compositor.presentCamera(*picture(64, 64, 150), "cam", "Cam"));
    // The request must have reached the segmenter before the shape changes; otherwise no mask of
    // the old look would be on its way.
    ASSERT_TRUE(testing::until([&] { return segmenter->calls().size() == 3; }, std::chrono::seconds(5)));
    compositor.setBubbleShape(BubbleShape::widescreen);
    // The answer is released only after the shape change, and the drain then gives it time to
    // arrive before the mask is checked.
    segmenter->hold(false);
    PersonCutout::drain();
    EXPECT_EQ(compositor.cutoutMask(), CutoutMask::plane()) << "the late mask of the old look is dropped";
}

TEST(CompositorProgram, AttachesOneLiveSinkAndOneVirtualCamera)
{
    Compositor compositor(TestHome::path(), nullptr);
    EXPECT_EQ(compositor.publishLabel(), "Idle");
    EXPECT_EQ(compositor.publishMessage(), "");
    auto first = std::make_shared<FakeLiveFrameSink>();
    auto second = std::make_shared<FakeLiveFrameSink>();
    EXPECT_EQ(compositor.startPublishing(first), "");
    EXPECT_EQ(compositor.startPublishing(second), "a stream is already running. Stop it before starting another.");
    // The refusal comes before the new sink is touched, so it has not been started and can be used
    // again below.
    EXPECT_EQ(second->starts(), 0);
    EXPECT_EQ(compositor.refreshPublishing(), "") << "a running sink stays";
    first->fail("The encoder ended.");
    // Refreshing detaches a sink that has failed and passes on its message, which makes room for
    // another one.
    EXPECT_EQ(compositor.refreshPublishing(), "The encoder ended.");
    EXPECT_FALSE(compositor.isPublishing());
    EXPECT_EQ(compositor.startPublishing(second), "");
    // A stop that names a sink takes effect only while that sink is the attached one; the first
    // was replaced by the second.
    EXPECT_FALSE(compositor.stopPublishing(first, true)) << "a late clean-up never stops the newer sink";
    EXPECT_TRUE(second->isRunning());

    auto camera = std::make_shared<FakeLiveFrameSink>();
    auto other = std::make_shared<FakeLiveFrameSink>();
    compositor.startVirtualCamera(camera);
    compositor.startVirtualCamera(camera);
    EXPECT_EQ(camera->stops(), 0) << "the same feed again keeps running";
    compositor.startVirtualCamera(other);
    // Unlike a live sink, a new virtual camera replaces the running one, which is stopped.
    EXPECT_EQ(camera->stops(), 1);
    EXPECT_TRUE(other->isRunning());
    ASSERT_TRUE(compositor.presentPreview(*picture(64, 36, 1), std::nullopt, ""));
    EXPECT_EQ(other->frames(), 1);
    compositor.stopVirtualCamera();
    EXPECT_FALSE(compositor.isVirtualCameraRunning());
}

TEST(CompositorProgram, DrawsTheChatCardOverEveryOutputOncePerCanvasSize)
{
    Compositor compositor(TestHome::path(), nullptr);
    auto live = std::make_shared<FakeLiveFrameSink>();
    ASSERT_EQ(compositor.startPublishing(live), "");
    compositor.setProgramComment(ProgramCommentCard {"Ada", "Hello studio", StreamPlatform::twitch});
    // Two pictures of the same size, so that the second can show whether the drawn card is used
    // again.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(compositor.presentPreview(*picture(1920, 1080, 255), std::nullopt, ""));
    EXPECT_EQ(compositor.programCommentRenders(), 1);
    // A copy of the frame's bytes, kept in a named string because the pointers below point into
    // it.
    const std::string frame = live->bytes().back();
    // Inside the card's dark fill near its top-left corner, (76, 904) plus a few pixels.
    const auto* card = reinterpret_cast<const std::uint8_t*>(frame.data()) + (910 * 1920 + 80) * 4;
    EXPECT_LT(card[0], 60);
    // Row 890 lies 14 rows above the card's top edge at 904, so the white screen must show through
    // unchanged.
    const auto* outside = reinterpret_cast<const std::uint8_t*>(frame.data()) + (890 * 1920 + 80) * 4;
    EXPECT_EQ(outside[0], 255);
    compositor.setProgramComment(std::nullopt);
    ASSERT_TRUE(compositor.presentPreview(*picture(1920, 1080, 255), std::nullopt, ""));
    // The same pixel as inside the card before. The cast is needed because a plain char may be
    // signed, and 255 would then compare as -1.
    EXPECT_EQ(static_cast<std::uint8_t>(live->bytes().back()[(910 * 1920 + 80) * 4]), 255);
}

} // namespace
} // namespace ostrel
