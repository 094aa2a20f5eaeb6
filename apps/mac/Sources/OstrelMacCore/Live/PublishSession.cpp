/*
 * Paces captured pictures into a child encoder from one detached worker thread. Callers hand
 * pictures to appendCaptured(), which scales them to the canvas and queues them; run() picks one
 * for a due slot, writes it with the lock released, and replaces a child that died. m_lock guards
 * the queue, the schedule, the overload counts and the status strings, and the private helpers
 * that run() calls expect it to be held already. The worker learns of a stop through m_cancel and
 * reports that it has left through m_done.
 */
#include "Live/PublishSession.hpp"

#include "Live/GoLiveStatus.hpp"
#include "Live/PictureStream.hpp"
#include "Live/Publisher.hpp"
#include "Support/Log.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <thread>

namespace ostrel {

using Seconds = std::chrono::duration<double>;

static std::chrono::steady_clock::duration steadyDuration(double seconds)
{
    // The cast drops the fraction of a clock tick. slotTime() multiplies by the slot number before
    // converting, so the loss stays under one tick and does not add up over a long stream.
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(seconds));
}

static double monotonicSeconds(std::chrono::steady_clock::time_point time)
{
    return Seconds(time.time_since_epoch()).count();
}

static std::string opaqueBlack(int width, int height)
{
    std::string canvas(std::size_t(width) * height * 4, '\0');
    for (std::size_t i = 3; i < canvas.size(); i += 4)
        canvas[i] = char(0xFF);
    return canvas;
}

static int evenCanvas(int side)
{
    return std::max(2, side - side % 2);
}

// The clock is kept by reference and the worker is detached, so the clock must outlive the worker,
// not just the owner's pointer. An empty pause becomes a 5 ms sleep, which sets how finely the
// worker polls for a due slot.
PublishSession::PublishSession(std::string program, std::vector<std::string> arguments, int width, int height,
    std::optional<std::string> streamKey, double readyDelay, double frameInterval, const Clock& clock, std::function<void()> pause,
    Launch launch)
    : m_program(std::move(program))
    , m_arguments(std::move(arguments))
    , m_canvasWidth(evenCanvas(width))
    , m_canvasHeight(evenCanvas(height))
    , m_streamKey(std::move(streamKey))
    , m_readyDelay(readyDelay)
    , m_frameInterval(frameInterval)
    , m_clock(clock)
    , m_pause(pause ? std::move(pause) : std::function<void()>([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }))
    , m_launch(std::move(launch))
    , m_origin(m_clock.steadyNow())
{
}

std::string PublishSession::fit(std::string_view bgra, int width, int height, int canvasWidth, int canvasHeight)
{
    if (width == canvasWidth && height == canvasHeight)
        return std::string(bgra.substr(0, std::size_t(width) * height * 4));
    // The smaller ratio lets the whole picture fit: 640x480 on 1280x720 gives min(2, 1.5) = 1.5,
    // so 960x720 is drawn with a left bar of (1280 - 960) / 2 = 160.
    const double scale = std::min(double(canvasWidth) / width, double(canvasHeight) / height);
    const auto drawn = [](double side, int limit) {
        int value = std::max(2, int(side));
        value -= value % 2;
        return std::min(value, limit);
    };
    const int drawnWidth = drawn(scale * width, canvasWidth);
    const int drawnHeight = drawn(scale * height, canvasHeight);
    const auto half = [](int spare) {
        const int value = spare / 2;
        return value - value % 2;
    };
    const int left = half(canvasWidth - drawnWidth);
    const int top = half(canvasHeight - drawnHeight);
    std::string canvas = opaqueBlack(canvasWidth, canvasHeight);
    for (int y = 0; y < drawnHeight; ++y) {
        const int sourceY = std::min(int((long long)y * height / drawnHeight), height - 1);
        const int targetY = y + top;
        if (targetY < 0 || targetY >= canvasHeight)
            continue;
        for (int x = 0; x < drawnWidth; ++x) {
            const int sourceX = std::min(int((long long)x * width / drawnWidth), width - 1);
            const int targetX = x + left;
            if (targetX < 0 || targetX >= canvasWidth)
                continue;
            const std::size_t from = (std::size_t(sourceY) * width + sourceX) * 4;
            const std::size_t to = (std::size_t(targetY) * canvasWidth + targetX) * 4;
            if (from + 4 <= bgra.size())
                canvas.replace(to, 4, bgra.substr(from, 4));
        }
    }
    return canvas;
}

