// Sound output for tests: keeps every frame written, holds at most `capacityFrames` not yet heard
// (a write beyond that blocks, as a real stream's does), and hears frames only when the test
// advances its clock. Can refuse to open. Any thread.
#pragma once

#include "Platform/AudioPlayback/AudioOutput.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ostrel {

class FakeAudioOutputs final : public AudioOutputs {
public:
    explicit FakeAudioOutputs(std::size_t capacityFrames = 12000);

    std::unique_ptr<AudioOutputStream> open(int sampleRate, int channels, const std::string& name) override;

    bool refuseOpen = false;

    // Hears `duration` worth of frames (fewer when fewer are queued: the clock then stands, as an
    // underrun does).
    void advance(std::chrono::nanoseconds duration);
    // Frames written and not heard yet, of the stream open now.
    [[nodiscard]] std::size_t queuedFrames() const;
    // Every sample heard since the last flush, interleaved.
    [[nodiscard]] std::vector<float> heard() const;
    [[nodiscard]] int channels() const;
    [[nodiscard]] int opened() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

struct FakeAudioOutputs::Shared {
    mutable std::mutex lock;
    std::condition_variable room;
    std::size_t capacityFrames = 0;
    int sampleRate = 48000;
    int channels = 2;
    int opened = 0;
    std::vector<float> samples; // written since the last flush
    std::uint64_t heardFrames = 0;
    bool interrupted = false;
    double carry = 0; // fractions of a frame not heard yet
};

} // namespace ostrel
