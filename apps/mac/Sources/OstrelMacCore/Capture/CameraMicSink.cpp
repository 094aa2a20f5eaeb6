/*
 * Passes camera frames and microphone blocks on to the two handlers of one capture start. The gate
 * holds the flags and the handlers; a delivery asks it for a copy of its handler and drops the
 * data when the copy is empty. A second mutex is held through the handler call, so deliveries to
 * one sink never overlap, while retire() and the queries need only the gate and do not wait for a
 * running handler.
 */
#include "Capture/CameraMicSink.hpp"

#include "Audio/MicrophoneSamples.hpp"

#include <bit>
#include <span>

namespace ostrel {

void CameraMicSink::setHandlers(CameraHandler onCamera, MicrophoneHandler onMicrophone)
{
    m_gate.setHandlers({std::move(onCamera), std::move(onMicrophone)});
}

void CameraMicSink::retire()
{
    m_gate.retire();
}

bool CameraMicSink::beginAccepting()
{
    return m_gate.beginAccepting();
}

bool CameraMicSink::isAccepting() const
{
    return m_gate.isAccepting();
}

bool CameraMicSink::isRetired() const
{
    return m_gate.isRetired();
}

void CameraMicSink::captureCamera(const CameraFrame& frame)
{
    // Taken before the gate is asked, so a delivery that waited here still notices a retirement
    // made meanwhile. The mutex is not recursive: a handler must not deliver to its own sink.
    std::lock_guard queue(m_queue);
    const CameraHandler onCamera = m_gate.acceptingHandler(&Handlers::onCamera);
    if (!onCamera || !frame.pixels)
        return;
    // The compositor places the picture on the recording's clock by when it was taken.
    if (!frame.pixels->capturedAt())
        frame.pixels->setCapturedAt(frame.capturedAt);
    onCamera(frame.pixels);
}

void CameraMicSink::captureMicrophone(const AudioBlock& block)
{
    std::lock_guard queue(m_queue);
    const MicrophoneHandler onMicrophone = m_gate.acceptingHandler(&Handlers::onMicrophone);
    if (!onMicrophone)
        return;
    const double rate = block.sampleRate > 0 ? block.sampleRate : defaultSampleRate;
    onMicrophone(samples(block), rate, seconds(block.capturedAt));
}

std::vector<float> CameraMicSink::samples(const AudioBlock& block)
{
    if (block.channels <= 0)
        return {};
    // The stride is in bytes: two channels of 4-byte floats make 8 bytes a frame. The samples are
    // floats in memory, so their byte order is the machine's own.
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
