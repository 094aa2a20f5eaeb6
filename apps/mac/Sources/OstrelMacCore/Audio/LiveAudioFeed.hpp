// The live microphone pipe: a named pipe in a folder of its own under the temporary folder, which
// the program encoder reads as 48 kHz 16-bit stereo PCM. Once the encoder opens it, a writer thread
// keeps it fed in real time (silence where no microphone block arrived), so the encoder never
// waits for audio. LiveAudioSource holds the current feed of a live session; AudioEncoderPipe pairs
// the encoder's pipe with its feed. Every member is safe from any thread.
#pragma once

#include "Audio/MicAudioBuffer.hpp"
#include "Live/PublishPipe.hpp"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ostrel {

class LiveAudioFeed {
public:
    static constexpr const char* inputToken = "ostrel-program-microphone.fifo";
    static constexpr int rate = 48000;

    // Creates the folder and the named pipe; throws std::system_error when it cannot.
    LiveAudioFeed();
    ~LiveAudioFeed();
    LiveAudioFeed(const LiveAudioFeed&) = delete;
    LiveAudioFeed& operator=(const LiveAudioFeed&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    void start(double connectionTimeout, std::function<void()> onFailure);
    void stop();
    void append(const MicAudioBuffer& buffer);
    [[nodiscard]] std::string failure() const;

private:
    void run(double connectionTimeout);
    void fail(const std::string& text);

    std::string m_folder;
    std::string m_path;
    mutable std::mutex m_lock;
    std::deque<float> m_queue;
    std::function<void()> m_onFailure;
    std::string m_failure;
    bool m_started = false;
    std::atomic<bool> m_stopped = false;
    std::mutex m_joinLock;
    std::thread m_writer;
};

class LiveAudioSource {
public:
    // Stops the current feed and makes a new one; throws when the pipe cannot be created.
    std::shared_ptr<LiveAudioFeed> replace();
    [[nodiscard]] std::string failure() const;
    void setFailure(std::string text);
    void appendMicrophone(const MicAudioBuffer& buffer);
    void stop();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<LiveAudioFeed> m_feed;
    std::string m_storedFailure;
};

class AudioEncoderPipe final : public PublishPipe {
public:
    AudioEncoderPipe(std::shared_ptr<PublishPipe> pipe, std::shared_ptr<LiveAudioFeed> feed);
    bool write(std::string_view bytes) override;
    bool isRunning() override;
    void terminate() override;

private:
    std::shared_ptr<PublishPipe> m_pipe;
    std::shared_ptr<LiveAudioFeed> m_feed;
};

} // namespace ostrel
