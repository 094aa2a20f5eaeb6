// The live microphone pipe: a named pipe in a folder of its own that the live encoder reads as raw
// 48 kHz 16-bit stereo PCM, both channels alike. Microphone blocks go into a clock-aligned ring
// (LiveAudioRing) anchored at origin(): the pipe's first sample stands for the sound captured then,
// and each later one for 1/48000 s after it, however long the encoder takes to open the pipe or
// to read it. Once the encoder opens the pipe, a writer thread takes 480 frames from the ring
// every 10 ms of the monotonic clock from the feed's making (catching up one chunk a millisecond
// when late) and writes
// them without blocking, so capture never waits for the encoder. A reader more than one second
// behind, a pipe that breaks, a reader that never comes or a capture clock that jumps fails the
// feed once with its sentence, and the failure callback ends the encoder. Broken pipes never raise
// SIGPIPE.
//
// LiveAudioSource holds a live session's current feed; AudioEncoderPipe pairs the encoder's pipe
// with its feed. Every member is safe from any thread; the failure callback runs with no lock held.
#pragma once

#include "Live/LiveAudioRing.hpp"
#include "Audio/MicAudioBuffer.hpp"
#include "Live/PublishPipe.hpp"
#include "Support/Clock.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace ostrel {

class LiveAudioFeed {
public:
    static constexpr const char* inputToken = "ostrel-program-microphone.fifo";
    static constexpr int rate = 48000;
    static constexpr double playoutDelay = 0.06;
    static constexpr std::int64_t playoutDelaySamples = LiveAudioRing::playoutDelaySamples;
    static constexpr std::size_t backlogLimit = 192000; // bytes: one second of the wire format

    // Creates "ostrel-live-audio-<UUID>" (0700, with missing parents) under `root` and the FIFO
    // "microphone.fifo" (0600) in it. Throws the folder creation's own error, or PublishError
    // "The live microphone pipe could not be created." when the FIFO cannot be made (the folder is
    // removed then). The clock drives the connection deadline and the 10 ms schedule.
    explicit LiveAudioFeed(const std::filesystem::path& root, std::shared_ptr<LiveAudioRing> ring = nullptr,
        const Clock& clock = Clock::system());
    ~LiveAudioFeed();
    LiveAudioFeed(const LiveAudioFeed&) = delete;
    LiveAudioFeed& operator=(const LiveAudioFeed&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] const std::filesystem::path& directory() const { return m_directory; }
    // The capture instant the pipe's first sample stands for: one playout delay before the feed
    // was made, so sound captured up to that long before its turn still comes in time.
    [[nodiscard]] std::chrono::steady_clock::time_point origin() const;

    // Starts the writer; only the first call on a feed that is not stopped counts.
    void start(double connectionTimeout, std::function<void()> onFailure);
    // Orderly stop: waits for the writer, which drains what is pending for up to a second, and
    // removes the folder. Never calls the failure callback.
    void stop();
    // Resamples to 48 kHz (the fraction carried to the next block) and places the block by its
    // capture time. Blocks with no samples or an unusable rate are ignored.
    void append(const MicAudioBuffer& buffer);
    [[nodiscard]] std::string failure() const;
    [[nodiscard]] bool connected() const;

    // Removes every "ostrel-live-audio-*" folder under `root` that no other running studio holds
    // (its process id is in the name): what a studio that ended without stopping its feeds left.
    // Another studio of the same user may be live meanwhile, so its folders stay. For the start,
    // before any feed of this process exists.
    static void sweepLeftovers(const std::filesystem::path& root);

    // Float samples to the wire: clamped to -1…1, NaN as silence, ×32768 rounded half away from
    // zero, clamped to 16 bits, each value twice (left, right), little-endian.
    [[nodiscard]] static std::string stereoPCM(const std::vector<float>& samples);

private:
    struct Output;
    // Waits for the encoder to open its end until `connectDeadline`, then writes.
    void run(std::chrono::steady_clock::time_point connectDeadline);
    void writeLoop(int descriptor);
    void pump(Output& output, bool tick, int descriptor);
    void fail(const std::string& sentence);

    std::filesystem::path m_directory;
    std::string m_path;
    std::shared_ptr<LiveAudioRing> m_ring;
    const Clock& m_clock;
    std::chrono::steady_clock::time_point m_scheduleStart;

    mutable std::mutex m_lock;
    int m_descriptor = -1;
    std::atomic<bool> m_stopped = false;
    bool m_started = false;
    std::string m_storedFailure;
    double m_resampleRemainder = 0;
    std::function<void()> m_onFailure;

    std::mutex m_joinLock;
    std::thread m_writer;
};

class LiveAudioSource final : public LiveMicrophoneSink {
public:
    // Stops the current feed and installs a new one in the temporary folder. When that cannot be
    // made, failure() reads "The live microphone pipe could not be created.", no feed is
    // installed and the error is rethrown.
    std::shared_ptr<LiveAudioFeed> replace();
    // The current feed's failure when it has one, else the stored one (which keeps the failure of
    // a feed taken out by stop()).
    [[nodiscard]] std::string failure() const;
    void appendMicrophone(const MicAudioBuffer& buffer) override;
    // Takes the current feed out and stops it.
    void stop();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<LiveAudioFeed> m_feed;
    std::string m_storedFailure;
};

class AudioEncoderPipe final : public PublishPipe {
public:
    AudioEncoderPipe(std::shared_ptr<PublishPipe> pipe, std::shared_ptr<LiveAudioFeed> feed);
    // False without writing once the feed has failed.
    bool write(std::string_view bytes) override;
    // The encoder runs and its feed has not failed.
    bool isRunning() override;
    // Stops the feed, then the encoder.
    void terminate() override;
    // The feed's origin: the encoder's first picture must stand for the same instant.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> timelineOrigin() const override;
    [[nodiscard]] bool outputBegun() const override { return m_pipe->outputBegun(); }

private:
    std::shared_ptr<PublishPipe> m_pipe;
    std::shared_ptr<LiveAudioFeed> m_feed;
};

} // namespace ostrel
