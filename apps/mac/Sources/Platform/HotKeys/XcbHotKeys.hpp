// Hot keys on X11: each chord is a passive key grab on the root window, made once for every
// combination of the Caps Lock and Num Lock states so that those locks do not hide the chord.
// Ctrl stands for the platform's Command modifier and Super for its Control modifier. One
// connection of its own and one event thread, stopped and joined by the destructor.
#pragma once

#include "Platform/HotKeys/HotKeys.hpp"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ostrel {

class XcbHotKeys final : public HotKeys {
public:
    XcbHotKeys();
    ~XcbHotKeys() override;

    std::vector<std::optional<std::uint32_t>> hold(const std::vector<HotKeyAction>& actions) override;
    void setHandler(Handler handler) override;
    [[nodiscard]] std::optional<std::string> limit() const override;

    // One chord on its own, beside those held.
    std::optional<std::uint32_t> registerHotKey(const HotKeyChord& chord);
    void unregisterHotKey(std::uint32_t id);

    // False when no X server could be reached; every registration is then refused.
    [[nodiscard]] bool connected() const;

    struct Connection;

private:
    struct Grab {
        std::vector<std::uint8_t> keycodes;
        std::uint16_t modifiers = 0;
    };

    void run(std::stop_token stop);
    void deliver(std::uint8_t keycode, std::uint16_t state);
    void ungrab(const Grab& grab);

    std::unique_ptr<Connection> m_connection;
    std::mutex m_mutex;
    Handler m_handler;
    std::map<std::uint32_t, Grab> m_grabs;
    std::map<std::uint8_t, bool> m_down;
    std::uint32_t m_nextID = 1;
    std::vector<std::uint32_t> m_held;
    std::mutex m_holding;
    std::jthread m_thread;
};

} // namespace ostrel
