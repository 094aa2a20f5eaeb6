// One running noise-suppression state over fixed frames: 480 samples at 48 kHz, scaled to the
// 16-bit range. The system's engine is rnnoise where the build found it, else the speexdsp
// preprocessor's denoiser; tests use FakeFrameDenoiser. A state is not thread-safe; its owner
// serialises calls.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace ostrel {

class FrameDenoiser {
public:
    static constexpr std::size_t frameSize = 480;
    static constexpr int sampleRate = 48000;

    virtual ~FrameDenoiser();
    // Denoises one frame into `out` and returns the voice probability, which a broken state
    // reports as not finite.
    virtual float processFrame(std::span<float, frameSize> out, std::span<const float, frameSize> in) = 0;
};

// Makes a fresh state; nullptr when the engine gives none.
using FrameDenoiserFactory = std::function<std::unique_ptr<FrameDenoiser>()>;

namespace SystemDenoiser {

[[nodiscard]] std::unique_ptr<FrameDenoiser> make();
// "rnnoise" or "speexdsp": the engine make() uses in this build.
[[nodiscard]] std::string_view engineName();

} // namespace SystemDenoiser
} // namespace ostrel
