/*
 * Each entry point leads to shield(), which looks at the current window afresh: a usable id is
 * reported once, a missing one arms a timer that calls shield() again.
 */
#include "CaptureShield.hpp"

#include "Support/Clock.hpp"
#include "Support/MainTimer.hpp"

#include <limits>

namespace ostrel {

namespace {

constexpr std::chrono::seconds waitLimit {2};
constexpr std::chrono::milliseconds retryDelay {50};

} // namespace

ShieldWindow::~ShieldWindow() = default;

CaptureShield::CaptureShield(MainTimer& timer, Clock& clock)
    : m_timer(timer)
    , m_clock(clock)
    , m_self(std::make_shared<CaptureShield*>(this))
{
}

CaptureShield::~CaptureShield() = default;

void CaptureShield::moveToWindow(ShieldWindow* window)
{
    m_window = window;
    m_waiting = false;
    m_waitUntil.reset();
    if (m_window) {
        shield();
        return;
    }
    // Without an earlier report there is nothing to take back, so the callback hears nothing.
    if (!m_reported)
        return;
    m_reported.reset();
    if (m_onWindow)
        m_onWindow(std::nullopt);
}

void CaptureShield::shield()
{
    if (!m_window)
        return;
    m_window->holdAbove(title);
    const std::uint64_t number = m_window->number();
    // An id beyond 32 bits is no X id; it is treated as none rather than cut short.
    if (number < 1 || number > std::numeric_limits<std::uint32_t>::max()) {
        const auto now = m_clock.steadyNow();
        if (!m_waitUntil)
            m_waitUntil = now + waitLimit;
        if (now < *m_waitUntil && !m_waiting) {
            m_waiting = true;
            // The shield keeps the owning pointer, so its destruction expires this one and a late
            // timer does nothing.
            m_timer.after(retryDelay, [self = std::weak_ptr<CaptureShield*>(m_self)] {
                const std::shared_ptr<CaptureShield*> alive = self.lock();
                if (!alive)
                    return;
                (*alive)->m_waiting = false;
                (*alive)->shield();
            });
        }
        return;
    }
    // A later loss of the id then gets a full two seconds again.
    m_waitUntil.reset();
    const auto window = static_cast<std::uint32_t>(number);
    if (m_reported == window)
        return;
    // Set before the callback runs, so shielded() is already true inside it.
    m_reported = window;
    if (m_onWindow)
        m_onWindow(window);
}

} // namespace ostrel
