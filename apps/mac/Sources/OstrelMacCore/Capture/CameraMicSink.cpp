#include "Capture/CameraMicSink.hpp"

#include "Audio/MicrophoneSamples.hpp"

#include <bit>
#include <span>

namespace ostrel {

void CameraMicSink::setHandlers(CameraHandler onCamera, MicrophoneHandler onMicrophone)
{
    std::lock_guard lock(m_gate);
    m_onCamera = std::move(onCamera);
    m_onMicrophone = std::move(onMicrophone);
}

void CameraMicSink::retire()
{
    std::lock_guard lock(m_gate);
    m_accepting = false;
    m_retired = true;
}

bool CameraMicSink::beginAccepting()
{
    std::lock_guard lock(m_gate);
    if (m_retired)
        return false;
    m_accepting = true;
    return true;
}

bool CameraMicSink::isAccepting() const
{
    std::lock_guard lock(m_gate);
    return m_accepting;
}

bool CameraMicSink::isRetired() const
{
    std::lock_guard lock(m_gate);
    return m_retired;
}

void CameraMicSink::captureCamera(const CameraFrame& frame)
{
    std::lock_guard queue(m_queue);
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

void CameraMicSink::captureMicrophone(const AudioBlock& block)
{
    std::lock_guard queue(m_queue);
    MicrophoneHandler onMicrophone;
    {
        std::lock_guard lock(m_gate);
        if (!m_accepting)
            return;
        onMicrophone = m_onMicrophone;
    }
    if (!onMicrophone)
        return;
    const double rate = block.sampleRate > 0 ? block.sampleRate : defaultSampleRate;
    onMicrophone(samples(block), rate, seconds(block.capturedAt));
}

std::vector<float> CameraMicSink::samples(const AudioBlock& block)
{
    if (block.channels <= 0)
        return {};
    const PCMLayout layout {32, block.channels, 4 * block.channels, /*isFloat=*/true,
        /*bigEndian=*/std::endian::native == std::endian::big};
    const auto bytes = std::as_bytes(std::span(block.samples));
    return MicrophoneSamples::floats(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), layout);
}

double CameraMicSink::seconds(std::chrono::steady_clock::time_point time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

} // namespace ostrel
