#include "Composite/Compositor.hpp"

#include "Audio/MicrophoneMonitor.hpp"
#include "Composite/LiveFrameSink.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"
#include "Studio/OutputSizeMath.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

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

// The screen feed.

namespace {

constexpr int largestSide = 8192;
// A frame this close to the expected capture size is taken as ready; a resize of the stream
// otherwise flashes one frame of the old size into the recording.
constexpr std::int64_t captureSizeSlack = 2;

std::optional<std::vector<std::uint8_t>> packedBGRA(const PixelBuffer& buffer)
{
    const int width = buffer.width();
    const int height = buffer.height();
    if (buffer.format() != pixelFormatBGRA || buffer.planeCount() != 1 || width < 1 || height < 1
        || width > largestSide || height > largestSide)
        return std::nullopt;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (buffer.bytesPerRow(0) < row)
        return std::nullopt;
    std::vector<std::uint8_t> packed(row * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(packed.data() + row * static_cast<std::size_t>(y), buffer.plane(0) + buffer.bytesPerRow(0) * y, row);
    return packed;
}

std::vector<std::uint8_t> scaledBGRA(const std::vector<std::uint8_t>& bgra, int width, int height, const OutputFrame& to)
{
    if (to.width == width && to.height == height)
        return bgra;
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(to.width * to.height * 4));
    static_cast<void>(PixelImage::scaleBGRA(bgra.data(), width, height, static_cast<std::size_t>(width) * 4,
        scaled.data(), static_cast<int>(to.width), static_cast<int>(to.height), static_cast<std::size_t>(to.width) * 4));
    return scaled;
}

// The camera feeds' frames with their source.
std::optional<Compositor::StoredFrame> storedFrame(const PixelBuffer& buffer, const std::optional<std::string>& deviceID,
    const std::string& label)
{
    std::optional<std::vector<std::uint8_t>> bgra = packedBGRA(buffer);
    if (!bgra)
        return std::nullopt;
    return Compositor::StoredFrame {buffer.width(), buffer.height(), std::move(*bgra), deviceID, label};
}

bool isStandardLongEdge(std::int64_t longEdge)
{
    return longEdge == 1280 || longEdge == 1920 || longEdge == 2560 || longEdge == 3840;
}

} // namespace

std::optional<Compositor::PresentedDisplay> Compositor::presentPreview(const PixelBuffer& pixelBuffer,
    const std::optional<std::string>& sourceID, const std::string& label)
{
    std::optional<std::vector<std::uint8_t>> frame = packedBGRA(pixelBuffer);
    if (!frame)
        return std::nullopt;
    const int width = pixelBuffer.width();
    const int height = pixelBuffer.height();
    std::shared_ptr<LiveFrameSink> live;
    std::vector<std::uint8_t> program;
    OutputFrame programSize;
    std::int64_t frames = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_displayFrame = *frame;
        m_displayWidth = width;
        m_displayHeight = height;
        m_displaySourceID = sourceID;
        m_displayLabel = label;
        frames = ++m_presentedFrames;
        const bool sized = m_captureSize.width < 2 || m_captureSize.height < 2
            || (std::abs(m_captureSize.width - width) <= captureSizeSlack
                && std::abs(m_captureSize.height - height) <= captureSizeSlack);
        if (!sized)
            ++m_skippedStaleCaptures;
        if (sized && !m_captureHeld && m_publisher) {
            live = m_publisher;
            programSize = OutputSizeMath::fit(width, height, m_outputLongEdge);
        }
    }
    if (live) {
        program = scaledBGRA(*frame, width, height, programSize);
        live->append(std::string_view(reinterpret_cast<const char*>(program.data()), program.size()),
            static_cast<int>(programSize.width), static_cast<int>(programSize.height));
    }
    m_canvas = {width, height};
    const OutputFrame shown = OutputSizeMath::fit(width, height, OutputSizeMath::previewLongEdge);
    auto image = std::make_shared<PreviewImage>();
    image->width = static_cast<int>(shown.width);
    image->height = static_cast<int>(shown.height);
    image->bgra = scaledBGRA(*frame, width, height, shown);
    return PresentedDisplay {image->width, image->height, frames, std::move(image)};
}

std::optional<std::string> Compositor::displaySourceID() const
{
    const std::lock_guard lock(m_mutex);
    return m_displaySourceID;
}

std::string Compositor::displayLabel() const
{
    const std::lock_guard lock(m_mutex);
    return m_displayLabel;
}

std::int64_t Compositor::skippedStaleCaptures() const
{
    const std::lock_guard lock(m_mutex);
    return m_skippedStaleCaptures;
}

Compositor::MicrophoneLevel Compositor::ingestSystemAudio(const std::vector<float>& samples)
{
    const std::lock_guard lock(m_mutex);
    if (samples.empty())
        return m_systemAudio;
    float peak = 0;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    ++m_systemAudio.buffers;
    m_systemAudio.peak = std::max(m_systemAudio.peak, peak);
    return m_systemAudio;
}

