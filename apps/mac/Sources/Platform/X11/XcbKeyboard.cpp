#include "Platform/X11/XcbKeyboard.hpp"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace ostrel {

XcbKeyboard::XcbKeyboard(xcb_connection_t* connection)
    : m_symbols(connection ? xcb_key_symbols_alloc(connection) : nullptr)
{
}

XcbKeyboard::~XcbKeyboard()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
}

std::vector<std::uint8_t> XcbKeyboard::keycodes(std::uint32_t keysym) const
{
    std::vector<std::uint8_t> found;
    if (!m_symbols)
        return found;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
    if (!codes)
        return found;
    for (const xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code)
        found.push_back(*code);
    std::free(codes);
    return found;
}

} // namespace ostrel
