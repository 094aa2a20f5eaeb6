#include "Platform/AudioCapture/FakeAudioCapture.hpp"

#include <algorithm>

namespace ostrel {

namespace {

class FakeSession final : public AudioCaptureSession {
public:
    explicit FakeSession(std::shared_ptr<FakeAudioCaptureFeed> feed)
        : m_feed(std::move(feed))
    {
    }
    ~FakeSession() override { m_feed->stop(); }
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    std::string sourceName() const override { return m_feed->device().name; }
    std::string description() const override { return m_feed->device().description; }
    int sampleRate() const override { return m_feed->device().sampleRate; }
    int channels() const override { return m_feed->device().channels; }
    void start() override { m_feed->start(); }
    void stop() override { m_feed->stop(); }

private:
    std::shared_ptr<FakeAudioCaptureFeed> m_feed;
};

} // namespace

FakeAudioCaptureFeed::FakeAudioCaptureFeed(FakeAudioDevice device, AudioCaptureHandlers handlers)
    : m_device(std::move(device))
    , m_handlers(std::move(handlers))
{
}

bool FakeAudioCaptureFeed::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

bool FakeAudioCaptureFeed::isStopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

bool FakeAudioCaptureFeed::deliver(std::vector<float> samples, std::chrono::steady_clock::time_point capturedAt)
{
    std::lock_guard lock(m_mutex);
    AudioBlock block {std::move(samples), m_device.channels, m_device.sampleRate, capturedAt};
    if (!m_started || m_stopped || m_lost)
        return false;
    if (m_drops > 0) {
        --m_drops;
        return false;
    }
    if (m_stalled) {
        m_held.push_back(std::move(block));
        return false;
    }
    return deliverLocked(std::move(block));
}

void FakeAudioCaptureFeed::setStalled(bool stalled)
{
    std::lock_guard lock(m_mutex);
    m_stalled = stalled;
    while (!m_stalled && !m_held.empty() && !m_stopped && !m_lost) {
        AudioBlock block = std::move(m_held.front());
        m_held.pop_front();
        deliverLocked(std::move(block));
    }
}

void FakeAudioCaptureFeed::dropNext(int count)
{
    std::lock_guard lock(m_mutex);
    m_drops = std::max(0, count);
}

void FakeAudioCaptureFeed::loseDevice(AudioCaptureFailure failure)
{
    std::lock_guard lock(m_mutex);
    if (m_lost || m_stopped)
        return;
    m_lost = true;
    m_held.clear();
    if (m_handlers.onFailure)
        m_handlers.onFailure(failure);
}

void FakeAudioCaptureFeed::start()
{
    std::lock_guard lock(m_mutex);
    m_started = !m_stopped;
}

void FakeAudioCaptureFeed::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_held.clear();
}

bool FakeAudioCaptureFeed::deliverLocked(AudioBlock&& block)
{
    if (!m_handlers.onBlock)
        return false;
    m_handlers.onBlock(std::move(block));
    return true;
}

AudioCaptureOpened FakeAudioCapture::open(const AudioCaptureSource& source, const AudioCaptureFormat& format,
    AudioCaptureHandlers handlers)
{
    std::lock_guard lock(m_mutex);
    m_opened.push_back(source);
    m_formats.push_back(format);
    if (m_openFailure)
        return {nullptr, m_openFailure};
    std::optional<FakeAudioDevice> device;
    if (source.kind == AudioCaptureKind::systemSound) {
        device = m_systemSound;
    } else {
        const std::string& name = source.name.empty() ? m_defaultSource : source.name;
        const auto found = std::find_if(m_sources.begin(), m_sources.end(),
            [&name](const FakeAudioDevice& candidate) { return candidate.name == name; });
        if (found != m_sources.end())
            device = *found;
    }
    if (!device)
        return {nullptr, AudioCaptureFailure::sourceMissing};
    if (format.sampleRate > 0)
        device->sampleRate = format.sampleRate;
    if (format.channels > 0)
        device->channels = format.channels;
    m_lastFeed = std::make_shared<FakeAudioCaptureFeed>(*device, std::move(handlers));
    return {std::make_unique<FakeSession>(m_lastFeed), std::nullopt};
}

void FakeAudioCapture::setSources(std::vector<FakeAudioDevice> sources, std::string defaultSource)
{
    std::lock_guard lock(m_mutex);
    m_sources = std::move(sources);
    m_defaultSource = std::move(defaultSource);
}

void FakeAudioCapture::setSystemSound(std::optional<FakeAudioDevice> monitor)
{
    std::lock_guard lock(m_mutex);
    m_systemSound = std::move(monitor);
}

void FakeAudioCapture::setOpenFailure(std::optional<AudioCaptureFailure> failure)
{
    std::lock_guard lock(m_mutex);
    m_openFailure = failure;
}

std::vector<AudioCaptureSource> FakeAudioCapture::openedSources() const
{
    std::lock_guard lock(m_mutex);
    return m_opened;
}

std::vector<AudioCaptureFormat> FakeAudioCapture::openedFormats() const
{
    std::lock_guard lock(m_mutex);
    return m_formats;
}

std::shared_ptr<FakeAudioCaptureFeed> FakeAudioCapture::lastFeed() const
{
    std::lock_guard lock(m_mutex);
    return m_lastFeed;
}

} // namespace ostrel
