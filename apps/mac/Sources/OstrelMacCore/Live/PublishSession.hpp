// The program encoder: one ffmpeg child that takes the program picture on its input at a steady
// rate of slots, whatever rate the compositor draws at. Each picture goes out in a timed picture
// stream (PictureStream) stamped with its capture time, counted from the child's timeline origin
// (the instant its microphone pipe's first sample stands for, else the launch), so the child places
// it against the sound by that time however late it takes it. Slot n stands for n frame intervals
// after the origin and is sent `captureDelay` after its time, with the held picture captured
// nearest it; when none newer than the last one sent is there, that one is sent again, stamped
// with the slot's time (a missed frame). The schedule stays on the clock: slots a busy child could
// not take in time are skipped, never caught up, so the stream's rate falls but its picture stays
// current. A child's first picture stands for its origin, where its timeline begins. A share of the
// slots skipped for `overloadNotice` by a child through its start-up (it took a picture after its
// output began) means it is overloaded: logged once then and once, with the counts, when it has
// gone `recoveryTime` without a skip. A child that dies after publishing began is relaunched
// `restartWait` after it ended, at most five times in the session's life. Label, message and failure are the studio's sentences, with the stream key
// removed. Pacing runs on the monotonic clock.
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

class PublishSession final : public LiveFrameSink, public std::enable_shared_from_this<PublishSession> {
public:

    // How long after its time a slot is sent: what a picture may take from its capture to here,
    // as long as the microphone pipe waits for its sound.
    static constexpr double captureDelay = 0.06;
    // Pictures held for the slots still to come (about four at 60 a second); the oldest gives way
    // when more come.
    static constexpr std::size_t heldPictures = 8;
    // Seconds from a child's end to the launch of the next (the clock's own seconds).
    static constexpr double restartWait = 1.0;
    // How long a child must go on skipping slots, and what share of them, to count as overloaded,
    // and how long it must go without a skipped slot to count as keeping up again.
    static constexpr double overloadNotice = 1.0;
    static constexpr double overloadShare = 0.1;
    static constexpr double recoveryTime = 2.0;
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
    // Slots skipped because a child through its start-up could not take them in time.
    [[nodiscard]] std::int64_t skippedPictures() const;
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

    // What one slot sends: the picture and the child-timeline milliseconds it stands for.
    struct SlotPicture {
        std::shared_ptr<const std::string> bytes;
        std::int64_t milliseconds = 0;
        bool fresh = false;
    };

    void run();
    void promoteReady(bool running);
    void restartSlots(const std::shared_ptr<PublishPipe>& pipe);
    [[nodiscard]] std::chrono::steady_clock::time_point slotTime(std::int64_t slot) const;
    // Moves the schedule past the slots whose time to be sent has gone by but the last; returns the
    // line to log when that makes an overload begin.
    [[nodiscard]] std::string skipLateSlots(std::chrono::steady_clock::time_point now);
    // The line to log when an overloaded child has kept up long enough; empty otherwise.
    [[nodiscard]] std::string recoveryLine(std::chrono::steady_clock::time_point now);
    // The picture for slot `slot` of the current child, with the lock held.
    [[nodiscard]] SlotPicture pictureFor(std::int64_t slot);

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
    // The last picture sent, for a slot that has none newer.
    std::optional<HeldPicture> m_lastSent;
    std::chrono::steady_clock::time_point m_origin;
    std::int64_t m_slot = 0;
    // Pictures written to the current child, and the time the last one stands for.
    std::int64_t m_childPictures = 0;
    std::int64_t m_lastMilliseconds = 0;
    std::int64_t m_missedFrames = 0;
    std::shared_ptr<PublishPipe> m_pipe;
    bool m_cancel = false;
    bool m_started = false;
    bool m_sent = false;
    bool m_processArmed = false;
    // The current child took a picture after its output began.
    bool m_startedUp = false;
    std::uint32_t m_reconnects = 0;
    std::optional<std::chrono::steady_clock::time_point> m_relaunchAt;
    std::int64_t m_skippedPictures = 0;
    // The skips under way: when they began, the last, the slots and skips since they began, and
    // whether they were said to be an overload.
    std::optional<std::chrono::steady_clock::time_point> m_overloadSince;
    std::chrono::steady_clock::time_point m_lastSkipAt;
    std::int64_t m_overloadSlots = 0;
    std::int64_t m_overloadSkipped = 0;
    bool m_overloadSaid = false;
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
