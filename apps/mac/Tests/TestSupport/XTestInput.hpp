// Sends pointer motion, button and key presses to the X server named by $DISPLAY through the XTest
// extension, as a user would; for the integration tests of the X11 backends.
#pragma once

#include "Platform/X11/XcbKeyboard.hpp"

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace ostrel::testing {

class XTestInput {
public:
    XTestInput();
    ~XTestInput();

    [[nodiscard]] bool connected() const;
    void moveTo(int x, int y);
    // X buttons: 1 left, 2 middle, 3 right.
    void button(std::uint8_t number, bool down);
    // The first key that produces `keysym`.
    void key(std::uint32_t keysym, bool down);
    // Presses the keys in order and lets them go in the reverse order, as a person types a chord,
    // and waits until the server has handled them.
    void chord(std::initializer_list<std::uint32_t> keysyms);
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    std::optional<XcbKeyboard> m_x;
};

} // namespace ostrel::testing
