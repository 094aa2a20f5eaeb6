#include "Composite/Compositor.hpp"

#include "Platform/VirtualCamera/PixelBuffer.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ostrel {

namespace {

constexpr int largestFrameSide = 8192;

// A tightly packed copy of a BGRA buffer; none for another format or an unreadable size.
std::optional<Compositor::StoredFrame> copyFrame(const PixelBuffer& buffer, const std::optional<std::string>& deviceID,
    const std::string& label)
{
    const int width = buffer.width();
    const int height = buffer.height();
    if (buffer.format() != pixelFormatBGRA || buffer.planeCount() < 1 || width < 1 || height < 1
        || width > largestFrameSide || height > largestFrameSide)
        return std::nullopt;
    const std::size_t row = 4U * static_cast<std::size_t>(width);
    if (buffer.bytesPerRow(0) < row)
        return std::nullopt;
    Compositor::StoredFrame frame {width, height, std::vector<std::uint8_t>(row * static_cast<std::size_t>(height)), deviceID, label};
    for (int line = 0; line < height; ++line)
        std::memcpy(frame.bgra.data() + row * static_cast<std::size_t>(line),
            buffer.plane(0) + buffer.bytesPerRow(0) * static_cast<std::size_t>(line), row);
    return frame;
}

} // namespace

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

std::optional<Compositor::PresentedDisplay> Compositor::presentCamera(const PixelBuffer& pixelBuffer,
    const std::optional<std::string>& deviceID, const std::string& label)
{
    std::optional<StoredFrame> frame = copyFrame(pixelBuffer, deviceID, label);
    if (!frame)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    m_cameraFrame = std::move(frame);
    return composeLocked();
}

Compositor::MicrophoneLevel Compositor::ingestMicrophone(const std::vector<float>& samples, double,
    std::optional<double>, const std::optional<std::string>&, const std::string&)
{
    std::lock_guard lock(m_mutex);
    if (samples.empty())
        return m_microphone;
    ++m_microphone.buffers;
    for (float sample : samples)
        m_microphone.peak = std::max(m_microphone.peak, std::abs(sample));
    return m_microphone;
}

Compositor::MicrophoneLevel Compositor::microphoneLevel() const
{
    std::lock_guard lock(m_mutex);
    return m_microphone;
}

Compositor::SecondCameraRetirement Compositor::retireSecondCamera()
{
    std::lock_guard lock(m_mutex);
    m_secondCameraFrame.reset();
    ++m_secondCameraEpoch;
    SecondCameraRetirement retirement {m_secondCameraEpoch, std::nullopt};
    if (m_cameraFrame)
        retirement.picture = composeLocked();
    return retirement;
}

std::optional<Compositor::PresentedDisplay> Compositor::presentSecondCamera(const PixelBuffer& pixelBuffer,
    std::uint64_t epoch, const std::optional<std::string>& deviceID, const std::string& label)
{
    std::optional<StoredFrame> frame = copyFrame(pixelBuffer, deviceID, label);
    if (!frame)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (epoch != m_secondCameraEpoch)
        return std::nullopt;
    m_secondCameraFrame = std::move(frame);
    return composeLocked();
}

std::uint64_t Compositor::secondCameraEpoch() const
{
    std::lock_guard lock(m_mutex);
    return m_secondCameraEpoch;
}

bool Compositor::hasSecondCameraFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_secondCameraFrame.has_value();
}

std::optional<std::string> Compositor::cameraDeviceID() const
{
    std::lock_guard lock(m_mutex);
    return m_cameraFrame ? m_cameraFrame->deviceID : std::nullopt;
}

std::optional<std::string> Compositor::secondCameraDeviceID() const
{
    std::lock_guard lock(m_mutex);
    return m_secondCameraFrame ? m_secondCameraFrame->deviceID : std::nullopt;
}

// The camera is the program picture; the second camera stands in while no camera frame is there.
std::optional<Compositor::PresentedDisplay> Compositor::composeLocked()
{
    const std::optional<StoredFrame>& base = m_cameraFrame ? m_cameraFrame : m_secondCameraFrame;
    if (!base)
        return std::nullopt;
    const OutputFrame shown = OutputSizeMath::fit(base->width, base->height, OutputSizeMath::previewLongEdge);
    std::optional<std::vector<std::uint8_t>> pixels = OutputSizeMath::scale(base->bgra, base->width, base->height, shown);
    if (!pixels)
        return std::nullopt;
    auto image = std::make_shared<PreviewImage>();
    image->width = static_cast<int>(shown.width);
    image->height = static_cast<int>(shown.height);
    image->bgra = std::move(*pixels);
    ++m_presentedFrames;
    return PresentedDisplay {image->width, image->height, m_presentedFrames, std::move(image)};
}

} // namespace ostrel