bool PublishSession::append(std::string_view bgra, int width, int height)
{
    return appendCaptured(bgra, width, height, std::nullopt);
}

bool PublishSession::appendCaptured(std::string_view bgra, int width, int height, std::optional<double> capturedAt)
{
    if (width < 2 || height < 2 || bgra.size() < std::size_t(width) * height * 4)
        return false;
    {
        // Tested before the costly scaling and again after it, since stop() may come while the
        // lock is free.
        std::lock_guard lock(m_lock);
        if (m_cancel || !m_started)
            return false;
    }
    auto fitted = std::make_shared<const std::string>(fit(bgra, width, height, m_canvasWidth, m_canvasHeight));
    // capturedAt must count seconds on the same steady clock as m_clock, because pictureFor()
    // compares it directly with slot times.
    const double captured = capturedAt.value_or(monotonicSeconds(m_clock.steadyNow()));
    std::lock_guard lock(m_lock);
    if (m_cancel || !m_started)
        return false;
    m_pictures.push_back({captured, std::move(fitted)});
    if (m_pictures.size() > heldPictures)
        m_pictures.pop_front();
    return true;
}

PublishSession::SlotPicture PublishSession::pictureFor(std::int64_t slot)
{
    const double origin = monotonicSeconds(m_origin);
    const double slotAt = monotonicSeconds(slotTime(slot));
    const auto milliseconds = [origin](double time) { return std::int64_t(std::llround((time - origin) * 1000)); };
    // A child's first picture stands for the start of its timeline, where the encoder begins it.
    const bool opening = m_childPictures == 0;
    // Candidates: captured before the next slot's time, and after the time last sent, so that
    // times only go forward (a picture that came later than that is too late). With the compositor
    // at the slot rate, whatever its phase, each slot then has one picture of its own.
    const HeldPicture* nearest = nullptr;
    for (const auto& picture : m_pictures) {
        // At 60 a second, slot 6 stands for 100 ms. With 95, 108 and 118 held and 92 sent last,
        // 118 is left for a later slot and 95 wins, 5 ms away against 8. Slot 7, at 116.7, then
        // takes 118, and 108 is dropped with it.
        if (picture.capturedAt >= slotAt + m_frameInterval)
            continue;
        if (!opening && milliseconds(picture.capturedAt) <= m_lastMilliseconds)
            continue;
        if (!nearest || std::abs(picture.capturedAt - slotAt) < std::abs(nearest->capturedAt - slotAt))
            nearest = &picture;
    }
    SlotPicture chosen;
    if (nearest) {
        chosen = {nearest->bytes, opening ? 0 : milliseconds(nearest->capturedAt), true};
        // nearest points into the deque, so the picture and its time are copied before the erase
        // can move or destroy what it points to.
        m_lastSent = *nearest;
        const double sentAt = nearest->capturedAt;
        std::erase_if(m_pictures, [sentAt](const HeldPicture& picture) { return picture.capturedAt <= sentAt; });
    } else {
        // m_lastSent outlives a relaunch, so a new child with nothing held opens on the last
        // picture sent to the one before it.
        if (!m_lastSent) // nothing captured yet: the opening is black
            m_lastSent = HeldPicture {slotAt, std::make_shared<const std::string>(opaqueBlack(m_canvasWidth, m_canvasHeight))};
        // A repeat must still move time forward. If slot 5 sent a picture captured at 99.6 ms,
        // stamped 100, a repeat for slot 6 at 100 ms goes out as 101.
        chosen = {m_lastSent->bytes, opening ? 0 : std::max(milliseconds(slotAt), m_lastMilliseconds + 1), false};
    }
    m_lastMilliseconds = chosen.milliseconds;
    ++m_childPictures;
    return chosen;
}

