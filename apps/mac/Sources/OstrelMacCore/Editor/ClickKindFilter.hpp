// The marker kind filter of the click-zoom inspector: all events, single clicks, double clicks or
// drags. Kind texts compare exactly, case included. A plain value; the pages hold it on the main
// thread.
#pragma once

#include "Editor/ClickZoomDraft.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace ostrel {

enum class ClickKindFilter { all, single, doubleClick, drag };

namespace ClickKinds {

// "all", "single", "double", "drag": the filter's identifier and stored text.
[[nodiscard]] std::string_view id(ClickKindFilter filter);
[[nodiscard]] std::string_view label(ClickKindFilter filter);
// The choices the inspector offers; `all` is the state in which none is picked.
inline constexpr std::array<ClickKindFilter, 3> choices = {ClickKindFilter::single, ClickKindFilter::doubleClick,
    ClickKindFilter::drag};

[[nodiscard]] bool shows(ClickKindFilter filter, std::string_view kind);
// `all` when the pick is the filter already, else the pick.
[[nodiscard]] ClickKindFilter toggled(ClickKindFilter filter, ClickKindFilter pick);
// The draft unchanged unless its event is in the list and the filter hides it; then the empty draft.
[[nodiscard]] ClickZoomDraft keeping(ClickKindFilter filter, const ClickZoomDraft& draft, const std::vector<ClickEvent>& events);

} // namespace ClickKinds
} // namespace ostrel
