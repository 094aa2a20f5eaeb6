/*
 * Turns recorded events into a filtered list of positions ordered by time, and walks that list one
 * marker at a time. A seek checks the take and the direction, loads the clicks and hands them to
 * the in-memory step, which answers a position in the caller's vector. The place text counts in
 * the same order, so its number follows the stepping.
 */
#include "Editor/MarkerSteps.hpp"

#include "Editor/ClickZoom.hpp"
#include "Support/EditorError.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"

#include <algorithm>

namespace ostrel {

// Positions are sorted, not events, so results index the caller's vector. Ids break ties as text:
// at one time "c10" comes before "c2".
static std::vector<std::size_t> stepOrder(const std::vector<ClickEvent>& events, ClickKindFilter filter, const MarkerLegend& legend)
{
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const auto& kind = events[index].kind;
        if (kind != "key" && ClickKinds::shows(filter, kind) && legend.shows(std::string_view(kind)))
            order.push_back(index);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t lhs, std::size_t rhs) {
        if (events[lhs].timeMs != events[rhs].timeMs)
            return events[lhs].timeMs < events[rhs].timeMs;
        return events[lhs].id < events[rhs].id;
    });
    return order;
}

std::optional<std::size_t> TakeEditor::stepIndex(const std::vector<ClickEvent>& events, std::uint64_t timeMs, bool next,
    const std::optional<std::string>& currentId, ClickKindFilter filter, const MarkerLegend& legend)
{
    const auto order = stepOrder(events, filter, legend);
    if (order.empty())
        return std::nullopt;
    // The id tells apart markers that share a time. With a and b at 1000 and c at 2000, next from
    // 1000 goes to c when the id is b; without the id the start would be a, and next would stop at
    // b again.
    auto start = order.end();
    if (currentId) {
        start = std::find_if(order.begin(), order.end(),
            [&](std::size_t index) { return events[index].id == *currentId && events[index].timeMs == timeMs; });
    }
    // An id that is hidden, unknown or at another time falls back to the first marker at the
    // playhead's time.
    if (start == order.end())
        start = std::find_if(order.begin(), order.end(), [&](std::size_t index) { return events[index].timeMs == timeMs; });
    if (start != order.end()) {
        if (next)
            return std::next(start) == order.end() ? std::nullopt : std::optional(*std::next(start));
        return start == order.begin() ? std::nullopt : std::optional(*std::prev(start));
    }
    if (next) {
        const auto later = std::find_if(order.begin(), order.end(), [&](std::size_t index) { return events[index].timeMs > timeMs; });
        return later == order.end() ? std::nullopt : std::optional(*later);
    }
    // Searching backwards finds the nearest earlier marker; from 1500 in the example above that is
    // b.
    const auto earlier = std::find_if(order.rbegin(), order.rend(), [&](std::size_t index) { return events[index].timeMs < timeMs; });
    return earlier == order.rend() ? std::nullopt : std::optional(*earlier);
}

ClickEvent TakeEditor::seekClick(const std::filesystem::path& video, std::uint64_t timeMs, const std::string& direction,
    const std::optional<std::string>& fromId, ClickKindFilter filter, const MarkerLegend& legend, const FileManager& fileManager)
{
    if (!isOnDisk(video, fileManager))
        throw EditorError(std::string(notOnDisk));
    const auto way = lowercased(trimmed(direction));
    if (way != "next" && way != "prev")
        throw EditorError("click is next or prev");
    const auto events = recordedClicks(video, fileManager);
    // This tests the unfiltered list; when markers exist but the filter or the legend hides them,
    // the refusal comes from the step below instead.
    if (events.empty())
        throw EditorError("this take has no recorded clicks");
    std::optional<std::string> from;
    if (fromId && !isBlank(*fromId))
        from = trimmed(*fromId);
    const auto found = stepIndex(events, timeMs, way == "next", from, filter, legend);
    if (!found)
        throw EditorError(way == "next" ? "no next click" : "no previous click");
    return events[*found];
}

std::optional<std::string> TakeEditor::stepPlace(const std::vector<ClickEvent>& events, const std::string& id,
    ClickKindFilter filter, const MarkerLegend& legend)
{
    const auto name = trimmed(id);
    if (name.empty())
        return std::nullopt;
    const auto order = stepOrder(events, filter, legend);
    const auto found = std::find_if(order.begin(), order.end(), [&](std::size_t index) { return events[index].id == name; });
    if (found == order.end())
        return std::nullopt;
    return "Click " + std::to_string(found - order.begin() + 1) + " of " + std::to_string(order.size());
}

} // namespace ostrel
