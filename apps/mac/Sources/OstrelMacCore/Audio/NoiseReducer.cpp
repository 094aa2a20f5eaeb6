/*
 * Fits blocks of varying length and rate to a denoiser that takes fixed frames. process()
 * resamples a block to 48 kHz into m_carry, denoises the whole frames there into m_ready, then
 * takes out as many samples as the block added and resamples them back. m_ready starts with one
 * frame of silence, so output is available before the first frame is complete. reset() restores
 * that start, and flush() pushes held audio out through process() itself.
 */
#include "Audio/NoiseReducer.hpp"

#include "Audio/AudioResampler.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace ostrel {

static constexpr std::size_t frameSize = FrameDenoiser::frameSize;
static constexpr double frameRate = FrameDenoiser::sampleRate;
static constexpr float inputScale = 32768.0f;
static constexpr float outputScale = 1.0f / 32768.0f;

bool NoiseReducer::prepared()
{
    // A function-local static runs this trial once, even with several threads calling; a failed
    // result is remembered too.
    static const bool ready = [] {
        auto state = SystemDenoiser::make();
        if (!state)
            return false;
        std::array<float, frameSize> silence{};
        std::array<float, frameSize> out{};
        (void)state->processFrame(out, silence);
        return true;
    }();
    return ready;
}

// An engine that is not ready becomes a null factory, which the other constructor turns into a
// throw.
NoiseReducer::NoiseReducer() : NoiseReducer(prepared() ? FrameDenoiserFactory(&SystemDenoiser::make) : nullptr) {}

NoiseReducer::NoiseReducer(FrameDenoiserFactory makeState)
    : m_makeState(std::move(makeState)), m_ready(frameSize, 0.0f)
{
    if (!m_makeState)
        throw NoiseReductionError();
    m_state = m_makeState();
    if (!m_state)
        throw NoiseReductionError();
}

void NoiseReducer::reset()
{
    auto state = m_makeState();
    if (!state)
        throw NoiseReductionError();
    m_state = std::move(state);
    m_carry.clear();
    m_ready.assign(frameSize, 0.0f);
    m_rate.reset();
    m_resampleRemainder = 0;
}

static bool allFinite(std::span<const float> samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float sample) { return std::isfinite(sample); });
}

std::vector<float> NoiseReducer::process(const std::vector<float>& samples, double sampleRate)
{
    if (samples.empty())
        return samples;
    if (!std::isfinite(sampleRate) || sampleRate <= 0 || !allFinite(samples))
        throw NoiseReductionError();
    if (m_rate && *m_rate != sampleRate)
        reset();
    m_rate = sampleRate;

    // At 44.1 kHz, blocks of 512 samples are worth 557.28 each: three calls take 557, and the
    // fourth reaches 558.12 and takes 558.
    const double expected = double(samples.size()) * frameRate / sampleRate + m_resampleRemainder;
    // Checked before the cast below, as converting an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(expected) || expected < 0 || !(expected < 0x1p63))
        throw NoiseReductionError();
    const double whole = std::floor(expected);
    m_resampleRemainder = expected - whole;
    const auto m = std::size_t(whole);
    // One sample at 96 kHz is worth only 0.5, so nothing is queued; the block repeats the next
    // ready sample without using it up, and the remainder carries the half forward.
    if (m == 0)
        return std::vector<float>(samples.size(), m_ready.empty() ? 0.0f : m_ready.front());

    const auto resampled = AudioResampler::convert(samples, sampleRate, frameRate, m);
    m_carry.insert(m_carry.end(), resampled.begin(), resampled.end());

    std::size_t taken = 0;
    std::array<float, frameSize> in{};
    std::array<float, frameSize> out{};
    // A first block of 512 at 48 kHz denoises one frame and leaves 32 in m_carry; m_ready goes
    // from 480 to 960, then to 448 once the block is taken out. A throw in here leaves the used
    // frames in m_carry and breaks that balance of 480, so the state needs a reset(); MicFilter
    // discards its reducer instead.
    for (; m_carry.size() - taken >= frameSize; taken += frameSize) {
        for (std::size_t i = 0; i < frameSize; ++i)
            in[i] = m_carry[taken + i] * inputScale;
        out.fill(0.0f);
        const float voice = m_state->processFrame(out, in);
        if (!std::isfinite(voice) || !allFinite(out))
            throw NoiseReductionError();
        for (const float sample : out)
            m_ready.push_back(sample * outputScale);
    }
    m_carry.erase(m_carry.begin(), m_carry.begin() + std::ptrdiff_t(taken));

    // The two queues now total 480 + m and m_carry is below 480, so m_ready normally holds more
    // than m.
    if (m_ready.size() < m)
        throw NoiseReductionError();
    const std::vector<float> denoised(m_ready.begin(), m_ready.begin() + std::ptrdiff_t(m));
    m_ready.erase(m_ready.begin(), m_ready.begin() + std::ptrdiff_t(m));
    return AudioResampler::convert(denoised, frameRate, sampleRate, samples.size());
}

std::vector<float> NoiseReducer::flush(double sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0)
        throw NoiseReductionError();
    // At 48 kHz this is 960 zeros. The rate should be that of the last block, because process()
    // resets on a change and would lose the held audio.
    const auto count = std::size_t(std::llround(sampleRate * reportedDelay));
    return process(std::vector<float>(count, 0.0f), sampleRate);
}

} // namespace ostrel
