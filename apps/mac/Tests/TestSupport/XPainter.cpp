/*
 * Creates and changes X windows through one connection, which the constructor opens; usable() has
 * to be true before the other methods are called. xcb only queues requests, so the public methods
 * that act on a window end in sync(), which sends them and waits for the server. Another client
 * can therefore see the change once the method has returned.
 */
#include "XPainter.hpp"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace ostrel::testing {

XPainter::XPainter()
    : m_connection(XcbConnection::open())
{
}

std::uint32_t XPainter::window(const Window& window)
{
    xcb_connection_t* connection = m_connection->get();
    const xcb_window_t id = xcb_generate_id(connection);
    // The values go in the order of their mask bits.
    std::uint32_t mask = XCB_CW_OVERRIDE_REDIRECT;
    std::vector<std::uint32_t> values;
    if (window.colour) {
        mask |= XCB_CW_BACK_PIXEL;
        values.push_back(*window.colour);
    }
    // The back pixel has the lower mask bit, so its value comes first when there is one: colour
    // 0x336699 without override-redirect gives {0x336699, 0}, no colour gives {0}.
    values.push_back(window.overrideRedirect ? 1 : 0);
    const xcb_window_t parent = window.parent == XCB_NONE ? m_connection->root() : window.parent;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, parent, window.x, window.y, window.width, window.height, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, mask, values.data());
    if (!window.title.empty()) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
            static_cast<std::uint32_t>(window.title.size()), window.title.data());
    }
    if (window.processID > 0) {
        const auto pid = static_cast<std::uint32_t>(window.processID);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    if (!window.appClass.empty()) {
        // WM_CLASS is two strings, each closed by a NUL: "app" becomes app, NUL, app, NUL, 8 bytes
        // in all.
        const std::string wmClass = window.appClass + '\0' + window.appClass + '\0';
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
            static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    }
    // The shape is set before the window is mapped, so the full rectangle never shows.
    if (!window.shape.empty()) {
        std::vector<xcb_rectangle_t> rectangles;
        for (const Rectangle& part : window.shape)
            rectangles.push_back({part.x, part.y, part.width, part.height});
        xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, id, 0, 0,
            static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    }
    if (window.mapped)
        xcb_map_window(connection, id);
    sync();
    return id;
}

void XPainter::map(std::uint32_t window)
{
    xcb_map_window(m_connection->get(), window);
    sync();
}

void XPainter::unmap(std::uint32_t window)
{
    xcb_unmap_window(m_connection->get(), window);
    sync();
}

void XPainter::raise(std::uint32_t window)
{
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(m_connection->get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    sync();
}

void XPainter::paint(std::uint32_t window, std::uint32_t colour)
{
    xcb_change_window_attributes(m_connection->get(), window, XCB_CW_BACK_PIXEL, &colour);
    // A new back pixel alone leaves the screen as it was; clearing paints with it. Width and
    // height 0 reach to the window's right and bottom edges.
    xcb_clear_area(m_connection->get(), 0, window, 0, 0, 0, 0);
    sync();
}

void XPainter::sync()
{
    xcb_connection_t* connection = m_connection->get();
    // The server handles one connection's requests in order, so a reply to this small question
    // means the earlier ones are done. Its content is not used.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void XPainter::askToClose(std::uint32_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window.
    xcb_send_event(m_connection->get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // Waits until the server has taken the event, not until the program has closed its window.
    sync();
}

std::uint32_t XPainter::atom(const std::string& name)
{
    xcb_connection_t* connection = m_connection->get();
    auto* reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace ostrel::testing
