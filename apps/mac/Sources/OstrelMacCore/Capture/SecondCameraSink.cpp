#include "Capture/SecondCameraSink.hpp"

namespace ostrel {

void SecondCameraSink::setHandler(CameraHandler onCamera)
{
    m_gate.setHandlers({std::move(onCamera)});
}

void SecondCameraSink::retire()
{
    m_gate.retire();
}

bool SecondCameraSink::beginAccepting()
{
    return m_gate.beginAccepting();
}

bool SecondCameraSink::isAccepting() const
{
    return m_gate.isAccepting();
}

bool SecondCameraSink::isRetired() const
{
    return m_gate.isRetired();
}

void SecondCameraSink::captureCamera(const CameraFrame& frame)
{
    const CameraHandler onCamera = m_gate.acceptingHandler(&Handlers::onCamera);
    if (!onCamera || !frame.pixels)
        return;
    // The compositor places the picture on the recording's clock by when it was taken.
    if (!frame.pixels->capturedAt())
        frame.pixels->setCapturedAt(frame.capturedAt);
    onCamera(frame.pixels);
}

} // namespace ostrel
