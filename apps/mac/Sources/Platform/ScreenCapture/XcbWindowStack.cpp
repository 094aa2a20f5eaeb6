/*
 * Reads the window stack in rounds: requests for all windows go out in one loop and the answers
 * are taken in a later one. The first round is indexed by the root's children, the later ones by
 * `shown`, so `framed`, `geometries`, `bounds` and `childStates` must keep its length and order. A
 * window that vanishes between rounds answers with a null reply and is left out. The rectangle
 * functions are plain arithmetic, and the last round uses `intersection` to cut a window's shape
 * to its outer rectangle.
 */
#include "Platform/ScreenCapture/XcbWindowStack.hpp"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel {

namespace {

// xcb hands out replies allocated with malloc that the caller must free. A null reply gives an
// empty pointer, for which the deleter is not run.
template<typename T>
std::unique_ptr<T, decltype(&std::free)> own(T* reply)
{
    return {reply, &std::free};
}

} // namespace

ScreenArea intersection(const ScreenArea& a, const ScreenArea& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.width, b.x + b.width);
    const int bottom = std::min(a.y + a.height, b.y + b.height);
    // Areas that only touch do not meet: x from 0 to 10 and x from 10 to 20 give left 10 and right
    // 10, so the result is all zero. This lets callers test the width alone.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

std::vector<ScreenArea> areasOutside(const std::vector<ScreenArea>& areas, const ScreenArea& hole)
{
    std::vector<ScreenArea> outside;
    outside.reserve(areas.size());
    for (const ScreenArea& area : areas) {
        const ScreenArea cut = intersection(area, hole);
        // An area that misses the hole is kept whole, and so is one that is itself empty.
        if (cut.width == 0) {
            outside.push_back(area);
            continue;
        }
        // The bands above and below the cut across the whole area, and what is left and right of it.
        if (cut.y > area.y)
            outside.push_back({area.x, area.y, area.width, cut.y - area.y});
        if (cut.y + cut.height < area.y + area.height)
            outside.push_back({area.x, cut.y + cut.height, area.width, area.y + area.height - cut.y - cut.height});
        // The side pieces have only the cut's height, because the bands already hold the corners.
        // For an area of 100 × 100 at 0,0 and a hole of 40 × 50 at 20,30 the pieces are 100 × 30
        // above, 100 × 20 below, 20 × 50 left and 40 × 50 right.
        if (cut.x > area.x)
            outside.push_back({area.x, cut.y, cut.x - area.x, cut.height});
        if (cut.x + cut.width < area.x + area.width)
            outside.push_back({cut.x + cut.width, cut.y, area.x + area.width - cut.x - cut.width, cut.height});
    }
    return outside;
}

