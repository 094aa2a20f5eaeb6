/*
 * Carries out the editor's commands on a timeline and editor document held in memory; nothing here
 * reads or writes files. apply picks the action by name and hands it to one method, which reports
 * bad input by throwing EditorError. Changes to the clip list are made on a copy and go back
 * through applyClips, the one place where clips are checked and stored. Trims and trashes also
 * call discardPendingPieces, so clean-cut ranges do not outlive the footage they lie in.
 */
#include "Editor/TimelineEdits.hpp"

#include "Editor/TakeTranscript.hpp"
#include "Support/EditorError.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

static const char* const needsAClip = "the edit needs at least one clip";

static std::string notOnTimeline(const std::string& id)
{
    return "that clip is not on the timeline (" + id + ")";
}

void TakeEditor::applyClips(TimelineDocument& timeline, const std::vector<TimelineClip>& clips)
{
    if (clips.empty())
        throw EditorError(needsAClip);
    // Every clip is checked before anything is assigned, so a throw leaves the timeline as it was.
    for (const auto& clip : clips) {
        if (isBlank(clip.id))
            throw EditorError("a clip needs an id");
        if (clip.startMs >= clip.endMs)
            throw EditorError("a clip has to end after it starts");
        if (timeline.durationMs != 0 && clip.endMs > timeline.durationMs)
            throw EditorError("a clip cannot run past the end of the take (" + std::to_string(timeline.durationMs) + " ms)");
    }
    // The trim fields mirror the first clip in list order, whatever clips follow it.
    timeline.trimStartMs = clips.front().startMs;
    timeline.trimEndMs = clips.front().endMs;
    timeline.clips = clips;
}

// Takes the stretch from start to end (exclusive) out of the ranges of each applied clean cut.
// Spans in another state are left alone.
void TakeEditor::discardPendingPieces(TimelineDocument& timeline, std::uint64_t start, std::uint64_t end)
{
    if (start >= end)
        return;
    for (auto& span : timeline.cleanCuts) {
        if (span.state != CleanCutSpan::State::applied)
            continue;
        // An empty range list stands for the whole span, so it is written out as one range before
        // pieces are cut from it.
        auto ranges = span.ranges.empty() ? std::vector<TimelineClip>{{"", span.startMs, span.endMs}} : span.ranges;
        std::vector<TimelineClip> kept;
        for (const auto& range : ranges) {
            if (!(range.startMs < end && start < range.endMs)) {
                kept.push_back(range);
                continue;
            }
            // What sticks out on either side survives. Removing 2000–3000 from a range 1000–5000
            // leaves 1000–2000 and 3000–5000, both under the old id.
            if (range.startMs < start)
                kept.push_back({range.id, range.startMs, start});
            if (range.endMs > end)
                kept.push_back({range.id, end, range.endMs});
        }
        span.ranges = std::move(kept);
        // The state has to change once no range is left, because an applied span with an empty
        // list would be read as a whole span again.
        if (span.ranges.empty())
            span.state = CleanCutSpan::State::restored;
    }
}

void TakeEditor::trimClip(TimelineDocument& timeline, const EditorCommand& command)
{
    if (!command.startMs)
        throw EditorError("trim needs a start");
    if (!command.endMs)
        throw EditorError("trim needs an end");
    if (timeline.clips.empty())
        throw EditorError(needsAClip);
    const auto id = trimmed(command.clipId);
    auto clips = timeline.clips;
    // A blank clip id trims the first clip.
    auto clip = clips.begin();
    if (!id.empty()) {
        clip = std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == id; });
        if (clip == clips.end())
            throw EditorError(notOnTimeline(id));
    }
    // The old range is noted before it is overwritten; the two discards at the end need it.
    const auto oldStart = clip->startMs;
    const auto oldEnd = clip->endMs;
    clip->startMs = *command.startMs;
    clip->endMs = *command.endMs;
    applyClips(timeline, clips);
    // Only footage the trim gave up is discarded, and only after applyClips has accepted the new
    // range. Trimming 1000–5000 to 2000–4000 drops 1000–2000 and 4000–5000. The min and max keep
    // both stretches inside the old clip, and a trim that extends an edge yields an empty stretch,
    // which does nothing.
    discardPendingPieces(timeline, oldStart, std::min(oldEnd, *command.startMs));
    discardPendingPieces(timeline, std::max(*command.endMs, oldStart), oldEnd);
}

