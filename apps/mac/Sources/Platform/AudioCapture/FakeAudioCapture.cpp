/*
 * Stands in for a sound server with devices and failures set by the caller. open() picks a device
 * and makes a feed, which the returned session and lastFeed() share: the session starts and stops
 * it, while the test pushes blocks or a device loss into it. Both go through m_faults, which holds
 * the started and stopped state and is given the handlers to call.
 */
#include "Platform/AudioCapture/FakeAudioCapture.hpp"

#include <algorithm>

namespace ostrel {

namespace {

// Forwards to a feed it owns jointly with FakeAudioCapture, so a test can still query the feed
// after the session is destroyed.
class FakeSession final : public AudioCaptureSession {
public:
    explicit FakeSession(std::shared_ptr<FakeAudioCaptureFeed> feed)
        : m_feed(std::move(feed))
    {
    }
    // Keeps the interface's promise that destroying a session stops it.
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

// The callback given to m_faults captures this, so a feed has to stay at one address; open()
// creates it in a shared_ptr.
FakeAudioCaptureFeed::FakeAudioCaptureFeed(FakeAudioDevice device, AudioCaptureHandlers handlers)
    : m_device(std::move(device))
    , m_handlers(std::move(handlers))
    , m_faults([this](AudioBlock&& block) { return deliverLocked(std::move(block)); })
{
}

bool FakeAudioCaptureFeed::isStarted() const
{
    return m_faults.isStarted();
}

bool FakeAudioCaptureFeed::isStopped() const
{
    return m_faults.isStopped();
}

bool FakeAudioCaptureFeed::deliver(std::vector<float> samples, std::chrono::steady_clock::time_point capturedAt)
{
    // The block is built inside the lambda, so samples are moved out only if m_faults runs it. It
    // captures by reference and is valid only during this call.
    return m_faults.deliver([&] {
        return AudioBlock {std::move(samples), m_device.channels, m_device.sampleRate, capturedAt};
    });
}

void FakeAudioCaptureFeed::setStalled(bool stalled)
{
    m_faults.setStalled(stalled);
}

void FakeAudioCaptureFeed::dropNext(int count)
{
    m_faults.dropNext(count);
}

void FakeAudioCaptureFeed::loseDevice(AudioCaptureFailure failure)
{
    m_faults.lose([this, failure] {
        if (m_handlers.onFailure)
            m_handlers.onFailure(failure);
    });
}

void FakeAudioCaptureFeed::start()
{
    m_faults.start();
}

void FakeAudioCaptureFeed::stop()
{
    m_faults.stop();
}

bool FakeAudioCaptureFeed::deliverLocked(AudioBlock&& block)
{
    // Without a block handler nobody takes the block, so it counts as not delivered.
    if (!m_handlers.onBlock)
        return false;
    m_handlers.onBlock(std::move(block));
    return true;
}

AudioCaptureOpened FakeAudioCapture::open(const AudioCaptureSource& source, const AudioCaptureFormat& format,
    AudioCaptureHandlers handlers)
{
    std::lock_guard lock(m_mutex);
    // Recorded before any check, so refused opens show up in openedSources() and openedFormats()
    // too, at matching positions.
    m_opened.push_back(source);
    m_formats.push_back(format);
    // The failure is not used up: each open() is refused until setOpenFailure() clears it with
    // nullopt.
    if (m_openFailure)
        return {nullptr, m_openFailure};
    std::optional<FakeAudioDevice> device;
    if (source.kind == AudioCaptureKind::systemSound) {
        device = m_systemSound;
    } else {
        // An empty name means the default source, looked up like any other, so a default that is
        // not in the list ends as sourceMissing.
        const std::string& name = source.name.empty() ? m_defaultSource : source.name;
        const auto found = std::find_if(m_sources.begin(), m_sources.end(),
            [&name](const FakeAudioDevice& candidate) { return candidate.name == name; });
        if (found != m_sources.end())
            device = *found;
    }
    if (!device)
        return {nullptr, AudioCaptureFailure::sourceMissing};
    // Changes this session's copy, not the listed device. A 44100 Hz device opened with rate 16000
    // and channels 0 reports 16000 Hz and its own channel count. Delivered samples are only
    // labelled with that format, not converted.
    if (format.sampleRate > 0)
        device->sampleRate = format.sampleRate;
    if (format.channels > 0)
        device->channels = format.channels;
    // Replaces the feed of the previous open(), which lives on as long as its session or a test
    // holds it.
    m_lastFeed = std::make_shared<FakeAudioCaptureFeed>(*device, std::move(handlers));
    return {std::make_unique<FakeSession>(m_lastFeed), std::nullopt};
}

void FakeAudioCapture::setSources(std::vector<FakeAudioDevice> sources, std::string defaultSource)
{
    // Affects later opens only, since a feed keeps its own copy of its device.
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
