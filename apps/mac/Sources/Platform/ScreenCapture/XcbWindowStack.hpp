// The mapped top-level windows of an X server's root, bottom of the stack first, each with the
// part of the screen it paints: its rectangle with the border, cut to its bounding shape (XShape)
// where it has one, as a shaped window (round eyes, a rounded panel) shows only that, and with the
// client a window manager's frame holds. The questions of one pass go out together before the
// first answer is awaited, so a desktop of many windows costs three round trips after the root's
// own, and one more when frames are to be looked into. Any thread that owns the connection.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct xcb_connection_t;

namespace ostrel {

// A rectangle of pixels on the root window, or on a picture of part of it.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// Where `a` and `b` meet; empty (all zero) when they do not.
[[nodiscard]] ScreenArea intersection(const ScreenArea& a, const ScreenArea& b);
// What of `areas` lies outside `hole`: each area cut into at most four, none overlapping another
// unless the areas did.
[[nodiscard]] std::vector<ScreenArea> areasOutside(const std::vector<ScreenArea>& areas, const ScreenArea& hole);

struct StackedWindow {
    std::uint32_t window = 0;
    // The window it frames, the one carrying WM_STATE; itself when it frames none or was not asked.
    std::uint32_t client = 0;
    // The border's outer corner on the root, where the window's Composite pixmap begins.
    int x = 0;
    int y = 0;
    // Bits a pixel of its picture: the root's, or 32 for a window with an alpha channel.
    int depth = 0;
    // What it paints, on the root and inside its outer rectangle; an unshaped window's one
    // rectangle; none for a shape that leaves nothing.
    std::vector<ScreenArea> parts;
    bool operator==(const StackedWindow&) const = default;
};

// What a pass asks besides: each window's client (the window carrying `wmState`, none to ask
// nothing), except for the windows `known` gives the client of already.
struct ClientQuestions {
    std::uint32_t wmState = 0;
    const std::map<std::uint32_t, std::uint32_t>* known = nullptr;
};

// The stack from the answer to the root's query_tree request `treeAsked` (its sequence number),
// which the caller sends, so that its answer comes with others. Input-only and unmapped windows
// are left out, and so is a window that went away meanwhile; empty when the root cannot be read.
// Without `shapes` (a server that lacks XShape) every window is its rectangle.
[[nodiscard]] std::vector<StackedWindow> stackedWindows(xcb_connection_t* connection, unsigned int treeAsked, bool shapes,
    const ClientQuestions& clients);

} // namespace ostrel