Compositor::MicrophoneLevel Compositor::systemAudioLevel() const
{
    const std::lock_guard lock(m_mutex);
    return m_systemAudio;
}

void Compositor::setCaptureHeld(bool held)
{
    const std::lock_guard lock(m_mutex);
    m_captureHeld = held;
    if (held) {
        m_displayFrame.clear();
        m_displayWidth = 0;
        m_displayHeight = 0;
    }
}

bool Compositor::captureHeld() const
{
    const std::lock_guard lock(m_mutex);
    return m_captureHeld;
}

void Compositor::setCaptureSize(std::int64_t width, std::int64_t height)
{
    const std::lock_guard lock(m_mutex);
    m_captureSize = {std::max<std::int64_t>(width, 0), std::max<std::int64_t>(height, 0)};
}

OutputFrame Compositor::captureSize() const
{
    const std::lock_guard lock(m_mutex);
    return m_captureSize;
}

bool Compositor::hasDisplayFrame() const
{
    const std::lock_guard lock(m_mutex);
    return !m_displayFrame.empty();
}

std::optional<ClickDisplay> Compositor::captureFrame() const
{
    const std::lock_guard lock(m_mutex);
    return m_captureFrame;
}

void Compositor::setCaptureFrame(const std::optional<ClickDisplay>& frame)
{
    const std::lock_guard lock(m_mutex);
    m_captureFrame = frame;
}

void Compositor::setOutputLongEdge(std::int64_t longEdge)
{
    const std::lock_guard lock(m_mutex);
    m_outputLongEdge = isStandardLongEdge(longEdge) ? longEdge : 1920;
}

std::int64_t Compositor::outputLongEdge() const
{
    const std::lock_guard lock(m_mutex);
    return m_outputLongEdge;
}

OutputPick Compositor::outputPick() const
{
    return OutputPicks::fromLongEdge(outputLongEdge());
}

void Compositor::setRecordPace(const RecordPace& pace)
{
    const std::lock_guard lock(m_mutex);
    m_recordPace = pace;
}

RecordPace Compositor::recordPace() const
{
    const std::lock_guard lock(m_mutex);
    return m_recordPace;
}

void Compositor::setVirtualCameraRunning(bool running)
{
    const std::lock_guard lock(m_mutex);
    m_virtualCameraRunning = running;
}

bool Compositor::isVirtualCameraRunning() const
{
    const std::lock_guard lock(m_mutex);
    return m_virtualCameraRunning;
}

void Compositor::attachPublisher(std::shared_ptr<LiveFrameSink> sink)
{
    const std::lock_guard lock(m_mutex);
    m_publisher = std::move(sink);
    m_publishing = m_publisher != nullptr;
}

std::shared_ptr<LiveFrameSink> Compositor::publisher() const
{
    const std::lock_guard lock(m_mutex);
    return m_publisher;
}

bool Compositor::stopPublishing(const std::shared_ptr<LiveFrameSink>& sink, bool preservingFailure)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!sink || m_publisher != sink)
            return false;
        m_publisher.reset();
        m_publishing = false;
    }
    if (preservingFailure)
        sink->stopPreservingFailure();
    else
        sink->stop();
    return true;
}

// The camera feeds.

std::optional<Compositor::PresentedDisplay> Compositor::presentCamera(const PixelBuffer& pixelBuffer,
    const std::optional<std::string>& deviceID, const std::string& label)
{
    std::optional<StoredFrame> frame = storedFrame(pixelBuffer, deviceID, label);
    if (!frame)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    m_cameraFrame = std::move(frame);
    return composeLocked();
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
    std::optional<StoredFrame> frame = storedFrame(pixelBuffer, deviceID, label);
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

// Until the program picture is composed from its layers, it is the screen frame when there is
// one, else the camera, else the second camera.
std::optional<Compositor::PresentedDisplay> Compositor::composeLocked()
{
    const std::vector<std::uint8_t>* bgra = &m_displayFrame;
    int width = m_displayWidth;
    int height = m_displayHeight;
    if (m_displayFrame.empty()) {
        const std::optional<StoredFrame>& camera = m_cameraFrame ? m_cameraFrame : m_secondCameraFrame;
        if (!camera)
            return std::nullopt;
        bgra = &camera->bgra;
        width = camera->width;
        height = camera->height;
    }
    m_canvas = {width, height};
    const OutputFrame shown = OutputSizeMath::fit(width, height, OutputSizeMath::previewLongEdge);
    auto image = std::make_shared<PreviewImage>();
    image->width = static_cast<int>(shown.width);
    image->height = static_cast<int>(shown.height);
    image->bgra = scaledBGRA(*bgra, width, height, shown);
    ++m_presentedFrames;
    return PresentedDisplay {image->width, image->height, m_presentedFrames, std::move(image)};
}

} // namespace ostrel
