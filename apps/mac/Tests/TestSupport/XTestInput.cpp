/*
 * Turns moves, buttons and keys into XTest fake events on one X connection, each event followed by
 * a round trip to the server. A press and its release are separate events, so a key or button
 * stays down until the caller sends the release.
 */
#include "XTestInput.hpp"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <iterator>

namespace ostrel::testing {

XTestInput::XTestInput() : m_x(XcbKeyboard::open()) {}

XTestInput::~XTestInput() = default;

bool XTestInput::connected() const
{
    return m_x.has_value();
}

void XTestInput::moveTo(int x, int y)
{
    // Detail 0 makes the position absolute on the root window; 1 would make it relative to the
    // pointer.
    xcb_test_fake_input(m_x->connection(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_x->root(),
        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    sync();
}

void XTestInput::button(std::uint8_t number, bool down)
{
    xcb_test_fake_input(m_x->connection(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, XCB_CURRENT_TIME,
        XCB_NONE, 0, 0, 0);
    sync();
}

void XTestInput::key(std::uint32_t keysym, bool down)
{
    if (!m_x)
        return;
    const std::vector<std::uint8_t> codes = m_x->keycodes(keysym);
    // A keysym without a key is passed over, and no event is sent.
    if (codes.empty())
        return;
    xcb_test_fake_input(m_x->connection(), down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes.front(), XCB_CURRENT_TIME,
        XCB_NONE, 0, 0, 0);
    sync();
}

void XTestInput::chord(std::initializer_list<std::uint32_t> keysyms)
{
    for (const std::uint32_t keysym : keysyms)
        key(keysym, true);
    // Control, Shift, R come up as R, Shift, Control, so the modifiers are held for the whole of
    // the last key.
    for (auto keysym = std::rbegin(keysyms); keysym != std::rend(keysyms); ++keysym)
        key(*keysym, false);
    sync();
}

void XTestInput::sync()
{
    std::free(xcb_get_input_focus_reply(m_x->connection(), xcb_get_input_focus(m_x->connection()), nullptr));
}

} // namespace ostrel::testing
