/*
 * Drives the camera device through a rig with a fake host and clock. Firing the timer stands for
 * one frame tick, which may send a picture to readers and ask the sink for its next sample;
 * deliver answers that request. Time moves only when a test advances the clock, so a frame's age
 * is exact, and the host's records show what was sent and acknowledged. Pictures are compared by
 * buffer reference, which also shows when no copy was made.
 */
#include "OstrelCamera/CameraDevice.hpp"

#include "CameraTestRig.hpp"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace ostrel {
namespace {

using testing::CameraRig;
using testing::sinkFrame;
using testing::studioClient;

// Positions in the camera's format list, used to choose what the reader receives.
constexpr std::int64_t yuvIndex = 0;
constexpr std::int64_t bgraIndex = 1;

TEST(CameraDevice, ShowsASinkFrameUntilItIsOneSecondOldThenTheIdlePicture)
{
    CameraRig rig;
    rig.admit(studioClient());
    rig.startReader(bgraIndex);
    ASSERT_TRUE(rig.host.isTimerRunning());
    // 1/30 s cut to whole nanoseconds.
    EXPECT_EQ(rig.host.timerInterval(), 33'333'333ns);

    ASSERT_TRUE(rig.host.fireTimer());
    EXPECT_EQ(rig.lastSent(), rig.device().idlePicture());
    EXPECT_EQ(rig.host.sent().back().hostTimeInNanoseconds, rig.nowNanoseconds());

    SinkSample frame = sinkFrame(7);
    // Taken before the move, since the sample may be emptied by it.
    const PixelBufferRef pixels = frame.sample->pixels;
    rig.deliver(std::move(frame));
    EXPECT_EQ(rig.host.acknowledgements().back(), (FakeCameraHost::Acknowledgement{7, rig.nowNanoseconds()}));

    // At 999 ms the frame still counts as fresh. One more millisecond makes it exactly 1 s old,
    // which is already too old.
    rig.clock.advance(999ms);
    rig.host.fireTimer();
    EXPECT_EQ(rig.lastSent(), pixels);
    EXPECT_EQ(rig.host.sent().back().sample.duration, (MediaTime{1, 30}));
    rig.clock.advance(1ms);
    rig.host.fireTimer();
    EXPECT_EQ(rig.lastSent(), rig.device().idlePicture());
}

TEST(CameraDevice, PullsAtMostOneSinkFrameAtATime)
{
    CameraRig rig;
    rig.admit(studioClient());
    for (int tick = 0; tick < 3; ++tick)
        rig.host.fireTimer();
    // Three ticks without an answer must not pile up requests. Only after the delivery may the
    // next tick ask again.
    EXPECT_EQ(rig.host.outstandingRequests(), 1U);
    rig.deliver(sinkFrame(1));
    EXPECT_EQ(rig.host.outstandingRequests(), 0U);
    rig.host.fireTimer();
    EXPECT_EQ(rig.host.outstandingRequests(), 1U);
}

TEST(CameraDevice, DropsMalformedSinkSamplesButAcknowledgesThem)
{
    struct Case {
        const char* label;
        SinkSample result;
    };
    SinkSample failed = sinkFrame(3);
    // The sample itself stays intact, so the flag alone must cause the drop.
    failed.failed = true;
    const Case cases[] = {
        {"720p frame", sinkFrame(2, 90, 1280, 720)},
        {"platform error", failed},
        {"no sample", SinkSample{std::nullopt, 4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh rig for each case keeps an earlier frame from standing in for the dropped one.
        CameraRig rig;
        rig.admit(studioClient());
        rig.startReader(bgraIndex);
        rig.host.fireTimer();
        rig.deliver(c.result);
        // Dropped samples are still acknowledged by their own sequence number; the idle picture
        // below shows that they were not stored.
        EXPECT_EQ(rig.host.acknowledgements().back().sequenceNumber, c.result.sequenceNumber);
        rig.host.fireTimer();
        EXPECT_EQ(rig.lastSent(), rig.device().idlePicture());
    }
}

TEST(CameraDevice, ConvertsToTheSourcesActiveFormat)
{
    CameraRig rig;
    rig.admit(studioClient());
    rig.startReader(yuvIndex);
    rig.host.fireTimer();
    EXPECT_EQ(rig.lastSent()->format(), pixelFormat420v);
    SinkSample frame = sinkFrame(1, 235);
    const PixelBufferRef pixels = frame.sample->pixels;
    rig.deliver(std::move(frame));
    rig.host.fireTimer();
    ASSERT_EQ(rig.lastSent()->format(), pixelFormat420v);
    // Video-range luma runs from 16 to 235: 219 * 235 / 255 is 201 in whole numbers, plus 16 gives
    // 217, with 2 allowed for rounding.
    EXPECT_NEAR(rig.lastSent()->plane(0)[0], 16 + 219 * 235 / 255, 2);

    // The change applies from the next tick. The stored frame is still in its original format, so
    // it now goes out as the same buffer, unconverted.
    rig.source().setStreamProperties({bgraIndex, std::nullopt});
    rig.host.fireTimer();
    EXPECT_EQ(rig.lastSent(), pixels);
}

TEST(CameraDevice, SkipsFramesWhileReadersHoldSixConvertedBuffers)
{
    CameraRig rig;
    rig.startReader(yuvIndex);
    // The host's records hold on to every sent buffer, so the seventh tick finds none free and
    // sends nothing rather than failing. Clearing the records frees them.
    for (int tick = 0; tick < 7; ++tick)
        rig.host.fireTimer();
    EXPECT_EQ(rig.host.sent().size(), 6U);
    rig.host.clearRecords();
    rig.host.fireTimer();
    EXPECT_EQ(rig.host.sent().size(), 1U);
}

TEST(CameraDevice, DrainsTheSinkWithoutReadersAndSendsNothing)
{
    CameraRig rig;
    rig.admit(studioClient());
    // With no reader, each tick must still pull a frame and acknowledge it, or the studio's queue
    // would stand still.
    for (std::uint64_t sequence = 1; sequence <= 3; ++sequence) {
        rig.host.fireTimer();
        rig.deliver(sinkFrame(sequence));
    }
    EXPECT_TRUE(rig.host.sent().empty());
    ASSERT_EQ(rig.host.acknowledgements().size(), 3U);
    EXPECT_EQ(rig.host.acknowledgements().back().sequenceNumber, 3U);
}

TEST(CameraDevice, LateSampleOfAClearedSinkIsNeitherStoredNorAcknowledged)
{
    CameraRig rig;
    rig.admit(studioClient(1));
    rig.startReader(bgraIndex);
    rig.host.fireTimer();
    // The stop comes while a request is still open, so the sample delivered next belongs to a
    // client that is gone.
    rig.sink().stopStream();
    rig.deliver(sinkFrame(9));
    EXPECT_TRUE(rig.host.acknowledgements().empty());

    rig.admit(studioClient(2));
    rig.host.fireTimer();
    // Sample 9 would still be fresh here, so the idle picture proves that it was not stored.
    EXPECT_EQ(rig.lastSent(), rig.device().idlePicture());
    ASSERT_EQ(rig.host.outstandingRequests(), 1U);
    EXPECT_EQ(rig.host.requestedClients().back(), studioClient(2));
    rig.deliver(sinkFrame(10));
    EXPECT_EQ(rig.host.acknowledgements().back().sequenceNumber, 10U);
}

TEST(CameraDevice, StopsTheTimerWhenBothStreamsStopAndRestartsFresh)
{
    CameraRig rig;
    rig.admit(studioClient());
    rig.startReader(bgraIndex);
    rig.host.fireTimer();
    rig.deliver(sinkFrame(1));
    // Both streams share one timer, which must run on while the sink is in use.
    rig.source().stopStream();
    EXPECT_TRUE(rig.host.isTimerRunning());
    rig.sink().stopStream();
    EXPECT_FALSE(rig.host.isTimerRunning());

    rig.startReader(bgraIndex);
    EXPECT_EQ(rig.host.timersStarted(), 2);
    rig.host.fireTimer();
    // The clock has not moved since frame 1, so the idle picture shows that stopping cleared the
    // frame, not that it grew old.
    EXPECT_EQ(rig.lastSent(), rig.device().idlePicture());
}

} // namespace
} // namespace ostrel
