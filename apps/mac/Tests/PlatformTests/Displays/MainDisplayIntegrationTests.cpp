/*
 * Asks RandR directly for the outputs of the X screen and checks that the id MainDisplay reports
 * is among them. The test does not require a particular output, so it holds with several.
 */
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/X11/XcbConnection.hpp"

#include <gtest/gtest.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace ostrel {
namespace {

// The outputs of the test server's first screen, as RandR lists them.
std::vector<std::uint32_t> listedOutputs()
{
    std::vector<std::uint32_t> outputs;
    const std::optional<XcbConnection> connection = XcbConnection::open();
    // A failed connection gives an empty list, which the test rejects before it compares ids.
    if (!connection)
        return outputs;
    // XCB replies are allocated with malloc, so the caller must release them with free.
    std::unique_ptr<xcb_randr_get_screen_resources_current_reply_t, decltype(&std::free)> resources(
        xcb_randr_get_screen_resources_current_reply(connection->get(),
            xcb_randr_get_screen_resources_current(connection->get(), connection->root()), nullptr),
        &std::free);
    if (resources) {
        // This pointer leads into the reply itself, so the ids are copied out before the reply is
        // freed.
        const auto* first = xcb_randr_get_screen_resources_current_outputs(resources.get());
        outputs.assign(first, first + xcb_randr_get_screen_resources_current_outputs_length(resources.get()));
    }
    return outputs;
}

TEST(MainDisplay, IsAnOutputOfTheDisplayServer)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display server";
    const auto outputs = listedOutputs();
    ASSERT_FALSE(outputs.empty());
    const std::uint32_t id = MainDisplay::standard().id();
    EXPECT_NE(std::find(outputs.begin(), outputs.end(), id), outputs.end()) << id;
}

} // namespace
} // namespace ostrel
