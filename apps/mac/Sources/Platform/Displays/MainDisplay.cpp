#include "Platform/Displays/MainDisplay.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <mutex>

namespace ostrel {

MainDisplay::~MainDisplay() = default;

namespace {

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
        if (info && info->crtc != XCB_NONE)
            return outputs[index];
    }
    return 0;
}

const xcb_screen_t* screenAt(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; iterator.rem > 0; ++index, xcb_screen_next(&iterator)) {
        if (index == number)
            return iterator.data;
    }
    return nullptr;
}

// Keeps one connection to the display server and opens it again when it broke; a connection
// attempt can fail while the server is busy, so a few are made before answering 0.
class XcbMainDisplay final : public MainDisplay {
public:
    ~XcbMainDisplay() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    [[nodiscard]] std::uint32_t id() const override
    {
        std::lock_guard lock(m_mutex);
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!connected())
                continue;
            const xcb_screen_t* screen = screenAt(m_connection, m_screenNumber);
            if (!screen)
                return 0;
            const ReplyPointer<xcb_randr_get_output_primary_reply_t> primary(
                xcb_randr_get_output_primary_reply(m_connection,
                    xcb_randr_get_output_primary(m_connection, screen->root), nullptr),
                &std::free);
            if (primary && primary->output != XCB_NONE)
                return primary->output;
            const std::uint32_t first = firstShowingOutput(m_connection, screen->root);
            if (first != 0 || !xcb_connection_has_error(m_connection))
                return first;
        }
        return 0;
    }

private:
    bool connected() const
    {
        if (m_connection && !xcb_connection_has_error(m_connection))
            return true;
        if (m_connection)
            xcb_disconnect(m_connection);
        m_connection = xcb_connect(nullptr, &m_screenNumber);
        return !xcb_connection_has_error(m_connection);
    }

    mutable std::mutex m_mutex;
    mutable xcb_connection_t* m_connection = nullptr;
    mutable int m_screenNumber = 0;
};

} // namespace

MainDisplay& MainDisplay::standard()
{
    static XcbMainDisplay display;
    return display;
}

} // namespace ostrel
