// One owned connection to an X server and its root screen, shared by the X11 backends.
// An X server whose last client has gone resets (Xvfb for some tens of milliseconds) and drops
// the connections that arrive meanwhile during their setup, so a process that opens several at
// once just then sees some fail. Opening retries such a failure a few times with short pauses,
// bounded well under a second, so a display where no server listens still fails quickly. Any
// thread may open one; a connection then belongs to its owner as an xcb_connection_t does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace ostrel {

class XcbConnection {
public:
    // `display` as for xcb_connect; empty for $DISPLAY. None when no server answers there (after
    // the retries) or the display string cannot be parsed or names a screen the server lacks.
    [[nodiscard]] static std::optional<XcbConnection> open(const std::string& display = {});

    ~XcbConnection();
    XcbConnection(XcbConnection&& other) noexcept;
    XcbConnection& operator=(XcbConnection&& other) noexcept;
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    [[nodiscard]] xcb_connection_t* get() const { return m_connection; }
    [[nodiscard]] int screenNumber() const { return m_screenNumber; }
    // 0 when the server has no screen of that number.
    [[nodiscard]] std::uint32_t root() const { return m_root; }
    // The root screen's size when the connection was set up.
    [[nodiscard]] int rootWidth() const { return m_rootWidth; }
    [[nodiscard]] int rootHeight() const { return m_rootHeight; }

private:
    explicit XcbConnection(xcb_connection_t* connection, int screenNumber);

    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
    std::uint32_t m_root = 0;
    int m_rootWidth = 0;
    int m_rootHeight = 0;
};

} // namespace ostrel
