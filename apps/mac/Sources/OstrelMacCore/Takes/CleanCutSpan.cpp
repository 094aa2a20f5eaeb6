/*
 * Writes a clean-cut span to JSON, reads it back with strict checks, and merges clips into the
 * stretches of time they cover. The words that kindText() and stateText() write are the ones
 * parse() compares against, so a new kind or state has to be added on both sides, or a span that
 * was written will be refused when it is read. coverage() uses none of this and works on clips
 * alone.
 */
#include "Takes/CleanCutSpan.hpp"

#include "Takes/SideFileDetail.hpp"

#include <algorithm>

namespace ostrel {

static std::string_view kindText(CleanCutSpan::Kind kind)
{
    switch (kind) {
    case CleanCutSpan::Kind::silence:
        return "silence";
    case CleanCutSpan::Kind::filler:
        return "filler";
    case CleanCutSpan::Kind::retake:
        return "retake";
    }
    return "silence";
}

static std::string_view stateText(CleanCutSpan::State state)
{
    switch (state) {
    case CleanCutSpan::State::proposed:
        return "proposed";
    case CleanCutSpan::State::applied:
        return "applied";
    case CleanCutSpan::State::restored:
        return "restored";
    }
    return "proposed";
}

nlohmann::json CleanCutSpan::json() const
{
    auto rangeList = nlohmann::json::array();
    for (const auto& range : ranges)
        rangeList.push_back(range.json());
    return {{"id", id}, {"kind", kindText(kind)}, {"start_ms", startMs}, {"end_ms", endMs}, {"label", label},
        {"state", stateText(state)}, {"ranges", std::move(rangeList)}};
}

CleanCutSpan CleanCutSpan::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    CleanCutSpan span;
    span.id = detail::requiredString(member(value, "id"));
    const auto kind = detail::requiredString(member(value, "kind"));
    if (kind == "silence")
        span.kind = Kind::silence;
    else if (kind == "filler")
        span.kind = Kind::filler;
    else if (kind == "retake")
        span.kind = Kind::retake;
    else
        throw EditorError::damaged();
    span.startMs = detail::requiredInteger(member(value, "start_ms"));
    span.endMs = detail::requiredInteger(member(value, "end_ms"));
    // Equal ends are refused as well as reversed ones: 500 to 500 throws, 500 to 501 passes.
    if (span.startMs >= span.endMs)
        throw EditorError::damaged();
    span.label = detail::requiredString(member(value, "label"));
    const auto state = detail::requiredString(member(value, "state"));
    if (state == "proposed")
        span.state = State::proposed;
    else if (state == "applied")
        span.state = State::applied;
    else if (state == "restored")
        span.state = State::restored;
    else
        throw EditorError::damaged();
    for (const auto& range : defaultArray(member(value, "ranges")))
        span.ranges.push_back(TimelineClip::parse(range));
    return span;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> CleanCut::coverage(const std::vector<TimelineClip>& clips)
{
    // The sort works on a copy, so the caller's order stays. With starts ascending, a clip can
    // only touch the last pair collected, which is why the loop never looks further back.
    auto sorted = clips;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& lhs, const auto& rhs) { return lhs.startMs < rhs.startMs; });
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cover;
    for (const auto& clip : sorted) {
        if (clip.isEmpty())
            continue;
        // Clips 0-100, 100-200 and 250-300 give 0-200 and 250-300: the second starts exactly where
        // the pair ends and extends it, the third leaves a gap and opens a new pair. Taking the
        // larger end matters for a clip inside the pair, as 20-50 in 0-100, which would otherwise
        // shorten it.
        if (!cover.empty() && cover.back().second >= clip.startMs)
            cover.back().second = std::max(cover.back().second, clip.endMs);
        else
            cover.emplace_back(clip.startMs, clip.endMs);
    }
    return cover;
}

} // namespace ostrel
