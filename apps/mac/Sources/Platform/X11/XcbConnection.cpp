#include "Platform/X11/XcbConnection.hpp"

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <thread>
#include <utility>

namespace ostrel {

namespace {

using namespace std::chrono_literals;

// The pauses before each further attempt: together well beyond a server's reset, and short enough
// in sum (about a third of a second) that a display without a server fails quickly.
constexpr std::array retryPauses{5ms, 10ms, 20ms, 40ms, 60ms, 80ms, 100ms};

} // namespace

std::optional<XcbConnection> XcbConnection::open(const std::string& display)
{
    const char* name = display.empty() ? nullptr : display.c_str();
    for (std::size_t attempt = 0;; ++attempt) {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(name, &screenNumber);
        const int error = xcb_connection_has_error(connection);
        if (error == 0)
            return XcbConnection(connection, screenNumber);
        xcb_disconnect(connection);
        // Only a dropped or refused connection may go through on a later try; a bad display
        // string or screen number never will.
        if (error != XCB_CONN_ERROR || attempt == retryPauses.size())
            return std::nullopt;
        std::this_thread::sleep_for(retryPauses[attempt]);
    }
}

XcbConnection::XcbConnection(xcb_connection_t* connection, int screenNumber)
    : m_connection(connection)
    , m_screenNumber(screenNumber)
{
    xcb_screen_iterator_t iterator = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int index = 0; iterator.rem > 0; ++index, xcb_screen_next(&iterator)) {
        if (index == screenNumber) {
            m_root = iterator.data->root;
            m_rootWidth = iterator.data->width_in_pixels;
            m_rootHeight = iterator.data->height_in_pixels;
            return;
        }
    }
}

XcbConnection::~XcbConnection()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

XcbConnection::XcbConnection(XcbConnection&& other) noexcept
    : m_connection(std::exchange(other.m_connection, nullptr))
    , m_screenNumber(other.m_screenNumber)
    , m_root(other.m_root)
    , m_rootWidth(other.m_rootWidth)
    , m_rootHeight(other.m_rootHeight)
{
}

XcbConnection& XcbConnection::operator=(XcbConnection&& other) noexcept
{
    if (this == &other)
        return *this;
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = std::exchange(other.m_connection, nullptr);
    m_screenNumber = other.m_screenNumber;
    m_root = other.m_root;
    m_rootWidth = other.m_rootWidth;
    m_rootHeight = other.m_rootHeight;
    return *this;
}

} // namespace ostrel
