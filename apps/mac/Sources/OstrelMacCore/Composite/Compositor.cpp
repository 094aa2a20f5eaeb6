#include "Composite/Compositor.hpp"

namespace ostrel {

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
