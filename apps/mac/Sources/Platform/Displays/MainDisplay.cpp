#include "Platform/Displays/MainDisplay.hpp"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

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

class XcbMainDisplay final : public MainDisplay {
public:
    [[nodiscard]] std::uint32_t id() const override
    {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (!connection || xcb_connection_has_error(connection)) {
            if (connection)
                xcb_disconnect(connection);
            return 0;
        }
        std::uint32_t found = 0;
        if (const xcb_screen_t* screen = screenAt(connection, screenNumber)) {
            const ReplyPointer<xcb_randr_get_output_primary_reply_t> primary(
                xcb_randr_get_output_primary_reply(connection,
                    xcb_randr_get_output_primary(connection, screen->root), nullptr),
                &std::free);
            found = primary && primary->output != XCB_NONE ? primary->output
                                                           : firstShowingOutput(connection, screen->root);
        }
        xcb_disconnect(connection);
        return found;
    }

private:
    static const xcb_screen_t* screenAt(xcb_connection_t* connection, int number)
    {
        xcb_screen_iterator_t iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int index = 0; iterator.rem > 0; ++index, xcb_screen_next(&iterator)) {
            if (index == number)
                return iterator.data;
        }
        return nullptr;
    }
};

} // namespace

MainDisplay& MainDisplay::standard()
{
    static XcbMainDisplay display;
    return display;
}

} // namespace ostrel
