// What the quick page's capture side shows for the one capture phase: the record button's state,
// the count over the stage, the caption of the count-down choice, and which inspector controls a
// running recording or live output holds still. The page only lays these out. Pure; any thread.
#pragma once

#include "Takes/CapturePhase.hpp"

#include <optional>
#include <string_view>

namespace ostrel::QuickPageRules {

inline constexpr std::string_view bubbleTab = "Bubble";
inline constexpr std::string_view lookTab = "Look";

struct RecordState {
    bool recording = false;
    std::optional<int> counting; // the seconds left, only while a quick count runs
    bool operator==(const RecordState&) const = default;
};
// Only a quick take records or counts here; a project's phases show the idle button.
[[nodiscard]] RecordState recordState(const CapturePhase& phase);
// "3 s countdown" or "No countdown".
[[nodiscard]] std::string_view countdownText(bool countdown);
// A quick recording runs (the count-down switch is held still).
[[nodiscard]] bool quickRecording(const CapturePhase& phase);
// The bubble's look may change: nothing records and nothing is live.
[[nodiscard]] bool lookEnabled(const CapturePhase& phase, bool publishing);
// The bubble may swap corners: nothing records, by the phase or by the compositor.
[[nodiscard]] bool swapEnabled(const CapturePhase& phase, bool compositorRecording);

} // namespace ostrel::QuickPageRules