std::vector<StackedWindow> stackedWindows(xcb_connection_t* connection, unsigned int treeAsked, bool shapes,
    const ClientQuestions& clients)
{
    // A cookie is no more than a sequence number, so the caller's request can be answered here,
    // provided it was sent on this same connection and its reply has not been taken yet.
    const auto tree = own(xcb_query_tree_reply(connection, {treeAsked}, nullptr));
    if (!tree)
        return {};
    // A length of zero fetches no value: the reply's type alone tells whether the window has the
    // property, being none when it lacks it.
    const auto stateOf = [&](xcb_window_t window) {
        return xcb_get_property(connection, 0, window, clients.wmState, XCB_ATOM_ANY, 0, 0);
    };
    // Whether the window's frame still has to be asked for the client it holds.
    const auto unknown = [&](xcb_window_t window) {
        return clients.wmState != XCB_ATOM_NONE && (!clients.known || clients.known->count(window) == 0);
    };
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const auto count = static_cast<std::size_t>(xcb_query_tree_children_length(tree.get()));
    std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
    std::vector<std::optional<xcb_get_property_cookie_t>> ownStates(count);
    for (std::size_t index = 0; index < count; ++index) {
        attributes[index] = xcb_get_window_attributes(connection, children[index]);
        if (unknown(children[index]))
            ownStates[index] = stateOf(children[index]);
    }
    std::vector<xcb_window_t> shown;
    // The shown windows that carry no WM_STATE themselves, whose children are asked.
    std::vector<std::optional<xcb_query_tree_cookie_t>> framed;
    for (std::size_t index = 0; index < count; ++index) {
        const auto reply = own(xcb_get_window_attributes_reply(connection, attributes[index], nullptr));
        // Taken before the checks below can skip the window, since a reply nobody collects stays
        // queued on the connection.
        const auto state = ownStates[index]
            ? own(xcb_get_property_reply(connection, *ownStates[index], nullptr))
            : own<xcb_get_property_reply_t>(nullptr);
        if (!reply || reply->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT || reply->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        shown.push_back(children[index]);
        // A window whose state cannot be read is taken for its own client.
        const bool asksChildren = state && state->type == XCB_ATOM_NONE;
        // A window that was not asked for its state has a null `state`, so it sends no request
        // here either. An entry is pushed in both cases to keep `framed` in step with `shown`.
        framed.push_back(asksChildren ? std::optional(xcb_query_tree(connection, children[index])) : std::nullopt);
    }

    std::vector<xcb_get_geometry_cookie_t> geometries(shown.size());
    std::vector<xcb_shape_get_rectangles_cookie_t> bounds(shown.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        geometries[index] = xcb_get_geometry(connection, shown[index]);
        if (shapes)
            bounds[index] = xcb_shape_get_rectangles(connection, shown[index], XCB_SHAPE_SK_BOUNDING);
    }
    // A window manager's frame holds the client, the child that carries WM_STATE.
    std::vector<std::vector<std::pair<xcb_window_t, xcb_get_property_cookie_t>>> childStates(shown.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        if (!framed[index])
            continue;
        // If the frame closed meanwhile, its list of child states stays empty.
        const auto inside = own(xcb_query_tree_reply(connection, *framed[index], nullptr));
        if (!inside)
            continue;
        const xcb_window_t* windows = xcb_query_tree_children(inside.get());
        for (int child = 0; child < xcb_query_tree_children_length(inside.get()); ++child)
            childStates[index].emplace_back(windows[child], stateOf(windows[child]));
    }
    std::vector<StackedWindow> stack;
    stack.reserve(shown.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const auto geometry = own(xcb_get_geometry_reply(connection, geometries[index], nullptr));
        const auto bound = shapes ? own(xcb_shape_get_rectangles_reply(connection, bounds[index], nullptr))
                                  : own<xcb_shape_get_rectangles_reply_t>(nullptr);
        // Without `shapes` a null `bound` is expected; with it, null means that the request
        // failed, as for a window that is gone.
        if (!geometry || (shapes && !bound))
            continue;
        const int border = geometry->border_width;
        // X counts the border in the position but not in the size: a window 100 wide with a border
        // of 2 is 104 wide outside.
        const ScreenArea outer {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
        StackedWindow window {shown[index], shown[index], outer.x, outer.y, geometry->depth, {}};
        if (clients.known)
            if (const auto known = clients.known->find(shown[index]); known != clients.known->end())
                window.client = known->second;
        for (const auto& [child, cookie] : childStates[index]) {
            // Every answer is taken, also after the client is found.
            const auto state = own(xcb_get_property_reply(connection, cookie, nullptr));
            // The first child that has the property wins. Once `client` differs from the window,
            // be it through `known` or an earlier child, later children no longer change it.
            if (window.client == shown[index] && state && state->type != XCB_ATOM_NONE)
                window.client = child;
        }
        if (!bound) {
            window.parts.push_back(outer);
            stack.push_back(std::move(window));
            continue;
        }
        // The shape is given from the window's inner corner, and an unshaped window answers with
        // its outer rectangle.
        const xcb_rectangle_t* rectangles = xcb_shape_get_rectangles_rectangles(bound.get());
        for (int part = 0; part < xcb_shape_get_rectangles_rectangles_length(bound.get()); ++part) {
            const xcb_rectangle_t& shape = rectangles[part];
            // An unshaped window of 100 × 50 at 10,10 with a border of 2 answers with 104 × 54 at
            // -2,-2. Adding the corner and the border gives 10,10 again, the whole outer
            // rectangle.
            const ScreenArea onRoot = intersection(
                {outer.x + border + shape.x, outer.y + border + shape.y, shape.width, shape.height}, outer);
            if (onRoot.width > 0)
                window.parts.push_back(onRoot);
        }
        // A window whose shape leaves no part is still listed, so it keeps its place in the stack.
        stack.push_back(std::move(window));
    }
    return stack;
}

} // namespace ostrel
