/*
 * Sends each microphone block through a reducer made on first use while the switch is on, and
 * passes it on untouched otherwise. process() and setEnabled() share the reducer, the last input
 * and a pending tail under one lock. Switching off turns the audio still held in the reducer into
 * that tail, which a later process() call hands out. A throw inside process() drops the reducer
 * and switches off, so the next switch-on begins with a new one.
 */
#include "Audio/MicFilter.hpp"

#include "Audio/NoiseReducer.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

std::unique_ptr<MicrophoneReducing> MicFilter::makeDefaultReducer()
{
    return std::make_unique<NoiseReducer>();
}

MicFilter::MicFilter(ReducerFactory makeReducer) : m_makeReducer(std::move(makeReducer)) {}

bool MicFilter::enabled() const
{
    std::lock_guard lock(m_lock);
    return m_on;
}

std::string MicFilter::problem() const
{
    std::lock_guard lock(m_lock);
    return m_storedProblem;
}

static bool allFinite(const std::vector<float>& samples)
{
    return std::all_of(samples.begin(), samples.end(), [](float sample) { return std::isfinite(sample); });
}

static std::string deviceKey(const std::optional<std::string>& deviceID)
{
    if (!deviceID)
        return "default";
    std::string key = trimmed(*deviceID);
    return key.empty() ? "default" : key;
}

static MicAudioBuffer unfiltered(const std::vector<float>& samples, double sampleRate,
    std::optional<double> capturedAt, std::vector<MicAudioBuffer> preceding)
{
    return {samples, sampleRate, capturedAt, std::move(preceding)};
}

MicAudioBuffer MicFilter::process(const std::vector<float>& samples, double sampleRate,
    std::optional<double> capturedAt, const std::optional<std::string>& deviceID)
{
    std::lock_guard lock(m_lock);
    // An empty block returns before the tail is taken, so the tail keeps waiting for a block with
    // samples.
    if (samples.empty())
        return {samples, sampleRate, capturedAt, {}};
    std::vector<MicAudioBuffer> preceding;
    if (m_pendingTail) {
        preceding.push_back(std::move(*m_pendingTail));
        m_pendingTail.reset();
    }
    if (!m_on)
        return unfiltered(samples, sampleRate, capturedAt, std::move(preceding));

    const std::string key = deviceKey(deviceID);
    try {
        if (!m_reducer)
            m_reducer = m_makeReducer();
        if (!m_reducer)
            throw NoiseReductionError();
        // m_device is empty after a switch, so the first block resets even a new reducer.
        if (m_device != key) {
            m_reducer->reset();
            m_device = key;
        }
        auto reduced = m_reducer->process(samples, sampleRate);
        const double delay = m_reducer->delay();
        // A bad result is refused while `preceding` is still intact, because the catch below has
        // to deliver it.
        if (reduced.size() != samples.size() || !allFinite(reduced) || !std::isfinite(delay) || delay < 0)
            throw NoiseReductionError();
        std::optional<double> shifted;
        // A block captured at 10.00 with a delay of 0.02 is stamped 9.98.
        if (capturedAt)
            shifted = *capturedAt - delay;
        m_lastInput = MicAudioBuffer{samples, sampleRate, capturedAt, preceding};
        return {std::move(reduced), sampleRate, shifted, std::move(preceding)};
    } catch (const std::exception&) {
        // Whatever the reducer threw, the microphone carries on unfiltered.
        m_on = false;
        m_reducer.reset();
        m_storedProblem = failureMessage;
        return unfiltered(samples, sampleRate, capturedAt, std::move(preceding));
    }
}

void MicFilter::flushLocked()
{
    try {
        auto tail = m_reducer->flush(m_lastInput->sampleRate);
        if (!allFinite(tail))
            throw NoiseReductionError();
        if (!tail.empty()) {
            std::optional<double> at;
            // The tail starts where the last output ended: 480 samples at 48 kHz captured at
            // 10.00, with a delay of 0.02, give 10.00 + 0.01 - 0.02 = 9.99.
            if (m_lastInput->capturedAt)
                at = *m_lastInput->capturedAt + double(m_lastInput->samples.size()) / m_lastInput->sampleRate
                    - m_reducer->delay();
            m_pendingTail = MicAudioBuffer{std::move(tail), m_lastInput->sampleRate, at, {}};
        }
    } catch (const std::exception&) {
        m_storedProblem = failureMessage;
    }
    // In a try of its own, so the reset runs even after a failed flush.
    try {
        m_reducer->reset();
    } catch (const std::exception&) {
        m_storedProblem = failureMessage;
    }
}

void MicFilter::setEnabled(bool on)
{
    std::lock_guard lock(m_lock);
    // After a failure m_on is already false, so switching off keeps the message and only switching
    // on clears it.
    if (on == m_on)
        return;
    m_on = on;
    // Cleared before the flush, so that a problem found while flushing remains readable.
    m_storedProblem.clear();
    if (!on && m_reducer && m_lastInput)
        flushLocked();
    m_reducer.reset();
    m_device.reset();
    m_lastInput.reset();
}

} // namespace ostrel
