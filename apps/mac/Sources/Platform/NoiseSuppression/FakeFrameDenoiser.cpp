/*
 * Multiplies each sample by the shared control's gain and answers a voice probability of 0.5. The
 * control is read afresh on every frame, so a change a test makes also reaches states already
 * created.
 */
#include "Platform/NoiseSuppression/FakeFrameDenoiser.hpp"

#include <cmath>

namespace ostrel {

FakeFrameDenoiser::FakeFrameDenoiser(std::shared_ptr<FakeDenoiserControl> control) : m_control(std::move(control)) {}

float FakeFrameDenoiser::processFrame(std::span<float, frameSize> out, std::span<const float, frameSize> in)
{
    ++m_control->frames;
    for (std::size_t i = 0; i < frameSize; ++i)
        out[i] = m_control->notFiniteOutput ? NAN : in[i] * m_control->gain;
    return m_control->notFiniteVoice ? NAN : 0.5f;
}

FrameDenoiserFactory FakeFrameDenoiser::factory(std::shared_ptr<FakeDenoiserControl> control)
{
    return [control]() -> std::unique_ptr<FrameDenoiser> {
        // A refused creation is not counted in `created`.
        if (control->refuseCreate)
            return nullptr;
        ++control->created;
        return std::make_unique<FakeFrameDenoiser>(control);
    };
}

} // namespace ostrel
