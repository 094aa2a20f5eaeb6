#include "Composite/Compositor.hpp"

#include "Audio/MicrophoneMonitor.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

Compositor::Compositor() : Compositor(std::make_unique<MicFilter>()) {}

Compositor::Compositor(std::unique_ptr<MicFilter> micFilter)
    : m_micFilter(micFilter ? std::move(micFilter) : std::make_unique<MicFilter>()),
      m_microphoneMonitor(std::make_shared<MicrophoneMonitor>())
{
}

Compositor::~Compositor() = default;

StudioLayout Compositor::layout() const
{
    std::lock_guard lock(m_mutex);
    return m_layout;
}

void Compositor::setLayout(StudioLayout layout)
{
    std::lock_guard lock(m_mutex);
    m_layout = layout;
}

bool Compositor::isCameraEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_cameraEnabled;
}

void Compositor::setCameraEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_cameraEnabled = enabled;
}

CutoutQuality Compositor::cutoutQuality() const
{
    std::lock_guard lock(m_mutex);
    return m_cutoutQuality;
}

void Compositor::setCutoutQuality(CutoutQuality quality)
{
    std::lock_guard lock(m_mutex);
    m_cutoutQuality = quality;
}

Compositor::MicrophoneLevel Compositor::ingestMicrophone(const std::vector<float>& samples, double sampleRate,
    std::optional<double> capturedAt, const std::optional<std::string>& deviceID, const std::string& /*label*/)
{
    const MicAudioBuffer filtered = m_micFilter->process(samples, sampleRate, capturedAt, deviceID);
    MicrophoneLevel level;
    std::shared_ptr<LiveMicrophoneSink> live;
    {
        std::lock_guard lock(m_mutex);
        if (!filtered.samples.empty()) {
            ++m_microphone.buffers;
            for (const float sample : filtered.samples)
                m_microphone.peak = std::max(m_microphone.peak, std::abs(sample));
        }
        level = m_microphone;
        live = m_liveMicrophone;
    }
    auto deliver = [&](const MicAudioBuffer& buffer) {
        if (buffer.samples.empty())
            return;
        if (live)
            live->appendMicrophone(buffer);
        m_microphoneMonitor->collect(buffer.samples, buffer.sampleRate);
    };
    for (const auto& earlier : filtered.preceding)
        deliver(earlier);
    deliver(filtered);
    return level;
}

Compositor::MicrophoneLevel Compositor::microphoneLevel() const
{
    std::lock_guard lock(m_mutex);
    return m_microphone;
}

void Compositor::setMicNoiseReduction(bool on)
{
    const bool was = m_micFilter->enabled();
    m_micFilter->setEnabled(on);
    if (was == on)
        return;
    std::lock_guard lock(m_mutex);
    m_microphone.peak = 0;
}

bool Compositor::micNoiseReduction() const
{
    return m_micFilter->enabled();
}

std::string Compositor::micNoiseReductionProblem() const
{
    return m_micFilter->problem();
}

void Compositor::setLiveMicrophone(std::shared_ptr<LiveMicrophoneSink> sink)
{
    std::lock_guard lock(m_mutex);
    m_liveMicrophone = std::move(sink);
}

FramePicture Compositor::framePicture() const
{
    std::lock_guard lock(m_mutex);
    return m_framePicture;
}

void Compositor::setFrame(const FramePicture& picture)
{
    std::lock_guard lock(m_mutex);
    m_framePicture = picture;
}

bool Compositor::isCameraMirrored() const
{
    std::lock_guard lock(m_mutex);
    return m_cameraMirrored;
}

void Compositor::setCameraMirrored(bool mirrored)
{
    std::lock_guard lock(m_mutex);
    m_cameraMirrored = mirrored;
}

bool Compositor::isRecording() const
{
    std::lock_guard lock(m_mutex);
    return m_recording;
}

void Compositor::setRecording(bool recording)
{
    std::lock_guard lock(m_mutex);
    m_recording = recording;
}

bool Compositor::isPublishing() const
{
    std::lock_guard lock(m_mutex);
    return m_publishing;
}

void Compositor::setPublishing(bool publishing)
{
    std::lock_guard lock(m_mutex);
    m_publishing = publishing;
}

} // namespace ostrel
