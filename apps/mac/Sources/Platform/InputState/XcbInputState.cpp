/*
 * Answers polls of the pointer, keys and monitors with one blocking request and reply each on m_x,
 * and hands press watching to m_events, which has its own connection. Either member may be empty,
 * so calls test for it first and give an empty, all-false or false result.
 */
#include "Platform/InputState/XcbInputState.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ostrel {

namespace {

constexpr std::size_t maxDisplays = 16;

// XCB hands out replies from malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

template<typename Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

} // namespace

// m_events reads m_x here, so m_x must stay declared before it. When only the second open fails,
// polling still works and watch() returns false.
XcbInputState::XcbInputState()
    : m_x(XcbKeyboard::open())
    , m_events(m_x ? XcbInputEvents::open() : std::nullopt)
{
}

XcbInputState::~XcbInputState() = default;

std::optional<PointerState> XcbInputState::pointer()
{
    if (!connected())
        return std::nullopt;
    const Owned<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(m_x->connection(), xcb_query_pointer(m_x->connection(), m_x->root()), nullptr));
    if (!reply.get())
        return std::nullopt;
    const std::uint16_t mask = reply->mask;
    // X numbers the middle button 2 and the right one 3, hence the order 1, 3, 2.
    return PointerState{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y),
        (mask & XCB_BUTTON_MASK_1) != 0, (mask & XCB_BUTTON_MASK_3) != 0, (mask & XCB_BUTTON_MASK_2) != 0};
}

std::vector<bool> XcbInputState::keysDown(const std::vector<std::uint32_t>& keysyms)
{
    std::vector<bool> down(keysyms.size(), false);
    if (!connected())
        return down;
    const Owned<xcb_query_keymap_reply_t> reply(
        xcb_query_keymap_reply(m_x->connection(), xcb_query_keymap(m_x->connection()), nullptr));
    if (!reply.get())
        return down;
    const std::uint8_t* keys = reply->keys;
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        // A keysym may sit on several key codes; one of them held is enough.
        for (const std::uint8_t code : m_x->keycodes(keysyms[i])) {
            // The key map has one bit per key code: code 38 is byte 4 (38 / 8), bit 6 (38 % 8).
            if (keys[code / 8] & (1u << (code % 8)))
                down[i] = true;
        }
    }
    return down;
}

bool XcbInputState::watch(const std::vector<std::uint32_t>& keysyms)
{
    if (!m_events)
        return false;
    m_events->watch(keysyms);
    return true;
}

void XcbInputState::unwatch()
{
    if (m_events)
        m_events->unwatch();
}

std::optional<std::vector<InputEvent>> XcbInputState::waitForEvents()
{
    if (!m_events)
        return std::nullopt;
    return m_events->wait();
}

void XcbInputState::wake()
{
    if (m_events)
        m_events->wake();
}

std::vector<DisplayState> XcbInputState::displays()
{
    std::vector<DisplayState> result;
    if (!connected())
        return result;
    // The last argument, 1, asks for active monitors only.
    const Owned<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
        m_x->connection(), xcb_randr_get_monitors(m_x->connection(), m_x->root(), 1), nullptr));
    if (!reply.get())
        return result;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem && result.size() < maxDisplays;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t* monitor = it.data;
        const int outputs = xcb_randr_monitor_info_outputs_length(monitor);
        // A monitor may have no outputs; its name atom then serves as the id, as there is no first
        // output to read.
        const std::uint32_t id = outputs > 0 ? xcb_randr_monitor_info_outputs(monitor)[0] : monitor->name;
        DisplayState display;
        display.id = id;
        display.x = monitor->x;
        display.y = monitor->y;
        display.width = monitor->width;
        display.height = monitor->height;
        display.modePixelWidth = monitor->width;
        display.modePixelHeight = monitor->height;
        result.push_back(display);
    }
    return result;
}

} // namespace ostrel
