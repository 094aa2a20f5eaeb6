#include "Platform/ScreenCapture/XcbWindowStack.hpp"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace ostrel {

namespace {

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
        if (cut.width == 0) {
            outside.push_back(area);
            continue;
        }
        // The bands above and below the cut across the whole area, and what is left and right of it.
        if (cut.y > area.y)
            outside.push_back({area.x, area.y, area.width, cut.y - area.y});
        if (cut.y + cut.height < area.y + area.height)
            outside.push_back({area.x, cut.y + cut.height, area.width, area.y + area.height - cut.y - cut.height});
        if (cut.x > area.x)
            outside.push_back({area.x, cut.y, cut.x - area.x, cut.height});
        if (cut.x + cut.width < area.x + area.width)
            outside.push_back({cut.x + cut.width, cut.y, area.x + area.width - cut.x - cut.width, cut.height});
    }
    return outside;
}

std::vector<StackedWindow> stackedWindows(xcb_connection_t* connection, std::uint32_t root, bool shapes)
{
    const auto tree = own(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const auto count = static_cast<std::size_t>(xcb_query_tree_children_length(tree.get()));
    std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
    for (std::size_t index = 0; index < count; ++index)
        attributes[index] = xcb_get_window_attributes(connection, children[index]);
    std::vector<xcb_window_t> shown;
    for (std::size_t index = 0; index < count; ++index) {
        const auto reply = own(xcb_get_window_attributes_reply(connection, attributes[index], nullptr));
        if (reply && reply->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && reply->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.push_back(children[index]);
    }

    std::vector<xcb_get_geometry_cookie_t> geometries(shown.size());
    std::vector<xcb_shape_get_rectangles_cookie_t> bounds(shown.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        geometries[index] = xcb_get_geometry(connection, shown[index]);
        if (shapes)
            bounds[index] = xcb_shape_get_rectangles(connection, shown[index], XCB_SHAPE_SK_BOUNDING);
    }
    std::vector<StackedWindow> stack;
    stack.reserve(shown.size());
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const auto geometry = own(xcb_get_geometry_reply(connection, geometries[index], nullptr));
        const auto bound = shapes ? own(xcb_shape_get_rectangles_reply(connection, bounds[index], nullptr))
                                  : own<xcb_shape_get_rectangles_reply_t>(nullptr);
        if (!geometry || (shapes && !bound))
            continue;
        const int border = geometry->border_width;
        const ScreenArea outer {geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border};
        StackedWindow window {shown[index], outer.x, outer.y, geometry->depth, {}};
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
            const ScreenArea onRoot = intersection(
                {outer.x + border + shape.x, outer.y + border + shape.y, shape.width, shape.height}, outer);
            if (onRoot.width > 0)
                window.parts.push_back(onRoot);
        }
        stack.push_back(std::move(window));
    }
    return stack;
}

} // namespace ostrel
