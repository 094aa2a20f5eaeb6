/*
 * Picks one source of the main display per process and, on X11, answers with a RandR output id.
 * Each query asks for the primary output first and falls back to the first output that shows a
 * picture. A broken connection is replaced within the same query, and a mutex keeps concurrent
 * callers off the shared connection meanwhile.
 */
#include "Platform/Displays/MainDisplay.hpp"

#include "Platform/Displays/PortalMainDisplay.hpp"
#include "Platform/ScreenCapture/DesktopSession.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "Platform/X11/XcbConnection.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace ostrel {

MainDisplay::~MainDisplay() = default;

namespace {

// XCB allocates replies with malloc, so free() has to release them, not delete.
template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

std::uint32_t firstShowingOutput(xcb_connection_t* connection, xcb_window_t root)
{
    const ReplyPointer<xcb_randr_get_screen_resources_current_reply_t> resources(
        xcb_randr_get_screen_resources_current_reply(connection,
            xcb_randr_get_screen_resources_current(connection, root), nullptr),
        &std::free);
    if (!resources)
        return 0;
    const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int index = 0; index < count; ++index) {
        const ReplyPointer<xcb_randr_get_output_info_reply_t> info(
            xcb_randr_get_output_info_reply(connection,
                xcb_randr_get_output_info(connection, outputs[index], resources->config_timestamp), nullptr),
            &std::free);
        // An output without a CRTC shows nothing. With outputs 66 (no CRTC) and 67 (CRTC set) the
        // result is 67.
        if (info && info->crtc != XCB_NONE)
            return outputs[index];
    }
    return 0;
}

// Keeps one connection to the display server and opens it again when it broke, also when it
// breaks during a query; opening retries a server too busy to set the connection up.
class XcbMainDisplay final : public MainDisplay {
public:
    [[nodiscard]] std::uint32_t id() const override
    {
        std::lock_guard lock(m_mutex);
        // Three attempts bound the retries when each new connection breaks too; after that the
        // answer is 0.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!connected())
                return 0;
            xcb_connection_t* connection = m_connection->get();
            const xcb_window_t root = m_connection->root();
            if (root == XCB_NONE)
                return 0;
            const ReplyPointer<xcb_randr_get_output_primary_reply_t> primary(
                xcb_randr_get_output_primary_reply(connection, xcb_randr_get_output_primary(connection, root), nullptr),
                &std::free);
            if (primary && primary->output != XCB_NONE)
                return primary->output;
            const std::uint32_t first = firstShowingOutput(connection, root);
            // An id, or 0 on a working connection, is the real answer. A 0 on a broken one may
            // only mean that the replies were lost, so the loop goes round and reconnects.
            if (first != 0 || !xcb_connection_has_error(connection))
                return first;
        }
        return 0;
    }

private:
    bool connected() const
    {
        // An XCB connection that has failed stays failed, so it can only be replaced.
        if (m_connection && !xcb_connection_has_error(m_connection->get()))
            return true;
        m_connection = XcbConnection::open();
        return m_connection.has_value();
    }

    mutable std::mutex m_mutex;
    // Mutable because the const id() opens and replaces it.
    mutable std::optional<XcbConnection> m_connection;
};

} // namespace

MainDisplay& MainDisplay::standard()
{
    // Chosen once, as the shareable content is: on Wayland Xwayland's outputs are not the catalogue's.
    static MainDisplay& display = []() -> MainDisplay& {
        if (currentDesktopSessionKind() == DesktopSessionKind::wayland) {
            static PortalMainDisplay portal(UserDefaults::standard());
            return portal;
        }
        static XcbMainDisplay x11;
        return x11;
    }();
    return display;
}

} // namespace ostrel
