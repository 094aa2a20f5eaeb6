/*
 * Carries out the clean-cut actions on a take's timeline. cleanCut() takes the gate and
 * cleanCutLocked() loads the timeline and editor document, lets one helper change the timeline in
 * memory, and saves once at the end if it differs from the copy taken at the start. A span moves
 * from proposed to applied to restored, and its ranges field links the steps: the finder fills it,
 * apply() checks it against the current clips and rewrites it with what was removed, and restore()
 * puts exactly that back. An exception before the save leaves the stored timeline as it was.
 */
#include "Editor/CleanCutActions.hpp"

#include "Editor/CleanCutFinder.hpp"
#include "Editor/CleanCutWriter.hpp"
#include "Editor/EditHistory.hpp"
#include "Editor/TimelineEdits.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/AudioLevels.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeEditorDetail.hpp"
#include "Takes/TakeGates.hpp"

#include <algorithm>
#include <set>

namespace fs = std::filesystem;

namespace ostrel {

using State = CleanCutSpan::State;

static bool isRequested(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Replaces the open proposals and keeps applied and restored spans as history, placed first. The
// finder gets that history to avoid time already cut and ids already used. Running it again
// therefore does not pile up proposals, and dismissed ones, which leave no record, can come back.
static void findProposals(const fs::path& video, TimelineDocument& timeline, const CleanCutOptions& options,
    const FileManager& fileManager, bool& usedLevels)
{
    const auto levels = AudioLevels::read(video, fileManager);
    usedLevels = levels.has_value();
    std::vector<CleanCutSpan> history;
    std::copy_if(timeline.cleanCuts.begin(), timeline.cleanCuts.end(), std::back_inserter(history),
        [](const auto& span) { return span.state != State::proposed; });
    auto found = CleanCut::find(timeline.transcript.cues, timeline.clips, levels, options, history);
    history.insert(history.end(), found.begin(), found.end());
    timeline.cleanCuts = std::move(history);
}

// Refuses a clip list that must not be stored. A duration of 0 means it is not known, so the end
// is then not checked.
static void checkClips(const std::vector<TimelineClip>& clips, std::uint64_t durationMs)
{
    for (const auto& clip : clips) {
        if (isBlank(clip.id))
            throw EditorError("a clip needs an id");
        if (clip.startMs >= clip.endMs)
            throw EditorError("a clip has to end after it starts");
        if (durationMs != 0 && clip.endMs > durationMs)
            throw EditorError("a clip cannot run past the end of the take (" + std::to_string(durationMs) + " ms)");
    }
}

static std::set<std::string> idsOf(const std::vector<TimelineClip>& clips)
{
    std::set<std::string> ids;
    for (const auto& clip : clips)
        ids.insert(clip.id);
    return ids;
}

// The clips with the span cut out; a clip split in two keeps its id on the left and gives the
// right part a new id whose origin is recorded.
static std::vector<TimelineClip> cutOut(TimelineDocument& timeline, const EditorDoc& doc, const CleanCutSpan& span)
{
    std::vector<TimelineClip> result;
    // A new id must not match a current clip, a removed one or, below, a piece already made in
    // this pass.
    auto reserved = idsOf(timeline.clips);
    const auto removed = idsOf(doc.removed);
    reserved.insert(removed.begin(), removed.end());
    for (const auto& clip : timeline.clips) {
        // Ranges are half-open: a clip that ends where the span starts is not touched. One that
        // lies wholly inside the span adds nothing to the result.
        if (!(span.startMs < clip.endMs && clip.startMs < span.endMs)) {
            result.push_back(clip);
            continue;
        }
        // Cutting 4000–5000 out of a clip 0–10000 leaves 0–4000 under the old id and 5000–10000
        // under a new one. If the span covers the clip's start there is no left part, and the
        // right part keeps the id.
        const bool left = clip.startMs < span.startMs;
        if (left)
            result.push_back({clip.id, clip.startMs, span.startMs});
        if (clip.endMs > span.endMs) {
            auto id = clip.id;
            if (left) {
                auto taken = reserved;
                for (const auto& made : result)
                    taken.insert(made.id);
                id = TakeEditor::uniqueClipId(taken);
                const auto origin = timeline.cleanCutClipOrigins.find(clip.id);
                // Origins do not chain: splitting a part that itself came from clip a records a,
                // not the part's own id.
                timeline.cleanCutClipOrigins[id] = origin != timeline.cleanCutClipOrigins.end() ? origin->second : clip.id;
            }
            result.push_back({id, span.endMs, clip.endMs});
        }
    }
    return result;
}

static std::string applyNote(std::size_t applied, const std::vector<std::string>& skipped)
{
    std::string note = applied == 0 ? "No cuts applied. Find cuts again and select current proposals."
        : applied == 1             ? "Applied 1 cut."
                                   : "Applied " + std::to_string(applied) + " cuts.";
    if (!skipped.empty())
        note += " Skipped " + std::to_string(skipped.size()) +
            " cuts because they are no longer proposed, their kept ranges changed, or they would remove the whole take. "
            "Find cuts again.";
    return note;
}

// Applies the requested proposals one by one, each against the clips the previous one left. Ids
// that name no current proposal come first in skipped, sorted; spans refused during the loop
// follow in stored order.
static std::string apply(TimelineDocument& timeline, const EditorDoc& doc, const std::vector<std::string>& ids,
    std::vector<std::string>& skipped)
{
    for (const auto& id : ids) {
        const bool proposed = std::any_of(timeline.cleanCuts.begin(), timeline.cleanCuts.end(),
            [&](const auto& span) { return span.id == id && span.state == State::proposed; });
        if (!proposed)
            skipped.push_back(id);
    }
    std::sort(skipped.begin(), skipped.end());
    std::size_t applied = 0;
    // Looping over the spans and not the ids fixes the order of the cuts and makes an id requested
    // twice harmless.
    for (auto& span : timeline.cleanCuts) {
        if (span.state != State::proposed || !isRequested(ids, span.id))
            continue;
        const auto pieces = CleanCut::intersections(span, timeline.clips);
        // A proposal is valid only while the clips still keep the time it was found on. If it
        // covered 2000–3000 and the clip now ends at 2500, the coverages differ and it is skipped.
        // Comparing coverage and not clip ids lets a proposal survive an earlier cut that renamed
        // its clip.
        const bool valid = span.startMs < span.endMs && (timeline.durationMs == 0 || span.endMs <= timeline.durationMs) && !pieces.empty() &&
            (span.ranges.empty() || CleanCut::coverage(pieces) == CleanCut::coverage(span.ranges));
        if (!valid) {
            skipped.push_back(span.id);
            continue;
        }
        auto origins = timeline.cleanCutClipOrigins;
        auto clips = cutOut(timeline, doc, span);
        // A cut that would leave no clip is refused, which also keeps front() below valid.
        if (clips.empty()) {
            timeline.cleanCutClipOrigins = std::move(origins);
            skipped.push_back(span.id);
            continue;
        }
        checkClips(clips, timeline.durationMs);
        timeline.trimStartMs = clips.front().startMs;
        timeline.trimEndMs = clips.front().endMs;
        timeline.clips = std::move(clips);
        TimelineDocument::Boundaries kept;
        // Remembers, under the span's id, the user's split points that lie in the cut, both ends
        // included.
        for (const auto time : timeline.manualBoundaries) {
            if (span.startMs <= time && time <= span.endMs)
                kept.insert(time);
        }
        timeline.cleanCutManualBoundaries[span.id] = std::move(kept);
        span.state = State::applied;
        // Records what this cut really took, which can be less than startMs to endMs when the
        // clips already had gaps there.
        span.ranges = pieces;
        ++applied;
    }
    return applyNote(applied, skipped);
}

// Works in two passes: first the time ranges the result must have, then an id for each. With clips
// a 0–4000 and b 5000–10000 and the piece a 4000–5000, a coverage of 0–10000 gives one clip a. A
// manual boundary at 5000 gives a 0–5000 and b 5000–10000 instead.
std::vector<TimelineClip> TakeEditor::restoredClips(const TimelineDocument& timeline, const EditorDoc& doc,
    const std::vector<TimelineClip>& pieces)
{
    auto given = idsOf(doc.removed);
    auto all = timeline.clips;
    all.insert(all.end(), pieces.begin(), pieces.end());
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    for (const auto& [start, end] : CleanCut::coverage(all)) {
        auto from = start;
        // Splits a joined range only at boundaries strictly inside it, so no empty clip arises.
        // This relies on manualBoundaries being in ascending order, as from only moves forward.
        for (const auto time : timeline.manualBoundaries) {
            if (from < time && time < end) {
                ranges.emplace_back(from, time);
                from = time;
            }
        }
        ranges.emplace_back(from, end);
    }
    auto holding = [](const std::vector<TimelineClip>& clips, std::uint64_t at) -> const TimelineClip* {
        const auto found = std::find_if(clips.begin(), clips.end(), [&](const auto& c) { return c.startMs <= at && at < c.endMs; });
        return found == clips.end() ? nullptr : &*found;
    };
    // Collects the ids of the clips that own a range start before any id is handed out, so a
    // restored piece cannot take one that a later range still needs.
    std::set<std::string> reserved = given;
    for (const auto& [start, end] : ranges) {
        if (const auto* owner = holding(timeline.clips, start))
            reserved.insert(owner->id);
    }
    std::vector<TimelineClip> result;
    for (const auto& [start, end] : ranges) {
        const auto* owner = holding(timeline.clips, start);
        const auto* piece = holding(pieces, start);
        std::optional<std::string> chosen;
        // The clip now at the range's start is preferred to the restored piece. Ids of removed
        // clips and ids already given out are refused, as is the empty id of a piece without
        // recorded ranges.
        for (const auto* candidate : {owner, piece}) {
            if (!candidate || candidate->id.empty() || given.contains(candidate->id))
                continue;
            if ((owner && candidate->id == owner->id) || reserved.empty() || !reserved.contains(candidate->id)) {
                chosen = candidate->id;
                break;
            }
        }
        if (!chosen) {
            auto taken = reserved;
            taken.insert(given.begin(), given.end());
            const auto clipIds = idsOf(timeline.clips);
            const auto pieceIds = idsOf(pieces);
            taken.insert(clipIds.begin(), clipIds.end());
            taken.insert(pieceIds.begin(), pieceIds.end());
            chosen = uniqueClipId(taken);
        }
        // When a boundary splits one clip into two ranges, the first takes its id and this makes
        // the second get a new one.
        given.insert(*chosen);
        result.push_back({*chosen, start, end});
    }
    return result;
}

// Gathers the pieces of the chosen applied spans and rebuilds the clips once, so neighbouring cuts
// are joined together. If no span matches, the clips stay as they are and the caller sees no
// change to save.
static void restore(TimelineDocument& timeline, const EditorDoc& doc, const std::vector<std::string>& ids, bool everything)
{
    std::vector<TimelineClip> pieces;
    bool changed = false;
    for (auto& span : timeline.cleanCuts) {
        if (span.state != State::applied || !(everything || isRequested(ids, span.id)))
            continue;
        // A span without recorded ranges is restored as its whole length, with an empty id that
        // makes restoredClips() pick one.
        const auto ranges = span.ranges.empty() ? std::vector<TimelineClip>{{"", span.startMs, span.endMs}} : span.ranges;
        for (auto piece : ranges) {
            // Clamps to the take's end when that is known; a piece lying wholly beyond it becomes
            // empty and is dropped.
            if (timeline.durationMs != 0)
                piece.endMs = std::min(piece.endMs, timeline.durationMs);
            if (piece.startMs < piece.endMs)
                pieces.push_back(piece);
        }
        span.state = State::restored;
        changed = true;
    }
    if (changed)
        TakeEditor::applyClips(timeline, TakeEditor::restoredClips(timeline, doc, pieces));
}

CleanCutWrite TakeEditor::cleanCutLocked(const fs::path& video, const std::string& action, const CleanCutOptions& options,
    const std::vector<std::string>& ids, std::uint64_t durationMs, FileManager& fileManager)
{
    if (!isOnDisk(video, fileManager))
        throw EditorError(std::string(notOnDisk));
    auto pair = loadPair(video, durationMs, fileManager);
    if (!pair.notice.empty())
        throw EditorError(pair.notice);
    const auto timelineFile = detail::timelineFile(video);
    // A missing timeline file is acceptable, but one that exists and does not parse stops the
    // action before anything could be written over it.
    if (const auto loaded = JSONFile::load(timelineFile, fileManager); !loaded.isMissing()) {
        if (!detail::parsedDocument<TimelineDocument>(loaded))
            throw EditorError(damagedNotice(timelineFile));
    }
    // This copy decides whether to save and is also the state the undo entry holds, so it has to
    // be taken before any helper runs.
    const auto before = pair.timeline;
    auto& timeline = pair.timeline;
    CleanCutWrite result;
    std::string note = action;
    if (action == "cleancut.find") {
        if (SpeechDesk::problem(timeline.transcript) != SpeechDesk::Problem::none) {
            note = SpeechDesk::outcome(timeline.transcript);
            return {timeline.cleanCuts, timeline.transcript, view(video, timeline, pair.doc, note, fileManager), false, {}};
        }
        findProposals(video, timeline, options, fileManager, result.usedAudioLevels);
    } else if (action == "cleancut.apply") {
        note = apply(timeline, pair.doc, ids, result.skipped);
    } else if (action == "cleancut.restore" || action == "cleancut.restoreall") {
        restore(timeline, pair.doc, ids, action == "cleancut.restoreall");
    } else if (action == "cleancut.dismiss") {
        // A dismissed proposal is erased, not marked. Applied and restored spans are left alone
        // even if their ids are listed.
        std::erase_if(timeline.cleanCuts, [&](const auto& span) { return span.state == State::proposed && isRequested(ids, span.id); });
    } else {
        throw EditorError("unknown clean cut action: " + action);
    }
    // An action that changed nothing, such as an apply with every id skipped, adds no undo entry
    // and writes no file.
    if (timeline != before) {
        remember(video, before, pair.doc, fileManager);
        saveCleanCut(video, timeline, pair.doc, fileManager);
    }
    result.spans = timeline.cleanCuts;
    result.transcript = timeline.transcript;
    result.view = view(video, timeline, pair.doc, note, fileManager);
    return result;
}

CleanCutWrite TakeEditor::cleanCut(const fs::path& video, const std::string& action, const CleanCutOptions& options,
    const std::vector<std::string>& ids, std::uint64_t durationMs, FileManager& fileManager)
{
    // The action is lowercased here because cleanCutLocked() compares the names exactly.
    return TakeGates::shared().run(video,
        [&] { return cleanCutLocked(video, lowercased(action), options, ids, durationMs, fileManager); });
}

std::vector<CleanCutSpan> TakeEditor::cleanCuts(const fs::path& video, const FileManager& fileManager)
{
    return loadPair(video, 0, fileManager).timeline.cleanCuts;
}

} // namespace ostrel
