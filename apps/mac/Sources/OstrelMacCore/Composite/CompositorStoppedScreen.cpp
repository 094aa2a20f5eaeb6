// The program's pace once the screen stream has stopped by itself. Program frames are drawn as the
// screen's pictures come, so a stream that ends mid-take would leave the take without pictures
// until its Stop, which then had to encode every missed slot at once within the finish's limits:
// on a busy machine the picture ended seconds before the sound. Here the last screen picture goes
// on to the outputs at the record rate instead, while the take runs.
#include "Composite/Compositor.hpp"

#include "Support/Log.hpp"

#include <algorithm>
#include <chrono>

namespace ostrel {

void Compositor::noteScreenStopped(const std::string& why)
{
    bool recording = false;
    {
        const std::lock_guard lock(m_mutex);
        m_screenStoppedAt = secondsNow();
        recording = m_recorder != nullptr && m_displayFrame.has_value() && !m_captureHeld;
        if (!m_stoppedScreenPacer.joinable())
            m_stoppedScreenPacer = std::jthread([this](std::stop_token stop) { keepStoppedScreen(stop); });
    }
    m_stoppedScreenWake.notify_all();
    Log::write(recording ? "Recording: the screen stopped during the take (" + why
                               + "); the take keeps its last picture of the screen until Stop."
                         : "Screen: the screen stopped (" + why + ").");
}

bool Compositor::standsInForStoppedScreenLocked() const
{
    return m_screenStoppedAt && (m_displayFrame || m_keptScreen) && !m_captureHeld && outputsTakeFramesLocked();
}

void Compositor::keepStoppedScreen(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    auto next = std::chrono::steady_clock::now();
    while (m_stoppedScreenWake.wait(lock, stop, [this] { return standsInForStoppedScreenLocked(); })) {
        // The last picture may still be the one kept uncopied while nothing took it.
        takeKeptScreenLocked();
        if (m_displayFrame) {
            const double now = secondsNow();
            m_displayFrame->capturedAt = now;
            m_displayFrame->arrivedAt = now;
            static_cast<void>(drawLocked(Feed::screen, Draw::outputs));
        }
        // A late slot moves the schedule on; the recorder repeats the picture for slots it missed.
        const auto slot = std::chrono::nanoseconds(std::chrono::seconds(1)) / RecordRates::rawValue(m_pace.rate);
        next = std::max(next + slot, std::chrono::steady_clock::now());
        m_stoppedScreenWake.wait_until(lock, stop, next, [] { return false; });
    }
}

} // namespace ostrel
