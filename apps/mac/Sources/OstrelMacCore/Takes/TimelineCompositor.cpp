/*
 * Answers each question about a board by scanning its clip list afresh, so no cached result can go
 * stale when the list changes. The line tests pick out the video clips, sort them by start and
 * walk them once. The span cutter collects the clip edges and asks for the stack at each one.
 * Building and placing return new boards.
 */
#include "Takes/TimelineCompositor.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace ostrel {

TimelineCompositor TimelineCompositor::from(const std::vector<SequenceTake>& takes)
{
    TimelineCompositor board;
    for (std::size_t index = 0; index < takes.size(); ++index) {
        const auto& take = takes[index];
        board.clips.emplace_back("take-" + std::to_string(index), "video", take.layer, take.startMs, take.durationMs,
            take.url.string(), 1.0);
    }
    return board;
}

std::uint64_t TimelineCompositor::durationMs() const
{
    std::uint64_t end = 0;
    for (const auto& clip : clips)
        end = std::max(end, clip.endMs());
    return end;
}

static std::vector<CompositorClip> videoByStart(const std::vector<CompositorClip>& clips)
{
    std::vector<CompositorClip> video;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(video), [](const auto& clip) { return clip.kind == "video"; });
    std::stable_sort(video.begin(), video.end(), [](const auto& lhs, const auto& rhs) { return lhs.startMs < rhs.startMs; });
    return video;
}

// The end of one clip is the only start accepted for the next, so a gap and an overlap both fail:
// after 0–4000, a start at 4000 passes, while 3999 and 4001 do not. The input must already be
// sorted by start.
static bool formsOneLine(const std::vector<CompositorClip>& sortedVideo)
{
    std::uint64_t expected = 0;
    for (const auto& clip : sortedVideo) {
        if (clip.layer != 0 || clip.startMs != expected)
            return false;
        expected = clip.endMs();
    }
    return true;
}

bool TimelineCompositor::isEndToEnd() const
{
    for (const auto& clip : clips) {
        if (clip.kind != "video")
            return false;
        // The negated comparison also refuses a NaN gain, because every ordered comparison with
        // NaN is false.
        if (!(std::fabs(clip.gain - 1.0) <= 0.0001))
            return false;
    }
    return formsOneLine(videoByStart(clips));
}

bool TimelineCompositor::isContiguousLine() const
{
    return formsOneLine(videoByStart(clips));
}

bool TimelineCompositor::overlaps(const CompositorClip& lhs, const CompositorClip& rhs)
{
    return lhs.startMs < rhs.endMs() && rhs.startMs < lhs.endMs();
}

bool TimelineCompositor::overlaps() const
{
    for (std::size_t first = 0; first < clips.size(); ++first) {
        for (std::size_t second = first + 1; second < clips.size(); ++second) {
            if (overlaps(clips[first], clips[second]))
                return true;
        }
    }
    return false;
}

// A replaced clip does not keep its old list position: it goes last, so stacked() puts it after
// the other clips of its layer.
TimelineCompositor TimelineCompositor::place(const CompositorClip& clip) const
{
    TimelineCompositor board;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(board.clips), [&](const auto& kept) { return kept.id != clip.id; });
    board.clips.push_back(clip);
    return board;
}

std::vector<CompositorClip> TimelineCompositor::stacked(std::uint64_t timeMs) const
{
    // emplace keeps the first index stored for an id, so clips sharing an id and a layer tie, and
    // the stable sort leaves them in list order.
    std::map<std::string, std::size_t> firstPlace;
    for (std::size_t index = 0; index < clips.size(); ++index)
        firstPlace.emplace(clips[index].id, index);
    std::vector<CompositorClip> shown;
    std::copy_if(clips.begin(), clips.end(), std::back_inserter(shown),
        [&](const auto& clip) { return clip.visible() && clip.contains(timeMs); });
    std::stable_sort(shown.begin(), shown.end(), [&](const auto& lhs, const auto& rhs) {
        if (lhs.layer != rhs.layer)
            return lhs.layer < rhs.layer;
        return firstPlace.at(lhs.id) < firstPlace.at(rhs.id);
    });
    return shown;
}

std::vector<CompositorSpan> TimelineCompositor::stackSpans() const
{
    std::set<std::uint64_t> times;
    for (const auto& clip : clips) {
        times.insert(clip.startMs);
        times.insert(clip.endMs());
    }
    std::vector<CompositorSpan> spans;
    // No clip starts or ends between neighbouring edges, so the stack at the left edge holds for
    // the whole stretch. Edges 0, 2000, 3000 and 5000 give at most three spans. Checking for the
    // end first keeps std::next off the end iterator of an empty set.
    for (auto at = times.begin(); at != times.end() && std::next(at) != times.end(); ++at) {
        auto shown = stacked(*at);
        if (!shown.empty())
            spans.push_back({*at, *std::next(at), std::move(shown)});
    }
    return spans;
}

} // namespace ostrel
