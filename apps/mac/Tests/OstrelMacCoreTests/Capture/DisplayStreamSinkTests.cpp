/*
 * Drives the stream sink by hand to check which frames, sound blocks and stop messages reach its
 * handlers. An incoming frame waits in the sink while a drain sits in the manual queue, and the
 * frame handler sees it only once the test runs that queue. This gap lets a test replace the
 * frame, swap the handlers or close the gate before delivery. A separate test covers the binding
 * numbers that decide whether a source's output is still admitted.
 */
#include "Capture/DisplayStreamSink.hpp"
#include "Capture/DisplaySourceDelivery.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace ostrel {
namespace {

// The draw queue, run by hand.
struct ManualQueue {
    std::deque<std::function<void()>> work;
    DisplayStreamSink::Schedule schedule()
    {
        // The returned function keeps a pointer to this queue, so the queue must stay in place for
        // as long as the sink may schedule.
        return [this](std::function<void()> drain) { work.push_back(std::move(drain)); };
    }
    void run()
    {
        while (!work.empty()) {
            // The entry is taken off before it runs, so a drain that schedules another one only
            // appends to the queue and the loop picks it up.
            auto next = std::move(work.front());
            work.pop_front();
            next();
        }
    }
};

// The width serves as the frame's identity: tests give frames different widths and read back which
// ones arrived.
PixelBufferRef frameOfWidth(int width)
{
    return PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, width, 2), false);
}

ScreenFrame screenFrame(PixelBufferRef buffer, std::optional<int> status = std::nullopt)
{
    return {std::move(buffer), status, std::chrono::steady_clock::now()};
}

struct Recorded {
    std::vector<int> widths;
    std::vector<std::string> stops;
    int audio = 0;
};

// The handlers write to the caller's record by reference, so it must outlive any delivery. Calling
// this again replaces the earlier handlers.
void install(DisplayStreamSink& sink, Recorded& recorded)
{
    sink.setHandlers([&](const ScreenFrame& frame) { recorded.widths.push_back(frame.buffer->width()); },
        [&](const std::vector<float>&) { ++recorded.audio; },
        [&](const std::string& message) { recorded.stops.push_back(message); });
}

AudioSampleBuffer audioBlock()
{
    // Eight zero bytes make two 32-bit float samples.
    return AudioSampleBuffer::interleaved(std::vector<std::uint8_t>(8, 0), {48000, AudioStreamDescription::isFloatFlag, 4, 1, 32},
        0.0);
}

TEST(DisplayStreamSink, ClosedGateDropsFramesAndSoundButNotStops)
{
    ManualQueue queue;
    auto sink = DisplayStreamSink::create(queue.schedule());
    Recorded recorded;
    install(*sink, recorded);

    sink->streamDidOutputScreen(screenFrame(frameOfWidth(4)));
    sink->streamDidOutputAudio(audioBlock());
    sink->streamDidStop("gone");
    queue.run();
    EXPECT_TRUE(recorded.widths.empty());
    EXPECT_EQ(recorded.audio, 0);
    EXPECT_EQ(recorded.stops, std::vector<std::string> {"gone"});

    // Opening must not bring back what came in while the gate was closed: one width and one sound
    // block are expected below, not two.
    sink->open();
    sink->streamDidOutputScreen(screenFrame(frameOfWidth(4)));
    sink->streamDidOutputAudio(audioBlock());
    queue.run();
    EXPECT_EQ(recorded.widths, std::vector<int> {4});
    EXPECT_EQ(recorded.audio, 1);
}

TEST(DisplayStreamSink, DeliversOnlyTheNewestWaitingFrame)
{
    ManualQueue queue;
    auto sink = DisplayStreamSink::create(queue.schedule());
    Recorded recorded;
    install(*sink, recorded);
    sink->open();

    // Only a weak reference is kept, and the buffer is moved into the sink, so expiry shows that
    // the sink itself has let go of the frame, even before the drain runs.
    std::weak_ptr<PixelBuffer> first;
    {
        PixelBufferRef buffer = frameOfWidth(2);
        first = buffer;
        sink->streamDidOutputScreen(screenFrame(std::move(buffer)));
    }
    sink->streamDidOutputScreen(screenFrame(frameOfWidth(4)));
    sink->streamDidOutputScreen(screenFrame(frameOfWidth(6)));
    EXPECT_TRUE(first.expired()) << "a replaced frame is released at once";
    EXPECT_EQ(queue.work.size(), 1u) << "one drain per burst";
    queue.run();
    EXPECT_EQ(recorded.widths, std::vector<int> {6});

    sink->streamDidOutputScreen(screenFrame(frameOfWidth(8)));
    EXPECT_EQ(queue.work.size(), 1u) << "a finished drain lets the next frame schedule again";
    queue.run();
    EXPECT_EQ(recorded.widths, (std::vector<int> {6, 8}));
}

TEST(DisplayStreamSink, NewHandlerOrClosedGateDropsTheWaitingFrame)
{
    ManualQueue queue;
    auto sink = DisplayStreamSink::create(queue.schedule());
    Recorded before;
    Recorded after;
    install(*sink, before);
    sink->open();

    sink->streamDidOutputScreen(screenFrame(frameOfWidth(2)));
    // Frame 2 is still waiting when the handlers change. It belongs to neither set, so the old
    // record stays empty and the new one starts with 4.
    install(*sink, after);
    queue.run();
    sink->streamDidOutputScreen(screenFrame(frameOfWidth(4)));
    queue.run();
    EXPECT_TRUE(before.widths.empty());
    EXPECT_EQ(after.widths, std::vector<int> {4});

    sink->streamDidOutputScreen(screenFrame(frameOfWidth(6)));
    // The gate is open again by the time the drain runs, so looking at the gate only then would
    // let frame 6 through. Closing has to discard the waiting frame.
    sink->close();
    sink->open();
    queue.run();
    EXPECT_EQ(after.widths, std::vector<int> {4});
}

TEST(DisplayStreamSink, DropsFramesByStatus)
{
    struct Case {
        const char* label;
        std::optional<int> status;
        bool delivered;
    };
    // A frame without a status passes, while an unlisted value such as 9 is dropped, so a status
    // must be known as good to get through.
    const Case cases[] = {
        {"no status", std::nullopt, true},
        {"complete", 0, true},
        {"idle", 1, true},
        {"started", 4, true},
        {"blank", 2, false},
        {"suspended", 3, false},
        {"stopped", 5, false},
        {"unknown", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh queue and sink for each case keep one status from affecting the next.
        ManualQueue queue;
        auto sink = DisplayStreamSink::create(queue.schedule());
        Recorded recorded;
        install(*sink, recorded);
        sink->open();
        sink->streamDidOutputScreen(screenFrame(frameOfWidth(2), c.status));
        queue.run();
        EXPECT_EQ(recorded.widths.size(), c.delivered ? 1u : 0u);
    }
}

TEST(DisplaySourceDelivery, AdmitsOnlyTheLiveBindingOfTheCurrentEpoch)
{
    DisplaySourceDelivery delivery;
    const std::int64_t first = delivery.bind();
    EXPECT_TRUE(delivery.admits(first));
    // Advancing is enough to reject the old binding, before any new one exists. The later bind
    // must return a different number, or the first would be admitted again.
    delivery.advance();
    EXPECT_FALSE(delivery.admits(first)) << "a new choice cuts the old binding at once";
    const std::int64_t second = delivery.bind();
    EXPECT_TRUE(delivery.admits(second));
    EXPECT_FALSE(delivery.admits(first));
}

} // namespace
} // namespace ostrel
