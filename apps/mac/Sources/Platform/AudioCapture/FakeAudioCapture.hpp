// Audio capture that a test drives: the sources it lists, opens that fail, and for each opened
// session a feed whose blocks the test delivers on its own thread, with stalls (blocks held back
// until the stall ends), drops (blocks lost) and a device that goes away.
#pragma once

#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/CaptureDevices/FakeFeedFaults.hpp"

#include <mutex>

namespace ostrel {

struct FakeAudioDevice {
    std::string name;
    std::string description;
    int sampleRate = 48000;
    int channels = 1;
};

class FakeAudioCaptureFeed {
public:
    FakeAudioCaptureFeed(FakeAudioDevice device, AudioCaptureHandlers handlers);

    [[nodiscard]] const FakeAudioDevice& device() const { return m_device; }
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] bool isStopped() const;

    // One block of interleaved samples in the device's format. Delivered on the calling thread
    // when the session runs; held while stalled; lost while dropping, before start, after stop
    // or after a loss. True when the handler ran.
    bool deliver(std::vector<float> samples, std::chrono::steady_clock::time_point capturedAt);
    // Ending a stall delivers the held blocks in order.
    void setStalled(bool stalled);
    void dropNext(int count);
    // The handler's onFailure runs once; nothing is delivered afterwards.
    void loseDevice(AudioCaptureFailure failure = AudioCaptureFailure::sourceLost);

    void start();
    void stop();

private:
    bool deliverLocked(AudioBlock&& block);

    const FakeAudioDevice m_device;
    const AudioCaptureHandlers m_handlers;
    detail::FakeFeedFaults<AudioBlock> m_faults;
};

class FakeAudioCapture final : public AudioCapture {
public:
    AudioCaptureOpened open(const AudioCaptureSource& source, const AudioCaptureFormat& format,
        AudioCaptureHandlers handlers) override;

    void setSources(std::vector<FakeAudioDevice> sources, std::string defaultSource);
    // The monitor of the default output; none means there is no output.
    void setSystemSound(std::optional<FakeAudioDevice> monitor);
    // While set, every open fails with it.
    void setOpenFailure(std::optional<AudioCaptureFailure> failure);

    [[nodiscard]] std::vector<AudioCaptureSource> openedSources() const;
    [[nodiscard]] std::vector<AudioCaptureFormat> openedFormats() const;
    // The feed of the newest session; null before the first successful open.
    [[nodiscard]] std::shared_ptr<FakeAudioCaptureFeed> lastFeed() const;

private:
    mutable std::mutex m_mutex;
    std::vector<FakeAudioDevice> m_sources;
    std::string m_defaultSource;
    std::optional<FakeAudioDevice> m_systemSound;
    std::optional<AudioCaptureFailure> m_openFailure;
    std::vector<AudioCaptureSource> m_opened;
    std::vector<AudioCaptureFormat> m_formats;
    std::shared_ptr<FakeAudioCaptureFeed> m_lastFeed;
};

} // namespace ostrel
