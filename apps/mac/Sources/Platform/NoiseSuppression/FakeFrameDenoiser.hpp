// A denoiser for tests: scales every sample by a gain, so a test can tell processed audio from the
// preroll and trace each frame. The shared control counts the states made and injects faults.
#pragma once

#include "Platform/NoiseSuppression/FrameDenoiser.hpp"

#include <memory>

namespace ostrel {

struct FakeDenoiserControl {
    float gain = 0.5f;
    int created = 0; // states made so far
    int frames = 0; // frames processed by all states
    bool refuseCreate = false; // the factory gives no state
    bool notFiniteOutput = false; // frames come out as NaN
    bool notFiniteVoice = false; // the voice probability is NaN
};

class FakeFrameDenoiser final : public FrameDenoiser {
public:
    explicit FakeFrameDenoiser(std::shared_ptr<FakeDenoiserControl> control);
    float processFrame(std::span<float, frameSize> out, std::span<const float, frameSize> in) override;

    [[nodiscard]] static FrameDenoiserFactory factory(std::shared_ptr<FakeDenoiserControl> control);

private:
    std::shared_ptr<FakeDenoiserControl> m_control;
};

} // namespace ostrel
