// The program encoder: one ffmpeg child that takes raw BGRA frames on its input at a steady rate,
// whatever rate the compositor draws at. The child counts its input's frames, so frame n must show
// what was captured n frame intervals after the launch's origin (the instant its microphone pipe's
// first sample stands for, else the launch itself): each slot is sent `captureDelay` after its
// time with the newest picture captured by then, the picture before it when none newer came (a
// missed frame), and slots a busy child let pass are caught up with that picture rather than
// skipped, so the picture never moves against the sound. A child that dies after publishing began
// is relaunched `restartWait` after it ended, so restarts never come in a burst, at most five
// times in the session's life. While a slow child holds the writes up, pictures beyond those held
// give way; the child's own input queue stays a few frames long (Publisher's encoder arguments).
// Those that give way once the child has kept up (begun its output and taken every slot due) are
// dropped pictures, logged at most every 10 s. Before, the child is still starting (probing its
// inputs, opening its encoder and output, then catching up with the slots that passed meanwhile):
// what gives way then is the start's, not a running encoder's miss. Label, message and failure
// are the studio's sentences, with the stream key removed. Pacing runs on the monotonic clock.
//
// Create with std::make_shared. Every member is safe from any thread; the worker never holds the
// lock while it launches, writes, ends a child or pauses. stop() waits up to 2 s for the worker.
#pragma once

#include "Composite/LiveFrameSink.hpp"
#include "Live/PublishPipe.hpp"
#include "Support/Clock.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

namespace ostrel {

struct EncoderFrameFreshness {
    void append() { fresh = true; }
    void tick()
    {
        if (!fresh)
            ++missedFrames;
        fresh = false;
    }
    bool fresh = false;
    std::int64_t missedFrames = 0;
};

class PublishSession final : public LiveFrameSink, public std::enable_shared_from_this<PublishSession> {
public:

    // How long after its time a slot is sent: what a picture may take from its capture to here,
    // as long as the microphone pipe waits for its sound.
    static constexpr double captureDelay = 0.06;
    // Pictures held for the slots still to come (about three at 60 a second); older ones give way
    // when more wait, as behind a stalled child, and the slots they were captured after keep the
    // picture before them.
    static constexpr std::size_t heldPictures = 8;
    // Seconds from a child's end to the launch of the next (the clock's own seconds).
    static constexpr double restartWait = 1.0;
    // The least time between two log lines about dropped pictures.
    static constexpr double droppedLogInterval = 10.0;
    using Launch = std::function<std::shared_ptr<PublishPipe>(const std::string&, const std::vector<std::string>&)>;

    PublishSession(std::string program, std::vector<std::string> arguments, int width, int height,
        std::optional<std::string> streamKey, double readyDelay, double frameInterval, const Clock& clock,
        std::function<void()> pause, Launch launch);

    void start() override;
    void stop() override;
    bool append(std::string_view bgra, int width, int height) override;
    // A picture without a capture time counts as captured when it arrives.
    bool appendCaptured(std::string_view bgra, int width, int height, std::optional<double> capturedAt) override;
    bool isRunning() const override;
    bool ready() const override;
    std::string label() const override;
    std::string message() const override;
    std::string failure() const override;
    std::int64_t frames() const override;

    [[nodiscard]] std::int64_t missedFrames() const;
    // Pictures that gave way, unsent, while a child that had kept up held the writes up.
    [[nodiscard]] std::int64_t droppedPictures() const;
    [[nodiscard]] int retryCount() const;
    [[nodiscard]] std::uint32_t liveBitrateBps() const;
    [[nodiscard]] bool started() const;
    [[nodiscard]] bool cancelled() const;
    [[nodiscard]] int canvasWidth() const { return m_canvasWidth; }
    [[nodiscard]] int canvasHeight() const { return m_canvasHeight; }

    // Letterboxes a frame onto the canvas (nearest lower pixel, even bars).
    [[nodiscard]] static std::string fit(std::string_view bgra, int width, int height, int canvasWidth, int canvasHeight);

private:
    struct HeldPicture {
        double capturedAt = 0;
        std::shared_ptr<const std::string> bytes;
    };

    void run();
    void promoteReady(bool running);
    // The log line for pictures dropped since the last one; empty when none is due.
    [[nodiscard]] std::string droppedPicturesLine();
    void restartSlots(const std::shared_ptr<PublishPipe>& pipe);
    [[nodiscard]] std::chrono::steady_clock::time_point slotTime() const;
    // The picture of the slot at `time` (monotonic seconds); none before the first picture.
    [[nodiscard]] std::shared_ptr<const std::string> pictureAt(double time);

    const std::string m_program;
    const std::vector<std::string> m_arguments;
    const int m_canvasWidth;
    const int m_canvasHeight;
    const std::optional<std::string> m_streamKey;
    const double m_readyDelay;
    const double m_frameInterval;
    const Clock& m_clock;
    const std::function<void()> m_pause;
    const Launch m_launch;

    mutable std::mutex m_lock;
    std::deque<HeldPicture> m_pictures;
    std::shared_ptr<const std::string> m_latest;
    EncoderFrameFreshness m_freshness;
    std::chrono::steady_clock::time_point m_origin;
    std::int64_t m_slot = 0;
    std::shared_ptr<PublishPipe> m_pipe;
    bool m_cancel = false;
    bool m_started = false;
    bool m_sent = false;
    bool m_processArmed = false;
    // The current child has kept up once since its launch.
    bool m_keptUp = false;
    std::uint32_t m_reconnects = 0;
    std::optional<std::chrono::steady_clock::time_point> m_relaunchAt;
    std::int64_t m_droppedPictures = 0;
    std::int64_t m_droppedLogged = 0;
    std::optional<std::chrono::steady_clock::time_point> m_droppedLoggedAt;
    std::optional<std::chrono::steady_clock::time_point> m_readyAt;
    bool m_finished = false;
    std::counting_semaphore<> m_done{0};
    std::string m_label = "Idle";
    std::string m_message;
    std::string m_failure;
    std::int64_t m_frames = 0;
    bool m_ready = false;
};

} // namespace ostrel
