#include "Capture/SecondCameraSink.hpp"

namespace ostrel {

void SecondCameraSink::setHandler(CameraHandler onCamera)
{
    std::lock_guard lock(m_gate);
    m_onCamera = std::move(onCamera);
}

void SecondCameraSink::retire()
{
    std::lock_guard lock(m_gate);
    m_accepting = false;
    m_retired = true;
}

bool SecondCameraSink::beginAccepting()
{
    std::lock_guard lock(m_gate);
    if (m_retired)
        return false;
    m_accepting = true;
    return true;
}

bool SecondCameraSink::isAccepting() const
{
    std::lock_guard lock(m_gate);
    return m_accepting;
}

bool SecondCameraSink::isRetired() const
{
    std::lock_guard lock(m_gate);
    return m_retired;
}

void SecondCameraSink::captureCamera(const CameraFrame& frame)
{
    CameraHandler onCamera;
    {
        std::lock_guard lock(m_gate);
        if (!m_accepting)
            return;
        onCamera = m_onCamera;
    }
    if (onCamera && frame.pixels)
        onCamera(frame.pixels);
}

} // namespace ostrel
