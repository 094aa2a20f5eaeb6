// One X connection with the key map read from it: which key codes produce a key symbol. The hot
// keys grab those codes, the input state reads whether they are down, and the tests' XTest input
// presses them. The map is read once, when the connection opens; the object belongs to one owner
// as its connection does.
#pragma once

#include "Platform/X11/XcbConnection.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XCBKeySymbols;

namespace ostrel {

class XcbKeyboard {
public:
    // None when no X server answers there (see XcbConnection::open).
    [[nodiscard]] static std::optional<XcbKeyboard> open(const std::string& display = {});

    [[nodiscard]] xcb_connection_t* connection() const { return m_connection.get(); }
    [[nodiscard]] std::uint32_t root() const { return m_connection.root(); }

    // Every key code that produces `keysym`, in the server's order; empty when none does.
    [[nodiscard]] std::vector<std::uint8_t> keycodes(std::uint32_t keysym) const;

private:
    struct FreeSymbols {
        void operator()(_XCBKeySymbols* symbols) const;
    };

    explicit XcbKeyboard(XcbConnection connection);

    XcbConnection m_connection;
    std::unique_ptr<_XCBKeySymbols, FreeSymbols> m_symbols;
};

} // namespace ostrel
