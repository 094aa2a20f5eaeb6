/*
 * Moves stream callbacks to the installed handlers, with m_gate guarding the state but not held
 * while a handler runs. A screen frame is pushed into m_draws, and a scheduled drainFrames takes
 * it out and runs it through deliver. Jobs of scheduleOnce pass through deliver as well, which
 * records the working thread so that close can wait for it. Install the handlers before calling
 * open, or early sound blocks find no handler and are dropped.
 */
#include "Capture/DisplayStreamSink.hpp"

#include "Audio/SystemAudioSamples.hpp"

#include <utility>

namespace ostrel {

namespace {

bool isDrawable(std::optional<int> status)
{
    // A frame without a status is judged by its buffer alone.
    if (!status)
        return true;
    switch (static_cast<ScreenFrameStatus>(*status)) {
    case ScreenFrameStatus::complete:
    case ScreenFrameStatus::idle:
    case ScreenFrameStatus::started:
        return true;
    case ScreenFrameStatus::blank:
    case ScreenFrameStatus::suspended:
    case ScreenFrameStatus::stopped:
        return false;
    }
    // Reached by a number that matches no enumerator; such a frame is not drawn.
    return false;
}

} // namespace

DisplayStreamSink::DisplayStreamSink(Schedule drawQueue) : m_schedule(std::move(drawQueue)), m_drawQueue(drawQueueLabel) {}

std::shared_ptr<DisplayStreamSink> DisplayStreamSink::create(Schedule drawQueue)
{
    // The constructor is private, so std::make_shared could not call it.
    return std::shared_ptr<DisplayStreamSink>(new DisplayStreamSink(std::move(drawQueue)));
}

void DisplayStreamSink::setHandlers(FrameHandler onBuffer, AudioHandler onAudio, StopHandler onStop,
    StopHandler onAudioLost, StopHandler onWaiting)
{
    m_draws.setHandler(std::move(onBuffer));
    const std::lock_guard lock(m_gate);
    m_onAudio = std::move(onAudio);
    m_onStop = std::move(onStop);
    m_onAudioLost = std::move(onAudioLost);
    m_onWaiting = std::move(onWaiting);
}

void DisplayStreamSink::open()
{
    const std::lock_guard lock(m_gate);
    m_accepting = true;
}

void DisplayStreamSink::close()
{
    {
        std::unique_lock lock(m_gate);
        // Turned off before the wait, so deliver starts nothing new meanwhile. The thread
        // comparison lets a handler close its own sink without waiting for itself.
        m_accepting = false;
        // A frame being drawn is drawn to its end before the sink counts as closed: its handler
        // reaches the preview's executor, which the owner may let go once the stream is stopped.
        m_delivered.wait(lock, [this] { return !m_delivering || m_deliveringThread == std::this_thread::get_id(); });
    }
    m_draws.clear();
}

bool DisplayStreamSink::isAccepting() const
{
    const std::lock_guard lock(m_gate);
    return m_accepting;
}

std::optional<int> DisplayStreamSink::frameStatus(const ScreenFrame& frame)
{
    return frame.status;
}

void DisplayStreamSink::streamDidOutputScreen(const ScreenFrame& frame) noexcept
{
    if (!isAccepting() || !frame.buffer || !isDrawable(frameStatus(frame)))
        return;
    // Only a push that answers true schedules a drain; the loop in drainFrames also takes frames
    // that arrive while it runs.
    if (!m_draws.push(frame))
        return;
    std::weak_ptr<DisplayStreamSink> weak = weak_from_this();
    auto drain = [weak] {
        if (const auto sink = weak.lock())
            sink->drainFrames();
    };
    try {
        if (m_schedule)
            m_schedule(std::move(drain));
        else
            m_drawQueue.post(std::move(drain));
    } catch (...) {
        // Without a drain the frame stays pending and the next one schedules again.
        m_draws.clear();
    }
}

void DisplayStreamSink::scheduleOnce(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_gate);
        if (std::exchange(m_scheduled, true))
            return;
    }
    std::weak_ptr<DisplayStreamSink> weak = weak_from_this();
    auto run = [weak, job = std::move(job)] {
        const auto sink = weak.lock();
        if (!sink)
            return;
        {
            const std::lock_guard lock(sink->m_gate);
            // Cleared before the job runs and even if the gate is closed. Otherwise a call made
            // during the job would be dropped, and a closed gate would block later calls for good.
            sink->m_scheduled = false;
        }
        static_cast<void>(sink->deliver(job));
    };
    if (m_schedule)
        m_schedule(std::move(run));
    else
        m_drawQueue.post(std::move(run));
}

void DisplayStreamSink::streamDidOutputAudio(const AudioSampleBuffer& block) noexcept
{
    AudioHandler handler;
    {
        const std::lock_guard lock(m_gate);
        if (!m_accepting)
            return;
        // Copied under the lock and called outside it, so the handler may call back into the sink
        // without a deadlock.
        handler = m_onAudio;
    }
    if (!handler)
        return;
    try {
        handler(SystemAudioSamples::floats(block));
    } catch (...) {
        // A block that cannot be handed on is a lost reading, nothing more.
    }
}

void DisplayStreamSink::streamDidStop(const std::string& message) noexcept
{
    report(&DisplayStreamSink::m_onStop, message);
}

void DisplayStreamSink::streamDidLoseAudio(const std::string& message) noexcept
{
    report(&DisplayStreamSink::m_onAudioLost, message);
}

void DisplayStreamSink::streamIsWaiting(const std::string& message) noexcept
{
    report(&DisplayStreamSink::m_onWaiting, message);
}

// The member pointer selects which handler to copy. m_accepting is not looked at, so a stop is
// still reported after close.
void DisplayStreamSink::report(StopHandler DisplayStreamSink::*handled, const std::string& message) noexcept
{
    StopHandler handler;
    {
        const std::lock_guard lock(m_gate);
        handler = this->*handled;
    }
    if (!handler)
        return;
    try {
        handler(message);
    } catch (...) {
        // The report reaches the preview through the main thread; a failed post changes nothing.
    }
}

void DisplayStreamSink::drainFrames()
{
    while (isAccepting()) {
        std::optional<StampedDraw<ScreenFrame>> item = m_draws.take();
        if (!item)
            return;
        // The frame may have gone stale between take and here; it is skipped and the loop looks
        // for a newer one.
        if (!m_draws.isCurrent(item->generation))
            continue;
        if (!deliver([&item] { item->deliver(item->value); }))
            break;
    }
    // Reached once the gate has closed, so that no frame stays waiting for the next open.
    m_draws.clear();
}

bool DisplayStreamSink::deliver(const std::function<void()>& job)
{
    {
        // The gate check and the delivering mark share one lock: close either sees the mark and
        // waits, or has already shut the gate and the job does not run.
        const std::lock_guard lock(m_gate);
        if (!m_accepting)
            return false;
        m_delivering = true;
        m_deliveringThread = std::this_thread::get_id();
    }
    job();
    {
        const std::lock_guard lock(m_gate);
        m_delivering = false;
    }
    m_delivered.notify_all();
    return true;
}

} // namespace ostrel
