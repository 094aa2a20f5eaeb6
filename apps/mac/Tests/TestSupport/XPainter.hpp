// Makes windows on the X server named by $DISPLAY, as an application would show them, for the
// integration tests of the X11 listing and capture, and asks other programs' windows to close,
// as a window manager does. The windows last as long as the painter.
#pragma once

#include "Platform/X11/XcbConnection.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

class XPainter {
public:
    struct Rectangle {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
    };

    struct Window {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::uint16_t width = 1;
        std::uint16_t height = 1;
        // None: a top-level window.
        std::uint32_t parent = 0;
        // The solid background as 0xRRGGBB; none leaves the window unpainted.
        std::optional<std::uint32_t> colour;
        // Each property is set only when given: _NET_WM_PID, WM_CLASS (as instance and class) and
        // _NET_WM_NAME.
        std::int32_t processID = 0;
        std::string appClass;
        std::string title;
        bool mapped = true;
        bool overrideRedirect = false;
        // The bounding shape (XShape) in the window's own coordinates; empty keeps the rectangle.
        std::vector<Rectangle> shape;
    };

    XPainter();

    [[nodiscard]] bool usable() const { return m_connection && m_connection->root() != 0; }
    // Returns once the server has made (and, as asked, shown) it.
    std::uint32_t window(const Window& window);
    // Each returns once the server has done it.
    void map(std::uint32_t window);
    void unmap(std::uint32_t window);
    void raise(std::uint32_t window);
    // Asks another program's window to close, as the window manager's close button does
    // (WM_DELETE_WINDOW); the program decides.
    void askToClose(std::uint32_t window);
    // Gives the window a new solid background (0xRRGGBB) and paints it over with it, as a
    // program repaints its window.
    void paint(std::uint32_t window, std::uint32_t colour);
    std::uint32_t atom(const std::string& name);

private:
    void sync();

    std::optional<XcbConnection> m_connection;
};

} // namespace ostrel::testing
