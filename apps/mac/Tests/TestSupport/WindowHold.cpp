/*
 * Opens an X connection of its own, sends one window a _NET_WM_PING and times the reply. The reply
 * comes to the root window, so events are selected there before the ping goes out; selected later,
 * a quick reply could be missed. An empty result stands for a failed connection as well as for no
 * answer in time.
 */
#include "WindowHold.hpp"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <string_view>

namespace ostrel::testing {

std::optional<std::int64_t> pingAnswerMs(std::uint32_t window, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::optional<std::int64_t> answered;
    // xcb_connect reports failure through an object that is never null, so it has to be
    // disconnected on this path too.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return answered;
    }
    const auto atom = [connection](std::string_view name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t ping = atom("_NET_WM_PING");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The answer goes to the root window.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = ping;
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = window;
    const auto sent = Clock::now();
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    while (!answered && Clock::now() - sent < limit) {
        xcb_generic_event_t* next = xcb_poll_for_event(connection);
        if (!next) {
            // Waits at most 10 ms for input, so the loop neither spins nor overruns the limit by
            // much.
            pollfd readable {xcb_get_file_descriptor(connection), POLLIN, 0};
            (void)::poll(&readable, 1, 10);
            continue;
        }
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(next);
        // The server sets the top bit on events that came through SendEvent: a client message, 33,
        // arrives as 161, and 161 & 0x7f is 33 again. The type is tested first because other root
        // events do not carry these fields.
        if ((next->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->data.data32[0] == ping
            && message->data.data32[2] == window)
            answered = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count();
        std::free(next);
    }
    xcb_disconnect(connection);
    return answered;
}

} // namespace ostrel::testing
