#include "Playback/PlaybackSkips.hpp"

#include "Support/Saturating.hpp"

#include <algorithm>

namespace ostrel {

PlaybackSkips::PlaybackSkips(const EditSequence& sequence, const std::vector<std::optional<std::vector<TimelineClip>>>& clips)
{
    std::vector<Range> covered;
    for (std::size_t position = 0; position < sequence.takes.size(); ++position) {
        const auto& take = sequence.takes[position];
        if (take.missing || take.durationMs == 0)
            continue;
        const auto kept = position < clips.size() && clips[position] ? *clips[position]
                                                                      : std::vector<TimelineClip>{TimelineClip::full(take.durationMs)};
        for (const auto& clip : kept) {
            const auto end = std::min(clip.endMs, take.durationMs);
            if (clip.startMs < end)
                covered.push_back({saturatingAdd(take.startMs, clip.startMs), saturatingAdd(take.startMs, end)});
        }
    }
    for (const auto& clip : sequence.compositor.clips) {
        if (clip.kind == "video")
            continue;
        if (clip.kind == "audio" && (!(clip.gain > 0) || clip.source.empty()))
            continue;
        covered.push_back({clip.startMs, clip.endMs()});
    }
    std::stable_sort(covered.begin(), covered.end(), [](const auto& lhs, const auto& rhs) { return lhs.lowerMs < rhs.lowerMs; });
    std::uint64_t cursor = 0;
    for (const auto& range : covered) {
        if (cursor < range.lowerMs)
            ranges.push_back({cursor, range.lowerMs});
        cursor = std::max(cursor, range.upperMs);
    }
    const auto programEnd = sequence.durationMs();
    if (cursor < programEnd)
        ranges.push_back({cursor, programEnd});
}

std::optional<PlaybackSkips::Range> PlaybackSkips::next(std::uint64_t ms) const
{
    const auto found = std::find_if(ranges.begin(), ranges.end(), [&](const auto& range) { return range.upperMs > ms; });
    if (found == ranges.end())
        return std::nullopt;
    return *found;
}

std::optional<std::uint64_t> PlaybackSkips::skipTarget(std::uint64_t ms) const
{
    const auto range = next(ms);
    if (!range || ms < range->lowerMs)
        return std::nullopt;
    return range->upperMs;
}

} // namespace ostrel
