// The noise reducer as the microphone filter sees it. A reducer is not thread-safe: the filter
// calls it only under its own lock. Every operation may throw NoiseReductionError, which the
// filter turns into its own sentence and never passes on.
#pragma once

#include <exception>
#include <vector>

namespace ostrel {

class NoiseReductionError : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "noise reduction failed"; }
};

class MicrophoneReducing {
public:
    virtual ~MicrophoneReducing();
    // Seconds of latency that processing adds.
    [[nodiscard]] virtual double delay() const = 0;
    // As many samples as given, at the same rate.
    [[nodiscard]] virtual std::vector<float> process(const std::vector<float>& samples, double sampleRate) = 0;
    // Forgets all held audio and state.
    virtual void reset() = 0;
    // The audio still held inside; a reducer that holds nothing gives none.
    [[nodiscard]] virtual std::vector<float> flush(double sampleRate);
};

} // namespace ostrel
