// The texts of the zoom inspector for the selected click, as the editor, quick-review and library
// pages hold them: magnitude, duration and easing as typed, the inspector's labels, the list row
// of one recorded event, and the reading of the texts into the arguments of the zoom edits. A plain
// value; the pages keep it on the main thread.
#pragma once

#include "Takes/ClickEvent.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

struct ClickZoomDraft {
    std::string id;
    std::string magnitude = "1";
    std::string durationMs = "800";
    std::string easing = "ease-in-out";

    static constexpr std::string_view magnitudeLabel = "Zoom magnitude";
    static constexpr std::string_view durationLabel = "Zoom duration";
    static constexpr std::string_view easingLabel = "Zoom easing";
    static constexpr std::string_view applyLabel = "Apply zoom";
    static constexpr std::string_view lengthLabel = "Apply length and ease";
    static constexpr std::string_view removeLabel = "Remove zoom";
    static constexpr std::array<std::string_view, 4> easings = {"linear", "ease-in", "ease-out", "ease-in-out"};

    [[nodiscard]] static ClickZoomDraft empty() { return {}; }
    // The event's id and its zoom as texts; "1", "800" and "ease-in-out" without a zoom.
    [[nodiscard]] static ClickZoomDraft from(const ClickEvent& event);
    // The shortest text that reads back as `value`, without a final ".0": 1 shows as "1".
    [[nodiscard]] static std::string text(double value);
    // "<id> <kind> <time> ms", the kind "key" shown as "Key", and " · zoom <magnitude> · <length> ms
    // · <easing>" after the time when the event has a zoom.
    [[nodiscard]] static std::string row(const ClickEvent& event);

    struct Apply {
        double magnitude = 1;
        std::uint64_t durationMs = 800;
        std::string easing;
        bool operator==(const Apply&) const = default;
    };
    // The texts read trimmed: throws EditorError "magnitude has to be a number" (not a finite
    // number), "duration has to be a number" (not a whole decimal number of 64 bits) or the easing
    // sentence of TakeEditor::normalizeEasing. Nothing is clamped here; the edit clamps.
    [[nodiscard]] Apply parsed() const;

    struct Length {
        std::uint64_t durationMs = 800;
        std::string easing; // as typed; the edit normalises it
        bool operator==(const Length&) const = default;
    };
    [[nodiscard]] Length lengthAndEase() const;

    // This draft while the take on screen stays the same, else the empty draft.
    [[nodiscard]] ClickZoomDraft kept(const std::string& path, const std::string& previousPath) const;
    // Refreshed from the event with this draft's id; unchanged when the list has none.
    [[nodiscard]] ClickZoomDraft reconciled(const std::vector<ClickEvent>& events) const;

    bool operator==(const ClickZoomDraft&) const = default;
};

} // namespace ostrel
