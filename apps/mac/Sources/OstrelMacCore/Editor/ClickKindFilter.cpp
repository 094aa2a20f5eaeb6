/*
 * Gives each marker filter its texts and decides which event kinds it lets through; picking and
 * draft keeping build on that decision.
 */
#include "Editor/ClickKindFilter.hpp"

#include <algorithm>

namespace ostrel {

std::string_view ClickKinds::id(ClickKindFilter filter)
{
    switch (filter) {
    case ClickKindFilter::all: return "all";
    case ClickKindFilter::single: return "single";
    case ClickKindFilter::doubleClick: return "double";
    case ClickKindFilter::drag: return "drag";
    }
    // The switch has no default, so only a value outside the enumerators gets here, and it is
    // treated as "all".
    return "all";
}

std::string_view ClickKinds::label(ClickKindFilter filter)
{
    switch (filter) {
    case ClickKindFilter::all: return "All";
    case ClickKindFilter::single: return "Single";
    case ClickKindFilter::doubleClick: return "Double";
    case ClickKindFilter::drag: return "Drag";
    }
    return "All";
}

// The kinds accepted here are the same sets zoomKind uses, so "Zoom drags" touches exactly the
// markers the drag filter shows. A "key" event matches none of the three and shows only under
// "all".
bool ClickKinds::shows(ClickKindFilter filter, std::string_view kind)
{
    switch (filter) {
    case ClickKindFilter::all: return true;
    case ClickKindFilter::single: return kind == "single" || kind == "click";
    case ClickKindFilter::doubleClick: return kind == "double";
    case ClickKindFilter::drag: return kind == "drag" || kind == "drag_start" || kind == "drag_end";
    }
    return true;
}

ClickKindFilter ClickKinds::toggled(ClickKindFilter filter, ClickKindFilter pick)
{
    return pick == filter ? ClickKindFilter::all : pick;
}

ClickZoomDraft ClickKinds::keeping(ClickKindFilter filter, const ClickZoomDraft& draft, const std::vector<ClickEvent>& events)
{
    const auto found = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.id == draft.id; });
    // An id that is not in the list keeps its draft, since there is no kind to judge it by.
    if (found == events.end() || shows(filter, found->kind))
        return draft;
    return ClickZoomDraft::empty();
}

} // namespace ostrel
