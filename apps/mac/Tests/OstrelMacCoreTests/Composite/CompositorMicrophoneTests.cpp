/*
 * Follows microphone blocks from the compositor through noise reduction to a live session and the
 * monitor. A fake reducer with easily traced arithmetic sits inside the filter, and a recording
 * sink keeps what the session receives. Switching the reduction off releases the reducer's held
 * samples, which must go out as a block of their own ahead of the next raw one. The sink and the
 * monitor are attached before the first block, since the totals at the end cover the whole run.
 */
#include "Composite/Compositor.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "Composite/LiveFrameSink.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A reducer that halves the signal and holds two samples back, flushed at the switch-off.
class HalvingReducer final : public MicrophoneReducing {
public:
    double delay() const override { return 0; }
    std::vector<float> process(const std::vector<float>& samples, double) override
    {
        std::vector<float> out;
        for (const float sample : samples)
            out.push_back(sample / 2);
        return out;
    }
    void reset() override {}
    // A fixed tail of two samples, whatever was processed before, so it can be recognised in the
    // delivered blocks.
    std::vector<float> flush(double) override { return {0.125f, 0.125f}; }
};

// A live session's two inputs: frames (ignored here) and microphone blocks.
class RecordingSink final : public LiveFrameSink, public LiveMicrophoneSink {
public:
    void start() override {}
    void stop() override {}
    bool append(std::string_view, int, int) override { return true; }
    bool isRunning() const override { return true; }
    bool ready() const override { return true; }
    std::string label() const override { return "Live"; }
    std::string message() const override { return ""; }
    std::string failure() const override { return ""; }
    std::int64_t frames() const override { return 0; }
    void appendMicrophone(const MicAudioBuffer& buffer) override { received.push_back(buffer.samples); }
    void watchProgramAudio(std::span<const float> samples, double) override { watched += samples.size(); }
    // One entry for each delivered block, so a test can check the order and the block boundaries
    // as well as the samples.
    std::vector<std::vector<float>> received;
    std::size_t watched = 0;
};

TEST(CompositorMicrophone, DeliversTheFlushedTailFirstToTheLiveSessionAndTheMonitor)
{
    Compositor compositor(std::make_unique<MicFilter>([] { return std::make_unique<HalvingReducer>(); }));
    auto live = std::make_shared<RecordingSink>();
    EXPECT_EQ(compositor.startPublishing(live), "");
    compositor.microphoneMonitor()->begin();

    compositor.setMicNoiseReduction(true);
    EXPECT_TRUE(compositor.micNoiseReduction());
    auto level = compositor.ingestMicrophone({0.5f, -0.8f}, 48000, 1.0, "mic", "Desk");
    // The peak is measured after the reduction: -0.8 is halved to -0.4, which gives 0.4.
    EXPECT_EQ(level, (Compositor::MicrophoneLevel{1, 0.4f}));
    EXPECT_EQ(compositor.ingestMicrophone({}, 48000, 1.1, "mic", "Desk").buffers, 1);

    compositor.setMicNoiseReduction(false);
    // Switching off clears the peak but keeps the count, and the tail is not counted until the
    // next block arrives.
    EXPECT_EQ(compositor.microphoneLevel(), (Compositor::MicrophoneLevel{1, 0}));
    level = compositor.ingestMicrophone({0.25f}, 48000, 2.0, "mic", "Desk");
    EXPECT_EQ(level, (Compositor::MicrophoneLevel{3, 0.25f})) << "the released tail counts as a block";
    EXPECT_EQ(live->received, (std::vector<std::vector<float>>{{0.25f, -0.4f}, {0.125f, 0.125f}, {0.25f}}));
    // Two reduced samples, two from the tail and one raw sample make five.
    EXPECT_EQ(compositor.microphoneMonitor()->collected(), 5U);
    EXPECT_EQ(live->watched, 5U) << "the session's watch hears every block it receives";
    EXPECT_EQ(compositor.micNoiseReductionProblem(), "");

    compositor.stopPublishing();
    (void)compositor.ingestMicrophone({0.25f}, 48000, 3.0, "mic", "Desk");
    EXPECT_EQ(live->received.size(), 3U);
}

} // namespace
} // namespace ostrel
