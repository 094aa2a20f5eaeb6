/*
 * Maps the capture phase to the quick page's record button and to whether its controls may change.
 * The button follows quick takes only, while the look and swap rules are blocked by a recording of
 * either kind, each with one further condition from the caller.
 */
#include "App/QuickPageRules.hpp"

#include <variant>

namespace ostrel {

static bool recordsAnything(const CapturePhase& phase)
{
    return std::holds_alternative<CapturePhases::Recording>(phase);
}

QuickPageRules::RecordState QuickPageRules::recordState(const CapturePhase& phase)
{
    // A quick count with 3 seconds left gives {false, 3}; a project's count gives {false, none}.
    if (const auto* counting = std::get_if<CapturePhases::Counting>(&phase))
        return {false, counting->kind == CaptureKind::quick ? std::optional<int>(counting->secondsLeft) : std::nullopt};
    return {quickRecording(phase), std::nullopt};
}

std::string_view QuickPageRules::countdownText(bool countdown)
{
    return countdown ? "3 s countdown" : "No countdown";
}

bool QuickPageRules::quickRecording(const CapturePhase& phase)
{
    const auto* recording = std::get_if<CapturePhases::Recording>(&phase);
    return recording && recording->kind == CaptureKind::quick;
}

bool QuickPageRules::lookEnabled(const CapturePhase& phase, bool publishing)
{
    return !recordsAnything(phase) && !publishing;
}

bool QuickPageRules::swapEnabled(const CapturePhase& phase, bool compositorRecording)
{
    return !recordsAnything(phase) && !compositorRecording;
}

} // namespace ostrel
