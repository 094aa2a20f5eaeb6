/*
 * Follows one click jump: aim() records it, observe() lands or drops it from the reported player
 * time, and stepTime() and retitle() use what is left.
 */
#include "Playback/LibraryClickStep.hpp"

#include "Editor/MarkerSteps.hpp"

namespace ostrel {

bool LibraryClickStep::near(std::uint64_t lhs, std::uint64_t rhs)
{
    return (lhs > rhs ? lhs - rhs : rhs - lhs) <= tolerance;
}

void LibraryClickStep::aim(const std::string& eventId, std::uint64_t target, std::uint64_t liveMs, std::optional<std::string> caption)
{
    id = eventId;
    targetMs = target;
    fromMs = liveMs;
    landed = near(liveMs, target);
    place = std::move(caption);
}

void LibraryClickStep::observe(std::uint64_t liveMs)
{
    if (!targetMs)
        return;
    if (near(liveMs, *targetMs)) {
        fromMs = targetMs;
        landed = true;
        return;
    }
    // A time near the target has already returned, so a landed jump that gets here was left
    // behind: with target 5000, a live time of 5081 clears it.
    if (landed) {
        clear();
        return;
    }
    if (!fromMs || near(liveMs, *fromMs))
        return;
    clear();
}

std::uint64_t LibraryClickStep::stepTime(std::uint64_t liveMs)
{
    observe(liveMs);
    return targetMs ? *targetMs : liveMs;
}

void LibraryClickStep::retitle(const std::vector<ClickEvent>& events, const MarkerLegend& legend)
{
    if (!place || !id)
        return;
    place = TakeEditor::stepPlace(events, *id, ClickKindFilter::all, legend);
}

} // namespace ostrel
