// The compositor's microphone and system-audio ingest: filter, meter, and hand each filtered block
// to what is running. The lock is held only for the meters and to read the outputs.
#include "Composite/Compositor.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "Encode/CompositorRecorder.hpp"
#include "Composite/LiveFrameSink.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

// Raises the peak to the largest absolute sample and counts the block. The peak never falls here:
// at 0.4, a block of 0.2 and -0.7 lifts it to 0.7, and a quieter block then leaves it there. An
// empty block changes nothing, not even the count. The callers pass shared members, so they hold
// the lock.
static void meter(const std::vector<float>& samples, Compositor::MicrophoneLevel& level)
{
    if (samples.empty())
        return;
    for (const float sample : samples)
        level.peak = std::max(level.peak, std::fabs(sample));
    ++level.buffers;
}

Compositor::MicrophoneLevel Compositor::ingestMicrophone(const std::vector<float>& samples, double sampleRate,
    std::optional<double> capturedAt, const std::optional<std::string>& deviceID, const std::string& label)
{
    // Filtering runs before m_mutex is taken, so drawing and the setters don't wait for it. The
    // result can carry earlier blocks in its preceding list as well as its own samples.
    const MicAudioBuffer filtered = m_micFilter->process(samples, sampleRate, capturedAt, deviceID);
    MicrophoneLevel level;
    std::shared_ptr<LiveFrameSink> publisher;
    std::shared_ptr<CompositorRecorder> recorder;
    std::shared_ptr<IsoSink> iso;
    {
        const std::lock_guard lock(m_mutex);
        // One time stands for the whole call, so earlier blocks released together count as heard
        // now.
        const auto heard = std::chrono::steady_clock::now();
        for (const MicAudioBuffer& earlier : filtered.preceding) {
            meter(earlier.samples, m_microphone);
            m_recentMicrophone.note(earlier.samples, heard);
        }
        meter(filtered.samples, m_microphone);
        m_recentMicrophone.note(filtered.samples, heard);
        level = m_microphone;
        // Copying the shared pointers keeps each output alive through the delivery below, even if
        // a stop clears the members once the lock is released.
        publisher = m_publisher;
        // A recording or capture sealed by the stop still takes the sound it missed while that
        // was on its way.
        recorder = m_recorder ? m_recorder : m_sealedRecorder;
        iso = m_iso ? m_iso : m_sealedIso;
    }
    // Null when there is no publisher or it takes no microphone. The raw pointer is valid only
    // while publisher holds the object.
    auto* live = dynamic_cast<LiveMicrophoneSink*>(publisher.get());
    const auto deliver = [&](const MicAudioBuffer& block) {
        if (block.samples.empty())
            return;
        if (recorder)
            recorder->appendMicrophone(block.samples, block.sampleRate, block.capturedAt);
        if (iso)
            iso->appendStudioMicrophone(deviceID, label, block.samples, block.sampleRate, block.capturedAt);
        if (live) {
            publisher->watchProgramAudio(block.samples, block.sampleRate);
            // The preceding list is left empty because each earlier block gets its own delivery;
            // passing the list on would repeat sound.
            live->appendMicrophone(MicAudioBuffer {block.samples, block.sampleRate, block.capturedAt, {}});
        }
        m_microphoneMonitor->collect(block.samples, block.sampleRate);
    };
    // Earlier blocks go out first, so every output receives the sound in order.
    for (const MicAudioBuffer& earlier : filtered.preceding)
        deliver(earlier);
    deliver(filtered);
    return level;
}

Compositor::MicrophoneLevel Compositor::microphoneLevel() const
{
    const std::lock_guard lock(m_mutex);
    return m_microphone;
}

Compositor::MicrophoneLevel Compositor::ingestSystemAudio(const std::vector<float>& samples)
{
    const std::lock_guard lock(m_mutex);
    meter(samples, m_systemAudio);
    m_recentSystemAudio.note(samples, std::chrono::steady_clock::now());
    return m_systemAudio;
}

Compositor::MicrophoneLevel Compositor::systemAudioLevel() const
{
    const std::lock_guard lock(m_mutex);
    return m_systemAudio;
}

float Compositor::recentMicrophoneLevel(std::chrono::steady_clock::time_point now) const
{
    const std::lock_guard lock(m_mutex);
    return m_recentMicrophone.level(now);
}

float Compositor::recentSystemAudioLevel(std::chrono::steady_clock::time_point now) const
{
    const std::lock_guard lock(m_mutex);
    return m_recentSystemAudio.level(now);
}

void Compositor::setMicNoiseReduction(bool on)
{
    // The old setting has to be read before it is overwritten. Only a real change clears the peak
    // and the recent level, which were measured under the other setting; the buffer count carries
    // on.
    const bool was = m_micFilter->enabled();
    m_micFilter->setEnabled(on);
    if (was == on)
        return;
    const std::lock_guard lock(m_mutex);
    m_microphone.peak = 0;
    m_recentMicrophone.reset();
}

bool Compositor::micNoiseReduction() const
{
    return m_micFilter->enabled();
}

std::string Compositor::micNoiseReductionProblem() const
{
    return m_micFilter->problem();
}

} // namespace ostrel
