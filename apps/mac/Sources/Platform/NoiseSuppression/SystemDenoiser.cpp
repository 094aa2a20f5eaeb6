// The engine is chosen when the tree is configured: rnnoise when pkg-config finds it, otherwise the
// speexdsp preprocessor (Debian 12 ships no rnnoise). Both take the same 480-sample frames at
// 48 kHz in the 16-bit range, so the reducer above them frames, delays and flushes alike.
#include "Platform/NoiseSuppression/FrameDenoiser.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if OSTREL_HAVE_RNNOISE
#include <rnnoise.h>
#else
#include <speex/speex_preprocess.h>
#endif

namespace ostrel {
namespace {

#if OSTREL_HAVE_RNNOISE

class RNNoiseDenoiser final : public FrameDenoiser {
public:
    explicit RNNoiseDenoiser(DenoiseState* state) : m_state(state) {}
    ~RNNoiseDenoiser() override { rnnoise_destroy(m_state); }
    RNNoiseDenoiser(const RNNoiseDenoiser&) = delete;
    RNNoiseDenoiser& operator=(const RNNoiseDenoiser&) = delete;

    float processFrame(std::span<float, frameSize> out, std::span<const float, frameSize> in) override
    {
        return rnnoise_process_frame(m_state, out.data(), in.data());
    }

private:
    DenoiseState* m_state;
};

#else

// Deeper than the preprocessor's -15 dB default, nearer what a speech denoiser removes.
constexpr spx_int32_t noiseSuppressDecibels = -30;

class SpeexDenoiser final : public FrameDenoiser {
public:
    explicit SpeexDenoiser(SpeexPreprocessState* state) : m_state(state)
    {
        spx_int32_t on = 1;
        spx_int32_t off = 0;
        spx_int32_t suppress = noiseSuppressDecibels;
        speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_DENOISE, &on);
        speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
        speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_AGC, &off);
        speex_preprocess_ctl(m_state, SPEEX_PREPROCESS_SET_DEREVERB, &off);
    }
    ~SpeexDenoiser() override { speex_preprocess_state_destroy(m_state); }
    SpeexDenoiser(const SpeexDenoiser&) = delete;
    SpeexDenoiser& operator=(const SpeexDenoiser&) = delete;

    float processFrame(std::span<float, frameSize> out, std::span<const float, frameSize> in) override
    {
        std::array<spx_int16_t, frameSize> frame{};
        for (std::size_t i = 0; i < frameSize; ++i) {
            if (!std::isfinite(in[i]))
                return NAN;
            frame[i] = spx_int16_t(std::clamp(std::lround(in[i]), -32768L, 32767L));
        }
        // Without voice detection the preprocessor answers 1; the frame is denoised in place.
        const int voice = speex_preprocess_run(m_state, frame.data());
        std::copy(frame.begin(), frame.end(), out.begin());
        return float(voice);
    }

private:
    SpeexPreprocessState* m_state;
};

#endif

} // namespace

std::unique_ptr<FrameDenoiser> SystemDenoiser::make()
{
#if OSTREL_HAVE_RNNOISE
    DenoiseState* state = rnnoise_create(nullptr);
    if (!state)
        return nullptr;
    return std::make_unique<RNNoiseDenoiser>(state);
#else
    SpeexPreprocessState* state = speex_preprocess_state_init(int(FrameDenoiser::frameSize), FrameDenoiser::sampleRate);
    if (!state)
        return nullptr;
    return std::make_unique<SpeexDenoiser>(state);
#endif
}

std::string_view SystemDenoiser::engineName()
{
#if OSTREL_HAVE_RNNOISE
    return "rnnoise";
#else
    return "speexdsp";
#endif
}

} // namespace ostrel