std::chrono::steady_clock::time_point PublishSession::slotTime(std::int64_t slot) const
{
    return m_origin + steadyDuration(double(slot) * m_frameInterval);
}

void PublishSession::restartSlots(const std::shared_ptr<PublishPipe>& pipe)
{
    // Slots, stamps and the opening all count from this origin, so they are reset together. Held
    // pictures and the session's counts carry over to the new child.
    m_origin = pipe->timelineOrigin().value_or(m_clock.steadyNow());
    m_slot = 0;
    m_childPictures = 0;
    m_lastMilliseconds = 0;
}

std::string PublishSession::skipLateSlots(std::chrono::steady_clock::time_point now)
{
    // The opening stands for the origin, however late it goes.
    if (m_childPictures == 0)
        return {};
    // At 60 a second, slot 10 is due at 166.7 + 60 = 226.7 ms. If the worker reaches it at 280 it
    // is 53.3 late, so floor(53.3 / 16.7) = 3 slots are skipped and slot 13 is sent now.
    const double late = Seconds(now - slotTime(m_slot) - steadyDuration(captureDelay)).count();
    const auto skipped = std::int64_t(std::floor(late / m_frameInterval));
    // While skips are being watched, slots sent on time are counted as well; without them the
    // share tested below would have no true total.
    if (m_overloadSince)
        m_overloadSlots += 1 + std::max<std::int64_t>(skipped, 0);
    if (skipped <= 0)
        return {};
    const auto firstSkipped = slotTime(m_slot);
    m_slot += skipped;
    // What a child still starting lets pass is no overload.
    if (!m_startedUp)
        return {};
    m_skippedPictures += skipped;
    m_lastSkipAt = now;
    if (!m_overloadSince) {
        m_overloadSince = firstSkipped;
        m_overloadSlots = 1 + skipped;
        m_overloadSkipped = 0;
        m_overloadSaid = false;
    }
    // The time runs from the first skipped slot, so a single stall of a second passes that test at
    // once. For the share, 6 skipped of 60 is enough and 5 is not.
    m_overloadSkipped += skipped;
    // A slot missed now and then on a busy machine is no overload: a share of the slots skipped
    // for a while, or a stall that long, is.
    if (m_overloadSaid || Seconds(now - *m_overloadSince).count() < overloadNotice
        || double(m_overloadSkipped) < overloadShare * double(m_overloadSlots))
        return {};
    m_overloadSaid = true;
    return "Live: the program encoder is overloaded; pictures are being skipped to keep the stream current ("
        + std::to_string(m_overloadSkipped) + " of " + std::to_string(m_overloadSlots) + " so far).";
}

std::string PublishSession::recoveryLine(std::chrono::steady_clock::time_point now)
{
    if (!m_overloadSince || Seconds(now - m_lastSkipAt).count() < recoveryTime)
        return {};
    // Scattered skips that never reached the notice are forgotten without a line, so they do not
    // add to a later overload.
    if (!m_overloadSaid) {
        m_overloadSince.reset();
        return {};
    }
    const auto seconds = std::llround(Seconds(m_lastSkipAt - *m_overloadSince).count());
    std::string line = "Live: the program encoder keeps up again; " + std::to_string(m_overloadSkipped) + " of "
        + std::to_string(m_overloadSlots) + " pictures were skipped over " + std::to_string(seconds) + " s ("
        + std::to_string(m_skippedPictures) + " in this session).";
    m_overloadSince.reset();
    return line;
}

void PublishSession::start()
{
    {
        std::lock_guard lock(m_lock);
        if (m_started)
            return;
        m_started = true;
        m_cancel = false;
    }
    // With a weak pointer, the thread does not revive a session dropped before it runs. Once in
    // run() it holds the session alive, so letting go of the last outside pointer does not end the
    // stream; stop() does.
    std::weak_ptr<PublishSession> weak = weak_from_this();
    std::thread([weak] {
        if (auto self = weak.lock()) {
            self->run();
            self->m_done.release();
        }
    }).detach();
}

