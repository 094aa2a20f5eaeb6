#include "Composite/Compositor.hpp"

#include "Audio/MicrophoneMonitor.hpp"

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
    std::vector<float> flush(double) override { return {0.125f, 0.125f}; }
};

class RecordingSink final : public LiveMicrophoneSink {
public:
    void appendMicrophone(const MicAudioBuffer& buffer) override { received.push_back(buffer.samples); }
    std::vector<std::vector<float>> received;
};

TEST(CompositorMicrophone, DeliversTheFlushedTailFirstToTheLiveSessionAndTheMonitor)
{
    Compositor compositor(std::make_unique<MicFilter>([] { return std::make_unique<HalvingReducer>(); }));
    auto live = std::make_shared<RecordingSink>();
    compositor.setLiveMicrophone(live);
    compositor.microphoneMonitor()->begin();

    compositor.setMicNoiseReduction(true);
    EXPECT_TRUE(compositor.micNoiseReduction());
    auto level = compositor.ingestMicrophone({0.5f, -0.8f}, 48000, 1.0, "mic", "Desk");
    EXPECT_EQ(level, (Compositor::MicrophoneLevel{1, 0.4f}));
    EXPECT_EQ(compositor.ingestMicrophone({}, 48000, 1.1, "mic", "Desk").buffers, 1);

    compositor.setMicNoiseReduction(false);
    EXPECT_EQ(compositor.microphoneLevel(), (Compositor::MicrophoneLevel{1, 0}));
    level = compositor.ingestMicrophone({0.25f}, 48000, 2.0, "mic", "Desk");
    EXPECT_EQ(level, (Compositor::MicrophoneLevel{2, 0.25f}));
    EXPECT_EQ(live->received, (std::vector<std::vector<float>>{{0.25f, -0.4f}, {0.125f, 0.125f}, {0.25f}}));
    EXPECT_EQ(compositor.microphoneMonitor()->collected(), 5U);
    EXPECT_EQ(compositor.micNoiseReductionProblem(), "");

    compositor.setLiveMicrophone(nullptr);
    (void)compositor.ingestMicrophone({0.25f}, 48000, 3.0, "mic", "Desk");
    EXPECT_EQ(live->received.size(), 3U);
}

} // namespace
} // namespace ostrel
