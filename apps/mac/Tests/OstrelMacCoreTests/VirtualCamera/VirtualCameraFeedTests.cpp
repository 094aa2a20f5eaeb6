/*
 * Drives the camera feed with a scripted output and a hand-set clock, so pacing and retry times
 * are exact and no real camera is opened. Frames enter through append, a worker fits them to 64 by
 * 36 and passes them to the output, and the tests read back what was recorded there. Each offer
 * waits for the feed to go idle before the test looks at that shared state or changes it.
 */
#include "VirtualCamera/VirtualCameraFeed.hpp"

#include "OstrelCameraKit/CameraFrameError.hpp"
#include "VirtualCamera/VirtualCameraOutput.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace ostrel {
namespace {

// An output whose opening, space and acceptance the test sets; it keeps what it was given.
class RecordingOutput final : public VirtualCameraOutput {
public:
    void start() override
    {
        const std::lock_guard lock(m_lock);
        // Counted before the throw, so a failed open is an attempt too; the retry test relies on
        // this.
        ++starts;
        if (!startFailure.empty())
            throw CameraFrameError(startFailure);
        open = true;
    }
    void stop() override
    {
        const std::lock_guard lock(m_lock);
        open = false;
    }
    bool hasSpace() override { return open && space; }
    bool requiresIOSurface() const override { return false; }
    bool enqueue(const MediaSample& sample) override
    {
        const std::lock_guard lock(m_lock);
        // Recorded before the answer is given, so sizes and times also hold frames that accepts
        // turns away.
        sizes.emplace_back(sample.pixels->width(), sample.pixels->height());
        times.push_back(sample.presentation.value);
        return accepts;
    }

    std::mutex m_lock;
    std::string startFailure;
    bool open = false;
    bool space = true;
    bool accepts = true;
    int starts = 0;
    std::vector<std::pair<int, int>> sizes;
    std::vector<std::int64_t> times;
};

struct Rig {
    std::shared_ptr<RecordingOutput> output = std::make_shared<RecordingOutput>();
    std::atomic<double> now {100.0};
    // Declared last and so destroyed first: its clock reads now through this, and now has to
    // outlive it.
    VirtualCameraFeed feed {output, {64, 36}, [this] { return now.load(); }};

    // Offers one frame and waits until the worker is done with it.
    bool offer(int width = 32, int height = 18)
    {
        // Four bytes a pixel. The result is append's own answer, which is true even for a frame
        // that then finds no space or a failed open.
        const bool taken = feed.append(std::string(static_cast<std::size_t>(width * height * 4), '\x40'), width, height);
        EXPECT_TRUE(testing::until([&] { return !feed.isBusy(); }, std::chrono::seconds(5)));
        return taken;
    }
};

TEST(VirtualCameraFeed, RefusesBadFramesAndPacesToThirtyASecond)
{
    Rig rig;
    rig.feed.start();
    EXPECT_FALSE(rig.feed.append(std::string(10, '\0'), 0, 10));
    EXPECT_FALSE(rig.feed.append(std::string(16385 * 4, '\0'), 16385, 1));
    EXPECT_FALSE(rig.feed.append(std::string(4 * 4 * 4 - 1, '\0'), 4, 4));

    struct Step {
        const char* label;
        double advance;
        bool accepted;
    };
    // Advances add up, over refused steps too: 100, 100.0333, 100.033333, 99.033333, 99.933333,
    // 100.133333. The gap counts from the last accepted frame, so 99.933333 is still behind
    // 100.033333.
    const Step steps[] = {
        {"the first frame after start", 0, true},
        {"0.0333 s later", 0.0333, false},
        {"0.033333 s after the first", 0.000033, true},
        {"a clock that jumps back", -1.0, false},
        {"still behind", 0.9, false},
        {"past the gap again", 0.2, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        rig.now = rig.now + step.advance;
        EXPECT_EQ(rig.offer(), step.accepted);
    }
    EXPECT_EQ(rig.feed.frames(), 3);
    EXPECT_EQ(rig.output->sizes.front(), (std::pair {64, 36})) << "letterboxed into the camera size";
    EXPECT_EQ(rig.output->times.front(), 100'000'000'000) << "stamped with its capture time";

    rig.feed.stop();
    EXPECT_EQ(rig.feed.label(), "Ostrel Camera off");
    rig.feed.start();
    EXPECT_EQ(rig.feed.frames(), 0);
    // The clock has not moved since the last accepted frame, so pacing kept across the stop would
    // refuse this one.
    EXPECT_TRUE(rig.offer()) << "the first frame after a start passes whatever came before";
}

TEST(VirtualCameraFeed, RetriesAFailedOpenOnceASecondAndReportsItsSentence)
{
    Rig rig;
    rig.output->startFailure = "Ostrel Camera is not running. Turn it on in Settings, then try again.";
    rig.feed.start();
    EXPECT_TRUE(rig.offer());
    EXPECT_EQ(rig.feed.failure(), rig.output->startFailure);
    EXPECT_FALSE(rig.feed.ready());
    rig.now = rig.now + 0.5;
    EXPECT_TRUE(rig.offer());
    EXPECT_EQ(rig.output->starts, 1) << "no second attempt within a second";
    rig.output->startFailure.clear();
    // The failed attempt was at 100.0; 100.5 came too soon, and 101.1 is past the second.
    rig.now = rig.now + 0.6;
    EXPECT_TRUE(rig.offer());
    EXPECT_EQ(rig.output->starts, 2);
    EXPECT_EQ(rig.feed.frames(), 1);
    EXPECT_EQ(rig.feed.failure(), "") << "a taken frame clears the problem";
    EXPECT_TRUE(rig.feed.ready());

    rig.output->accepts = false;
    rig.now = rig.now + 0.1;
    EXPECT_TRUE(rig.offer());
    EXPECT_FALSE(rig.output->open) << "refused with room to spare: closed, to be opened again";
}

TEST(VirtualCameraFeed, DropsFramesWhileTheOutputHasNoSpace)
{
    Rig rig;
    rig.output->space = false;
    rig.feed.start();
    EXPECT_TRUE(rig.offer());
    EXPECT_EQ(rig.feed.frames(), 0) << "no space: dropped without a message";
    EXPECT_EQ(rig.feed.failure(), "");
}

} // namespace
} // namespace ostrel
