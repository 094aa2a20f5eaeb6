// Button, key and held-button motion events of an X server, from XInput 2 raw events on the root
// window: every press and release is reported, however short, whichever window is under the
// pointer. One connection of its own, read by one thread; wake() may come from any thread.
#pragma once

#include "Platform/InputState/InputState.hpp"
#include "Platform/X11/XcbKeyboard.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ostrel {

class XcbInputEvents {
public:
    // None when no X server answers or it lacks XInput 2.2.
    [[nodiscard]] static std::optional<XcbInputEvents> open();

    ~XcbInputEvents();
    XcbInputEvents(XcbInputEvents&& other) noexcept;
    XcbInputEvents& operator=(XcbInputEvents&&) = delete;
    XcbInputEvents(const XcbInputEvents&) = delete;
    XcbInputEvents& operator=(const XcbInputEvents&) = delete;

    // As InputState::watch: the keys are looked up in the key map once, here.
    void watch(const std::vector<std::uint32_t>& keysyms);
    void unwatch();
    [[nodiscard]] std::optional<std::vector<InputEvent>> wait();
    void wake();

private:
    XcbInputEvents(XcbKeyboard keyboard, std::uint8_t opcode, int wakeFd);

    void select(bool motion);
    std::optional<InputEvent> translate(const void* event);
    void readButtonMap();

    XcbKeyboard m_x;
    std::uint8_t m_opcode;
    int m_wakeFd = -1;
    std::map<std::uint8_t, std::size_t> m_keys; // key code to watched key index
    std::array<std::uint8_t, 256> m_buttonMap{}; // device button to the button it acts as
    std::uint32_t m_held = 0; // buttons held, as bits of their (mapped) numbers 1 to 3
    bool m_motion = false;
    std::vector<std::uint32_t> m_times; // server times of the events of the batch being read
};

} // namespace ostrel
