// The microphone filter's default reducer. The denoiser engine (FrameDenoiser: rnnoise, or the
// speexdsp preprocessor where the system has no rnnoise) works only on 480-sample frames at 48 kHz
// in the 16-bit range; this reducer hides that: blocks of any length at any rate come back exactly
// as long, at the same rate, 0.02 s late (the engine's frame plus a 480-sample preroll). Blocks are
// resampled to 48 kHz with a fractional remainder carried between calls, so block lengths average
// out exactly; a change of rate starts afresh.
//
// Every failure throws NoiseReductionError. Not thread-safe; the filter serialises calls.
#pragma once

#include "Audio/MicrophoneReducing.hpp"
#include "Platform/NoiseSuppression/FrameDenoiser.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class NoiseReducer final : public MicrophoneReducing {
public:
    static constexpr double reportedDelay = 0.02;

    // The system's engine; throws when it cannot be prepared or gives no state.
    NoiseReducer();
    // A chosen engine (tests); throws when the factory gives no state.
    explicit NoiseReducer(FrameDenoiserFactory makeState);

    [[nodiscard]] double delay() const override { return reportedDelay; }
    // Throws for a rate that is not finite and positive or a sample that is not finite (nothing
    // changes then), and when the engine reports something not finite.
    [[nodiscard]] std::vector<float> process(const std::vector<float>& samples, double sampleRate) override;
    // Throws when a new state cannot be made; everything stays as it was then.
    void reset() override;
    // 0.02 s of silence pushed through: the audio still held.
    [[nodiscard]] std::vector<float> flush(double sampleRate) override;

    // Whether the system's engine makes a working state; worked out once per run.
    [[nodiscard]] static bool prepared();

    // Samples waiting for a whole frame, and denoised samples waiting to go out; together always
    // one frame between calls.
    [[nodiscard]] std::size_t carried() const { return m_carry.size(); }
    [[nodiscard]] std::size_t readied() const { return m_ready.size(); }
    [[nodiscard]] std::optional<double> rate() const { return m_rate; }
    [[nodiscard]] double resampleRemainder() const { return m_resampleRemainder; }

private:
    FrameDenoiserFactory m_makeState;
    std::unique_ptr<FrameDenoiser> m_state;
    std::vector<float> m_carry;
    std::vector<float> m_ready;
    std::optional<double> m_rate;
    double m_resampleRemainder = 0;
};

} // namespace ostrel
