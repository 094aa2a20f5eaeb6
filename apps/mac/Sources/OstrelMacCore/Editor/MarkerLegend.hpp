// The marker legend, three switches under "Marker types" that show or hide whole groups of
// recorded events (clicks, drags, keys) on the timeline and in the click lists, and the stage
// picture with only the pins the filter and the legend show. Kind texts compare exactly. Plain
// values; the pages hold a legend each on the main thread, starting as MarkerLegend::all().
#pragma once

#include "Editor/ClickKindFilter.hpp"
#include "Editor/ClickZoomDraft.hpp"
#include "Takes/EditorStage.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace ostrel {

struct MarkerLegend {
    enum class Group { click, drag, key };

    bool clicks = true;
    bool drags = true;
    bool keys = true;

    static constexpr std::string_view groupLabel = "Marker types";
    static constexpr std::array<Group, 3> choices = {Group::click, Group::drag, Group::key};

    [[nodiscard]] static MarkerLegend all() { return {}; }
    // "click", "drag", "key".
    [[nodiscard]] static std::string_view id(Group group);
    // "Clicks", "Drags", "Keys".
    [[nodiscard]] static std::string_view label(Group group);
    // "key" is a key, "drag", "drag_start" and "drag_end" drags, every other kind a click.
    [[nodiscard]] static Group group(std::string_view kind);

    [[nodiscard]] bool shows(Group group) const;
    [[nodiscard]] bool shows(std::string_view kind) const { return shows(group(kind)); }
    [[nodiscard]] MarkerLegend toggled(Group group) const;
    // The draft unchanged unless its event is in the list and the legend hides it; then the empty draft.
    [[nodiscard]] ClickZoomDraft keeping(const ClickZoomDraft& draft, const std::vector<ClickEvent>& events) const;

    bool operator==(const MarkerLegend&) const = default;
};

namespace EditorStage {

// The picture with only the pins of `events` (matched by id) whose kind passes both the filter and
// the legend; unchanged when both show everything. Lanes, bubbles, zoom spans, the waveform and
// the take marks stay.
[[nodiscard]] Picture showingMarkers(const Picture& picture, const std::vector<ClickEvent>& events, ClickKindFilter filter,
    const MarkerLegend& legend);

} // namespace EditorStage
} // namespace ostrel
