#include "Composite/Compositor.hpp"

#include "Audio/MicFilter.hpp"

namespace ostrel {

Compositor::Compositor() : Compositor(std::make_shared<MicFilter>()) {}

Compositor::Compositor(std::shared_ptr<MicFilter> micFilter) : m_micFilter(std::move(micFilter)) {}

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

bool Compositor::micNoiseReduction() const
{
    return m_micFilter->enabled();
}

std::string Compositor::micNoiseReductionProblem() const
{
    return m_micFilter->problem();
}

void Compositor::setMicNoiseReduction(bool on)
{
    // The filter has its own lock; the compositor's is never held around it.
    m_micFilter->setEnabled(on);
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
