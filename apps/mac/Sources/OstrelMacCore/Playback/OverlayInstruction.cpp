#include "Playback/OverlayInstruction.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

OverlayInstruction::OverlayInstruction(MediaTimeRange timeRange, std::vector<OverlayPiece> stack)
    : m_timeRange(timeRange), m_stack(std::move(stack))
{
}

std::shared_ptr<const OverlayInstruction> OverlayTimeline::at(const OverlayInstructions& instructions, double seconds)
{
    if (instructions.empty() || std::isnan(seconds))
        return nullptr;
    // The list is ascending and without holes, so the one in force is the last that starts at or
    // before the time.
    const auto after = std::upper_bound(instructions.begin(), instructions.end(), seconds,
        [](double time, const auto& instruction) { return time < instruction->timeRange().start.seconds(); });
    if (after == instructions.begin())
        return instructions.front();
    return *(after - 1);
}

} // namespace ostrel