void PublishSession::promoteReady(bool running)
{
    // Ready needs a first picture taken by this child and m_readyDelay seconds since. With a delay
    // of 3 and that picture written at 10 s, the first call from 13 s on turns the label to LIVE,
    // if the child still runs.
    if (!m_processArmed || m_ready || !m_readyAt)
        return;
    if (Seconds(m_clock.steadyNow() - *m_readyAt).count() >= m_readyDelay && running) {
        m_ready = true;
        m_label = "LIVE";
        m_message.clear();
    }
}

void PublishSession::run()
{
    for (;;) {
        std::unique_lock lock(m_lock);
        if (m_cancel)
            break;
        const auto pipe = m_pipe;
        const auto now = m_clock.steadyNow();
        const bool sent = m_sent;
        const std::uint32_t reconnects = m_reconnects;
        // The restart wait is made of short pauses instead of one long sleep, so a stop() during
        // it is seen on the next pass.
        if (!pipe && m_relaunchAt && now < *m_relaunchAt) {
            lock.unlock();
            m_pause();
            continue;
        }
        if (!pipe) {
            m_relaunchAt.reset();
            lock.unlock();
            auto launched = m_launch(m_program, m_arguments);
            lock.lock();
            if (!launched) {
                m_failure = "ffmpeg did not start";
                m_message = "ffmpeg did not start";
                m_label = "Idle";
                m_cancel = true;
                m_finished = true;
                return;
            }
            // stop() may have come during the launch and found no pipe to end, so the new child is
            // ended here instead of being left running.
            if (m_cancel) {
                m_finished = true;
                lock.unlock();
                launched->terminate();
                return;
            }
            m_pipe = launched;
            m_readyAt.reset();
            m_ready = false;
            m_processArmed = false;
            m_startedUp = false;
            restartSlots(launched);
            continue;
        }
        const bool due = now >= slotTime(m_slot) + steadyDuration(captureDelay);
        std::string logLine;
        SlotPicture picture;
        std::string opening;
        if (due) {
            logLine = skipLateSlots(now);
            if (m_childPictures == 0)
                opening = PictureStream::header(m_canvasWidth, m_canvasHeight, m_frameInterval);
            picture = pictureFor(m_slot);
            ++m_slot;
        }
        lock.unlock();
        if (!logLine.empty())
            Log::write(logLine);
        if (pipe->isRunning()) {
            if (!picture.bytes) {
                std::string recovered;
                {
                    std::lock_guard relock(m_lock);
                    recovered = recoveryLine(m_clock.steadyNow());
                    promoteReady(pipe->isRunning());
                }
                if (!recovered.empty())
                    Log::write(recovered);
                m_pause();
                continue;
            }
            // A picture taken after the child's output began shows it through its start-up
            // (probing its inputs, opening its encoder and output): from then on, what it lets
            // pass is an overload.
            const bool begun = pipe->outputBegun();
            // A failed write stops the ones after it. A write that blocks on a busy child delays
            // the next pass, and that delay is what skipLateSlots() turns into skipped slots.
            const bool written = (opening.empty() || pipe->write(opening))
                && pipe->write(PictureStream::pictureHeader(picture.milliseconds, picture.bytes->size()))
                && pipe->write(*picture.bytes);
            if (written) {
                std::lock_guard relock(m_lock);
                ++m_frames;
                if (!picture.fresh)
                    ++m_missedFrames;
                m_sent = true;
                m_startedUp = m_startedUp || begun;
                if (!m_processArmed) {
                    m_processArmed = true;
                    m_readyAt = m_clock.steadyNow();
                }
                promoteReady(pipe->isRunning());
            } else {
                {
                    std::lock_guard relock(m_lock);
                    m_failure = "rtmp encoder stopped";
                }
                // A terminated pipe no longer reports that it runs, so the next pass takes the
                // exit path below, with m_failure already set.
                pipe->terminate();
            }
            continue;
        }
        pipe->terminate();
        lock.lock();
        m_pipe.reset();
        // A child ended by stop() is no failure and no cause for another.
        if (m_cancel)
            break;
        // m_sent is never cleared, so once a child has taken a picture, a later child that dies
        // before its own first one is still judged as having published.
        if (GoLiveSession::step(/*cancel=*/false, /*exited=*/true, sent, reconnects) != GoLiveStep::reconnect) {
            m_label = "Idle";
            m_message = Publisher::redact(m_failure.empty() ? "stream ended before it was live" : m_failure, m_streamKey);
            m_cancel = true;
            m_finished = true;
            return;
        }
        ++m_reconnects;
        m_relaunchAt = m_clock.steadyNow() + steadyDuration(restartWait);
        m_label = GoLiveSession::label(GoLiveStep::reconnect, m_reconnects, /*streaming=*/true);
        m_message = "Reconnecting.";
        m_ready = false;
        m_readyAt.reset();
        m_processArmed = false;
    }
    std::shared_ptr<PublishPipe> pipe;
    {
        std::lock_guard lock(m_lock);
        pipe = std::move(m_pipe);
        m_finished = true;
    }
    if (pipe)
        pipe->terminate();
}

