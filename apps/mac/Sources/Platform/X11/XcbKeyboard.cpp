/*
 * Opens a connection, allocates a key symbol table on it and answers key code lookups from that
 * table.
 */
#include "Platform/X11/XcbKeyboard.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace ostrel {

void XcbKeyboard::FreeSymbols::operator()(_XCBKeySymbols* symbols) const
{
    xcb_key_symbols_free(symbols);
}

std::optional<XcbKeyboard> XcbKeyboard::open(const std::string& display)
{
    auto connection = XcbConnection::open(display);
    if (!connection)
        return std::nullopt;
    return XcbKeyboard(std::move(*connection));
}

// m_connection is declared before m_symbols, so it is ready for the allocation here and is closed
// only after the table is freed.
XcbKeyboard::XcbKeyboard(XcbConnection connection)
    : m_connection(std::move(connection)), m_symbols(xcb_key_symbols_alloc(m_connection.get()))
{
}

std::vector<std::uint8_t> XcbKeyboard::keycodes(std::uint32_t keysym) const
{
    std::vector<std::uint8_t> found;
    if (!m_symbols)
        return found;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols.get(), keysym);
    if (!codes)
        return found;
    // XCB_NO_SYMBOL ends the array: 38, 50, 0 gives two codes.
    for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
        found.push_back(*code);
    // The library allocates the array with malloc and leaves freeing it to the caller.
    std::free(codes);
    return found;
}

} // namespace ostrel
