// The key map of one X connection: which key codes produce a key symbol. The hot keys grab those
// codes, the input state reads whether they are down, and the tests' XTest input presses them.
// The map is read once, when the object is made; it belongs to the owner of the connection.
#pragma once

#include <cstdint>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols;

namespace ostrel {

class XcbKeyboard {
public:
    // Without a connection the keyboard knows no keys.
    explicit XcbKeyboard(xcb_connection_t* connection);
    ~XcbKeyboard();
    XcbKeyboard(const XcbKeyboard&) = delete;
    XcbKeyboard& operator=(const XcbKeyboard&) = delete;

    // Every key code that produces `keysym`, in the server's order; empty when none does.
    [[nodiscard]] std::vector<std::uint8_t> keycodes(std::uint32_t keysym) const;

private:
    _XCBKeySymbols* m_symbols = nullptr;
};

} // namespace ostrel