void PublishSession::stop()
{
    bool running = false;
    std::shared_ptr<PublishPipe> pipe;
    {
        std::lock_guard lock(m_lock);
        running = m_started && !m_finished;
        // Raised before the child is ended, so a worker that finds the child gone reads it as a
        // stop and launches no other.
        m_cancel = true;
        m_label = "Idle";
        pipe = m_pipe;
    }
    if (pipe)
        pipe->terminate();
    // The permit is put back so that another stop() waiting at the same time gets through too.
    // After 2 s the call returns anyway, and the worker, which holds the session alive, finishes
    // by itself.
    if (running && m_done.try_acquire_for(std::chrono::seconds(2)))
        m_done.release();
}

bool PublishSession::isRunning() const
{
    std::lock_guard lock(m_lock);
    // Also true between two children, while a relaunch is awaited; it turns false on stop() or
    // when the worker gives up.
    return m_started && !m_cancel;
}

bool PublishSession::started() const
{
    std::lock_guard lock(m_lock);
    return m_started;
}

bool PublishSession::cancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancel;
}

bool PublishSession::ready() const
{
    std::lock_guard lock(m_lock);
    return m_ready;
}

std::string PublishSession::label() const
{
    std::lock_guard lock(m_lock);
    return m_label;
}

std::string PublishSession::message() const
{
    std::lock_guard lock(m_lock);
    return m_message;
}

std::string PublishSession::failure() const
{
    std::lock_guard lock(m_lock);
    return m_failure;
}

std::int64_t PublishSession::frames() const
{
    std::lock_guard lock(m_lock);
    // Runs over all children and includes repeated pictures, so missedFrames() is a part of this
    // count.
    return m_frames;
}

std::int64_t PublishSession::missedFrames() const
{
    std::lock_guard lock(m_lock);
    return m_missedFrames;
}

std::int64_t PublishSession::skippedPictures() const
{
    std::lock_guard lock(m_lock);
    return m_skippedPictures;
}

int PublishSession::retryCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_reconnects);
}

std::uint32_t PublishSession::liveBitrateBps() const
{
    // Needs no lock, as the arguments are const. "4500k" gives 4500 * 1000 = 4500000 and "2500000"
    // stays as it is; another suffix, as in "6M", fails the full parse and gives 0.
    const auto found = std::find(m_arguments.begin(), m_arguments.end(), "-b:v");
    if (found == m_arguments.end() || found + 1 == m_arguments.end())
        return 0;
    const std::string& value = *(found + 1);
    std::string digits;
    for (char c : value)
        if (c != 'k')
            digits += c;
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return value.ends_with('k') ? number * 1000 : number;
}

} // namespace ostrel
