// The microphone filter every block of microphone samples passes through on its way to the
// outputs; here the noise-reduction switch that the studio, presets and the compositor turn, with
// the sentence of the last failure. The switch starts off. Guarded by its own lock; any thread.
#pragma once

#include <mutex>
#include <string>

namespace ostrel {

class MicFilter {
public:
    static constexpr const char* failureMessage = "Noise reduction stopped. The microphone is unfiltered.";

    [[nodiscard]] bool enabled() const;
    // The sentence of the last failure; empty when there is none.
    [[nodiscard]] std::string problem() const;
    // Switching to another state clears the problem; the current state changes nothing.
    void setEnabled(bool on);

private:
    mutable std::mutex m_mutex;
    bool m_on = false;
    std::string m_problem;
};

} // namespace ostrel
