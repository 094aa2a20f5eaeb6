#include "XTestInput.hpp"

#include "Platform/X11/XcbKeyboard.hpp"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace ostrel::testing {

struct XTestInput::Connection {
    std::optional<XcbKeyboard> keyboard;
    xcb_connection_t* xcb = nullptr;
    xcb_window_t root = 0;
};

XTestInput::XTestInput()
    : m_connection(std::make_unique<Connection>())
{
    m_connection->keyboard = XcbKeyboard::open();
    if (!m_connection->keyboard)
        return;
    m_connection->xcb = m_connection->keyboard->connection();
    m_connection->root = m_connection->keyboard->root();
}

XTestInput::~XTestInput() = default;

bool XTestInput::connected() const
{
    return m_connection->xcb != nullptr;
}

void XTestInput::moveTo(int x, int y)
{
    xcb_test_fake_input(m_connection->xcb, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_connection->root,
        static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
    sync();
}

void XTestInput::button(std::uint8_t number, bool down)
{
    xcb_test_fake_input(m_connection->xcb, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, XCB_CURRENT_TIME,
        XCB_NONE, 0, 0, 0);
    sync();
}

void XTestInput::key(std::uint32_t keysym, bool down)
{
    if (!m_connection->keyboard)
        return;
    const std::vector<std::uint8_t> codes = m_connection->keyboard->keycodes(keysym);
    if (codes.empty())
        return;
    xcb_test_fake_input(m_connection->xcb, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes.front(), XCB_CURRENT_TIME,
        XCB_NONE, 0, 0, 0);
    sync();
}

void XTestInput::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection->xcb, xcb_get_input_focus(m_connection->xcb), nullptr));
}

} // namespace ostrel::testing
