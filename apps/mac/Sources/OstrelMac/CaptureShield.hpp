// Keeps the prompter's window out of the studio's capture: it holds the window above ordinary
// windows under the title "Ostrel prompter", waits for the window's X id, and reports each new id
// (and none when the window goes away) to the callback, which hands it to the studio controller;
// every screen preview then leaves that window out of its picture. X11 has no per-window sharing
// setting, so other programs that record the screen still see the prompter.
//
// A window may not have its id at once. The first look without one starts a 2-second wait with a
// retry every 50 ms (one pending at a time, holding the shield weakly); after those 2 seconds the
// shield still looks again on every later update and window event, so an id that comes late is
// reported all the same. Until an id is reported, `shielded()` is false and the prompter says so.
//
// Main thread; nothing throws.
#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class Clock;
class MainTimer;

// The window the shield works on: the prompter's own top-level window, or a fake in tests.
class ShieldWindow {
public:
    virtual ~ShieldWindow();
    // Sets what differs; a window already above others under that title is left alone.
    virtual void holdAbove(const QString& title) = 0;
    // The window's X id; 0 while it has none.
    [[nodiscard]] virtual std::uint64_t number() const = 0;
};

class CaptureShield final {
public:
    using OnWindow = std::function<void(std::optional<std::uint32_t> window)>;

    static constexpr const char* title = "Ostrel prompter";

    CaptureShield(MainTimer& timer, Clock& clock);
    ~CaptureShield();
    CaptureShield(const CaptureShield&) = delete;
    CaptureShield& operator=(const CaptureShield&) = delete;

    void setOnWindow(OnWindow onWindow) { m_onWindow = std::move(onWindow); }
    // The shield's window changed (none: it left its window); restarts the wait for an id.
    void moveToWindow(ShieldWindow* window);
    // Applies the window's level and title and reports its id when it is new.
    void shield();

    [[nodiscard]] const std::optional<std::uint32_t>& reported() const { return m_reported; }
    [[nodiscard]] bool shielded() const { return m_reported.has_value(); }
    [[nodiscard]] bool retryPending() const { return m_waiting; }

private:
    MainTimer& m_timer;
    Clock& m_clock;
    OnWindow m_onWindow;
    ShieldWindow* m_window = nullptr;
    std::optional<std::uint32_t> m_reported;
    bool m_waiting = false;
    std::optional<std::chrono::steady_clock::time_point> m_waitUntil; // none: no wait running
    std::shared_ptr<CaptureShield*> m_self;                            // what retries hold weakly
};

} // namespace ostrel
