/*
 * Picks the span under the playhead and keeps only the clicks and motion presets that start inside
 * it.
 */
#include "Editor/TakeSpans.hpp"

#include <algorithm>
#include <iterator>

namespace ostrel {

TakeSpans::Effects TakeSpans::effects(const std::vector<ClickEvent>& events, const std::vector<MotionInstance>& motion,
    const std::vector<Span>& spans, std::uint64_t atMs)
{
    if (spans.size() < 2)
        return {events, motion};
    // Ends are exclusive: with spans 0–1000 and 1000–2500, time 1000 picks the second. A time in a
    // gap picks the span after it, provided the spans are in time order.
    auto current = std::find_if(spans.begin(), spans.end(), [&](const auto& span) { return span.endMs > atMs; });
    if (current == spans.end())
        current = std::prev(spans.end());
    const auto inside = [&](std::uint64_t ms) { return current->startMs <= ms && ms < current->endMs; };
    Effects kept;
    std::copy_if(events.begin(), events.end(), std::back_inserter(kept.events), [&](const auto& event) { return inside(event.timeMs); });
    std::copy_if(motion.begin(), motion.end(), std::back_inserter(kept.motion), [&](const auto& instance) { return inside(instance.atMs); });
    return kept;
}

} // namespace ostrel
