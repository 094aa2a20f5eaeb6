// The output and delegate of every screen stream of one preview. Its gate drops whatever a
// stream delivers while closed (late callbacks of a stopped stream, frames while the picture is
// held); open, it hands sound blocks to the audio handler at once and screen frames through the
// one-frame coalescer to the frame handler on its own draw queue, so a slow compositor sees the
// newest frame and skips the rest. A stop, a loss of sound or a wait reported by the stream
// reaches its handler even while the gate is closed.
//
// Create with create(); the stream holds it strongly, the draw queue only weakly. Callbacks come
// on the stream's sample queue; setHandlers, open and close from any thread.
#pragma once

#include "Capture/PreviewDrawQueue.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Support/SerialQueue.hpp"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class DisplayStreamSink final : public ScreenStreamOutput, public std::enable_shared_from_this<DisplayStreamSink> {
public:
    // A frame with a picture, and the time of its slot.
    using FrameHandler = std::function<void(const ScreenFrame&)>;
    using AudioHandler = std::function<void(const std::vector<float>&)>;
    using StopHandler = std::function<void(const std::string&)>;

    static constexpr const char* drawQueueLabel = "com.ostrel.mac.preview.draw";

    using Schedule = std::function<void(std::function<void()>)>;

    // Drains run on the sink's own serial draw queue, or through `drawQueue` when one is given
    // (tests drive the drains by hand).
    [[nodiscard]] static std::shared_ptr<DisplayStreamSink> create(Schedule drawQueue = {});

    // Installs the frame handler into the coalescer (dropping a waiting frame), then the audio,
    // stop, lost-sound and waiting handlers. The gate stays as it is.
    void setHandlers(FrameHandler onBuffer, AudioHandler onAudio, StopHandler onStop, StopHandler onAudioLost = {},
        StopHandler onWaiting = {});
    void open();
    // Closes the gate, drops a waiting frame and waits for a frame being handed to the handler on
    // another thread; the handlers stay.
    void close();
    [[nodiscard]] bool isAccepting() const;
    // Runs `job` on the draw queue after the frames before it, unless the gate is closed by then;
    // calls made before it ran are served by that one run (their jobs are dropped).
    void scheduleOnce(std::function<void()> job);

    // The stream's status of a frame; none when the stream attached none.
    [[nodiscard]] static std::optional<int> frameStatus(const ScreenFrame& frame);

    void streamDidOutputScreen(const ScreenFrame& frame) noexcept override;
    void streamDidOutputAudio(const AudioSampleBuffer& block) noexcept override;
    void streamDidStop(const std::string& message) noexcept override;
    void streamDidLoseAudio(const std::string& message) noexcept override;
    void streamIsWaiting(const std::string& message) noexcept override;

private:
    explicit DisplayStreamSink(Schedule drawQueue);
    // Hands a report of the stream to the handler in `handled`, whatever the gate.
    void report(StopHandler DisplayStreamSink::*handled, const std::string& message) noexcept;
    void drainFrames();
    // Runs `job` while the gate is open, as a frame is handed on: close() waits for its end.
    [[nodiscard]] bool deliver(const std::function<void()>& job);

    mutable std::mutex m_gate;
    std::condition_variable m_delivered;
    bool m_accepting = false;
    bool m_delivering = false; // the frame handler runs
    bool m_scheduled = false; // a job of scheduleOnce waits on the draw queue
    std::thread::id m_deliveringThread;
    AudioHandler m_onAudio;
    StopHandler m_onStop;
    StopHandler m_onAudioLost;
    StopHandler m_onWaiting;
    PreviewDrawQueue<ScreenFrame> m_draws;
    const Schedule m_schedule;
    // Last, so it is joined before the rest goes away.
    SerialQueue m_drawQueue;
};

} // namespace ostrel
