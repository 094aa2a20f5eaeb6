// The one microphone filter of a compositor: optional noise reduction that never blocks or loses
// the microphone. Off, every block passes unchanged; on, blocks go through the reducer and their
// capture time moves back by its delay. Any failure of the reducer turns the filter off, leaves
// failureMessage in problem() and delivers the block unfiltered. Switching off flushes what the
// reducer still holds; that tail leaves in `preceding` of the next non-empty block.
//
// Never throws. Safe from any thread: one lock covers each call, reducer work included.
#pragma once

#include "Audio/MicAudioBuffer.hpp"
#include "Audio/MicrophoneReducing.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

class MicFilter {
public:
    static constexpr std::string_view failureMessage = "Noise reduction stopped. The microphone is unfiltered.";
    // Makes a reducer or throws.
    using ReducerFactory = std::function<std::unique_ptr<MicrophoneReducing>()>;

    // A new NoiseReducer; throws NoiseReductionError when it cannot start.
    [[nodiscard]] static std::unique_ptr<MicrophoneReducing> makeDefaultReducer();

    explicit MicFilter(ReducerFactory makeReducer = &MicFilter::makeDefaultReducer);

    [[nodiscard]] bool enabled() const;
    [[nodiscard]] std::string problem() const;
    void setEnabled(bool on);
    // The device key is the trimmed identifier, "default" when absent or blank; a new key resets
    // the reducer.
    [[nodiscard]] MicAudioBuffer process(const std::vector<float>& samples, double sampleRate,
        std::optional<double> capturedAt, const std::optional<std::string>& deviceID);

private:
    void flushLocked();

    mutable std::mutex m_lock;
    ReducerFactory m_makeReducer;
    std::unique_ptr<MicrophoneReducing> m_reducer;
    std::optional<std::string> m_device;
    bool m_on = false;
    std::string m_storedProblem;
    std::optional<MicAudioBuffer> m_lastInput;
    std::optional<MicAudioBuffer> m_pendingTail;
};

} // namespace ostrel