std::string TakeEditor::freshClipId(const TimelineDocument& timeline, const EditorDoc& doc)
{
    // Removed clips count as used too, so a new clip cannot share an id with one in doc.removed.
    // With clip-1 and clip-3 taken, the answer is clip-2.
    std::set<std::string> used;
    for (const auto& clip : timeline.clips)
        used.insert(clip.id);
    for (const auto& clip : doc.removed)
        used.insert(clip.id);
    for (std::size_t n = 1;; ++n) {
        auto id = "clip-" + std::to_string(n);
        if (!used.contains(id))
            return id;
    }
}

std::string TakeEditor::uniqueClipId(const std::set<std::string>& reserved)
{
    for (;;) {
        auto id = "clip-" + makeUUID();
        if (!reserved.contains(id))
            return id;
    }
}

void TakeEditor::splitAt(TimelineDocument& timeline, EditorDoc& doc, std::uint64_t timeMs)
{
    auto clips = timeline.clips;
    // Both comparisons are strict: a split at a clip's edge would leave a piece of no length.
    const auto inside = std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.startMs < timeMs && timeMs < c.endMs; });
    if (inside == clips.end())
        throw EditorError("the playhead is not inside a clip");
    const auto fresh = freshClipId(timeline, doc);
    // The right half takes the old end, so it has to be built before the left half is shortened.
    // Splitting 0–4000 at 1500 gives 0–1500 under the old id and 1500–4000 under the fresh one.
    const TimelineClip right{fresh, timeMs, inside->endMs};
    inside->endMs = timeMs;
    clips.insert(inside + 1, right);
    doc.playheadMs = timeMs;
    // This mark is what stops joinedClips from merging the two halves at the next trim.
    timeline.manualBoundaries.insert(timeMs);
    applyClips(timeline, clips);
}

std::size_t TakeEditor::trackIndex(const TimelineDocument& timeline, const std::string& name)
{
    const auto wanted = trimmed(name);
    if (wanted.empty())
        throw EditorError("name the track");
    // Ids and labels are compared without regard to case, and the first track that matches either
    // one wins.
    const auto folded = lowercased(wanted);
    for (std::size_t index = 0; index < timeline.tracks.size(); ++index) {
        const auto& track = timeline.tracks[index];
        if (lowercased(track.id) == folded || lowercased(track.label) == folded)
            return index;
    }
    throw EditorError("that track is not on the timeline (" + wanted + ")");
}

void TakeEditor::addSource(TimelineDocument& timeline, const EditorCommand& command)
{
    const auto kind = lowercased(trimmed(command.kind));
    if (kind != "video" && kind != "audio" && kind != "input")
        throw EditorError("a source is video, audio, or input");
    const auto label = trimmed(command.label);
    if (label.empty())
        throw EditorError("a source needs a label");
    timeline.tracks.push_back({"src-" + std::to_string(timeline.tracks.size() + 1), label, kind, trimmed(command.source)});
}

void TakeEditor::trashClip(TimelineDocument& timeline, EditorDoc& doc, const std::string& clipId)
{
    const auto id = trimmed(clipId);
    // The last clip cannot be trashed. This is tested before the id, so with one clip left even an
    // unknown id gets this error.
    if (timeline.clips.size() <= 1)
        throw EditorError(needsAClip);
    auto clips = timeline.clips;
    const auto found = std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.id == id; });
    if (found == clips.end())
        throw EditorError(notOnTimeline(id));
    // Copied before the erase, which makes the iterator invalid; the copy goes to the removed list
    // and gives the range to discard.
    const auto trashed = *found;
    clips.erase(found);
    doc.removed.push_back(trashed);
    discardPendingPieces(timeline, trashed.startMs, trashed.endMs);
    applyClips(timeline, clips);
}

