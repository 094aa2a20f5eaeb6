/*
 * Sorts recorded events into three groups by their kind text and decides from three switches which
 * groups are visible. Raw kinds go through EditorStage::markerKind first, so the legend and the
 * stage agree on what counts as a drag or a key. The same visibility test then clears a zoom draft
 * whose click has been hidden and thins the pins of a stage picture.
 */
#include "Editor/MarkerLegend.hpp"

#include <algorithm>
#include <set>
#include <string>

namespace ostrel {

std::string_view MarkerLegend::id(Group group)
{
    switch (group) {
    case Group::click: return "click";
    case Group::drag: return "drag";
    case Group::key: return "key";
    }
    return "click";
}

std::string_view MarkerLegend::label(Group group)
{
    switch (group) {
    case Group::click: return "Clicks";
    case Group::drag: return "Drags";
    case Group::key: return "Keys";
    }
    return "Clicks";
}

MarkerLegend::Group MarkerLegend::group(std::string_view kind)
{
    switch (EditorStage::markerKind(kind)) {
    case EditorStage::MarkerKind::click: return Group::click;
    case EditorStage::MarkerKind::drag: return Group::drag;
    case EditorStage::MarkerKind::key: return Group::key;
    }
    return Group::click;
}

bool MarkerLegend::shows(Group group) const
{
    switch (group) {
    case Group::click: return clicks;
    case Group::drag: return drags;
    case Group::key: return keys;
    }
    return clicks;
}

MarkerLegend MarkerLegend::toggled(Group group) const
{
    auto next = *this;
    switch (group) {
    case Group::click: next.clicks = !clicks; break;
    case Group::drag: next.drags = !drags; break;
    case Group::key: next.keys = !keys; break;
    }
    return next;
}

// A draft whose id matches no event is kept, since there is no kind to test it by.
ClickZoomDraft MarkerLegend::keeping(const ClickZoomDraft& draft, const std::vector<ClickEvent>& events) const
{
    const auto found = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.id == draft.id; });
    if (found == events.end() || shows(std::string_view(found->kind)))
        return draft;
    return ClickZoomDraft::empty();
}

EditorStage::Picture EditorStage::showingMarkers(const Picture& picture, const std::vector<ClickEvent>& events,
    ClickKindFilter filter, const MarkerLegend& legend)
{
    // The shortcut also keeps pins that have no event; past this point a pin whose id is missing
    // from the events is dropped along with the hidden ones.
    if (filter == ClickKindFilter::all && legend == MarkerLegend::all())
        return picture;
    std::set<std::string> shown;
    for (const auto& event : events) {
        if (ClickKinds::shows(filter, event.kind) && legend.shows(std::string_view(event.kind)))
            shown.insert(event.id);
    }
    auto result = picture;
    std::erase_if(result.markers, [&](const auto& pin) { return !shown.contains(pin.id); });
    return result;
}

} // namespace ostrel