static double unitClamped(double value)
{
    // Written as a negated test so that NaN, for which every comparison is false, also becomes 0.
    if (!(value > 0))
        return 0;
    return std::min(value, 1.0);
}

void TakeEditor::moveBubble(TimelineDocument& timeline, const EditorDoc& doc, const EditorCommand& command)
{
    if (!command.x || !command.y)
        throw EditorError("move bubble needs an x and a y from 0 to 1");
    const auto x = unitClamped(*command.x);
    const auto y = unitClamped(*command.y);
    if (timeline.bubbles.empty()) {
        // The first bubble spans the whole take; with a length of 0 or 1 it ends at 1, so its
        // range is not empty.
        const auto end = timeline.durationMs < 2 ? 1 : timeline.durationMs;
        timeline.bubbles.push_back({"bubble-1", 0, end, x, y, 0.22, "widescreen", false, false, false, ShapeLook{}});
        return;
    }
    const auto playhead = doc.playheadMs;
    auto holding = std::find_if(timeline.bubbles.begin(), timeline.bubbles.end(),
        [&](const auto& b) { return b.startMs <= playhead && playhead < b.endMs; });
    // With the playhead outside every bubble, the first one is moved.
    if (holding == timeline.bubbles.end())
        holding = timeline.bubbles.begin();
    holding->x = x;
    holding->y = y;
}

static std::uint64_t clampedToTake(std::uint64_t timeMs, const TimelineDocument& timeline)
{
    // A length of 0 means unknown, so there is no limit to clamp to.
    return timeline.durationMs != 0 ? std::min(timeMs, timeline.durationMs) : timeMs;
}

// Touching clips become one unless the user split them there.
static std::vector<TimelineClip> joinedClips(const TimelineDocument& timeline)
{
    std::vector<TimelineClip> joined;
    for (const auto& clip : timeline.clips) {
        // Clips 0–1000 and 1000–3000 become one clip 0–3000 with the first one's id, unless 1000
        // is a manual boundary. Only neighbours in list order are compared.
        if (!joined.empty() && clip.startMs == joined.back().endMs && !timeline.manualBoundaries.contains(clip.startMs)) {
            joined.back().endMs = clip.endMs;
            continue;
        }
        joined.push_back(clip);
    }
    return joined;
}

void TakeEditor::apply(TimelineDocument& timeline, EditorDoc& doc, const EditorCommand& command)
{
    const auto action = lowercased(trimmed(command.action));
    if (action == "trim") {
        trimClip(timeline, command);
    } else if (action == "split") {
        if (!command.atMs)
            throw EditorError("split needs a time in milliseconds");
        splitAt(timeline, doc, *command.atMs);
    } else if (action == "hide" || action == "show") {
        // The list holds track ids, whichever name the command used, because export looks hidden
        // tracks up by id. Erasing first keeps an id from being listed twice when a track is
        // hidden again.
        const auto id = timeline.tracks[trackIndex(timeline, command.track)].id;
        std::erase(doc.hidden, id);
        if (action == "hide")
            doc.hidden.push_back(id);
    } else if (action == "add") {
        addSource(timeline, command);
    } else if (action == "trash") {
        trashClip(timeline, doc, command.clipId);
    } else if (action == "bubble") {
        // The playhead is set before the move, since moveBubble uses it to pick the bubble.
        // playheadMs wins over atMs; with neither, the stored playhead stands.
        if (command.playheadMs)
            doc.playheadMs = clampedToTake(*command.playheadMs, timeline);
        else if (command.atMs)
            doc.playheadMs = clampedToTake(*command.atMs, timeline);
        moveBubble(timeline, doc, command);
    } else if (action == "captions") {
        addCaptions(timeline);
    } else {
        throw EditorError("unknown edit action: " + command.action);
    }
    timeline.pruneManualBoundaries();
    // Only a trim can join clips. The joined list goes through applyClips again so that the trim
    // fields follow the first clip if it grew.
    if (action == "trim")
        applyClips(timeline, joinedClips(timeline));
}

} // namespace ostrel
