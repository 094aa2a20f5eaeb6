/*
 * Lists a take's clips for the review board and changes, adds or removes one, working from the
 * timeline file and, when present, the editor's own copy of the timeline. A change runs inside the
 * take's gate: stored reads both files, the clip list is edited as a copy, and store checks it and
 * writes it back. Recovery is closed after the gate is released, then a new board is built. Reads
 * put a problem into the board's error, where changes throw. A duration of 0 means unknown, and
 * the document's own length is used.
 */
#include "Editor/ReviewClips.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeEditorDetail.hpp"
#include "Takes/TakeGates.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

namespace fs = std::filesystem;

namespace ostrel {

// One decimal only, so the text does not carry the full time: 1234 ms reads "1.2", which
// milliseconds turns back into 1200.
std::string ReviewClips::secondsText(std::uint64_t ms)
{
    return fmt::format("{:.1f}", static_cast<double>(ms) / 1000.0);
}

std::optional<std::uint64_t> ReviewClips::milliseconds(std::string_view seconds)
{
    auto text = trimmed(seconds);
    if (text.starts_with('+'))
        text.erase(0, 1);
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text has to be consumed, which refuses "1.5s". from_chars also reads "inf" and
    // "nan", hence the finite check.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0)
        return std::nullopt;
    const auto ms = std::round(value * 1000);
    // The literal rounds to 2^64 as a double, the first value that does not fit; converting it
    // would be undefined.
    if (ms >= 18446744073709551615.0)
        return std::nullopt;
    return static_cast<std::uint64_t>(ms);
}

// Drops clips with a blank id, an empty or reversed range, or an end past a known length. If none
// is left, one clip over the full length stands in, so callers get at least one clip.
static std::vector<TimelineClip> usable(const TimelineDocument& timeline, std::uint64_t length)
{
    std::vector<TimelineClip> kept;
    std::copy_if(timeline.clips.begin(), timeline.clips.end(), std::back_inserter(kept), [&](const auto& clip) {
        return !isBlank(clip.id) && clip.startMs < clip.endMs && (length == 0 || clip.endMs <= length);
    });
    if (kept.empty())
        kept.push_back(TimelineClip::full(length));
    return kept;
}

// The wished position is clamped, not refused: with three clips 7 selects position 2 and -1
// selects 0. With no clips the board carries just the length and the error.
static ReviewClips::Board board(const std::vector<TimelineClip>& clips, int wished, std::uint64_t length, std::string error)
{
    ReviewClips::Board result;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        const auto& clip = clips[index];
        result.spans.push_back({clip.id, clip.startMs, clip.endMs,
            "Clip " + std::to_string(index + 1) + ": " + ReviewClips::secondsText(clip.startMs) + "s \u2013 " +
                ReviewClips::secondsText(clip.endMs) + "s"});
    }
    result.durationMs = length;
    result.error = std::move(error);
    if (result.spans.empty())
        return result;
    result.selected = std::clamp(wished, 0, static_cast<int>(result.spans.size()) - 1);
    const auto& chosen = result.spans[static_cast<std::size_t>(result.selected)];
    result.startText = ReviewClips::secondsText(chosen.startMs);
    result.endText = ReviewClips::secondsText(chosen.endMs);
    return result;
}

// The timeline file's document: missing gives the quick document; damaged, or JSON that is no
// timeline document (it may still hold the recorded clicks), gives none.
static std::optional<TimelineDocument> timelineDocument(const fs::path& video, std::uint64_t durationMs,
    const FileManager& fileManager)
{
    const auto loaded = JSONFile::load(detail::timelineFile(video), fileManager);
    if (loaded.isMissing())
        return TimelineDocument::quick(video.string(), durationMs, TranscriptStatus::unavailable());
    return detail::parsedDocument<TimelineDocument>(loaded);
}

ReviewClips::Board ReviewClips::present(const fs::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    if (!TakeEditor::isOnDisk(video, fileManager)) {
        auto result = Board::empty();
        result.error = std::string(notOnDisk);
        return result;
    }
    const auto timeline = timelineDocument(video, durationMs, fileManager);
    // The usable list is skipped here because its full-length fallback would hide the damage.
    if (!timeline)
        return board({}, 0, durationMs, TakeEditor::damagedNotice(detail::timelineFile(video)));
    const auto length = durationMs != 0 ? durationMs : timeline->durationMs;
    return board(usable(*timeline, length), 0, length, {});
}

// Reads the files again, so the selection applies to the clips as they are now.
ReviewClips::Board ReviewClips::select(const fs::path& video, int index, std::uint64_t durationMs, const FileManager& fileManager)
{
    auto result = present(video, durationMs, fileManager);
    if (result.spans.empty())
        return result;
    auto error = result.error;
    std::vector<TimelineClip> clips;
    for (const auto& span : result.spans)
        clips.push_back({span.id, span.startMs, span.endMs});
    return board(clips, index, result.durationMs, std::move(error));
}

// What one change works from, read inside the gate. Positions given by callers refer to clips, the
// usable list, which can be shorter than timeline.clips: if the first stored clip has a blank id,
// position 0 is the second.
struct StoredTake {
    TimelineDocument timeline;
    std::optional<EditorDoc> editor; // when the editor file exists
    std::vector<TimelineClip> clips;
    std::uint64_t length = 0;
};

static StoredTake stored(const fs::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    if (!TakeEditor::isOnDisk(video, fileManager))
        throw EditorError(std::string(ReviewClips::notOnDisk));
    auto timeline = timelineDocument(video, durationMs, fileManager);
    // A damaged timeline or editor file stops the change, because writing it anew would replace
    // contents that may still be recoverable.
    if (!timeline)
        throw EditorError(TakeEditor::damagedNotice(detail::timelineFile(video)));
    StoredTake take;
    const auto editorLoaded = JSONFile::load(detail::editorFile(video), fileManager);
    if (editorLoaded.isDamaged())
        throw EditorError(TakeEditor::damagedNotice(detail::editorFile(video)));
    if (editorLoaded.isValue())
        take.editor = EditorDoc::parse(editorLoaded.value);
    take.length = durationMs != 0 ? durationMs : timeline->durationMs;
    take.clips = usable(*timeline, take.length);
    take.timeline = std::move(*timeline);
    return take;
}

// The trim range mirrors the first clip, so the list must not be empty. A length of 0 leaves the
// document's duration alone.
static void applyClips(TimelineDocument& timeline, const std::vector<TimelineClip>& clips, std::uint64_t length)
{
    timeline.clips = clips;
    timeline.trimStartMs = clips.front().startMs;
    timeline.trimEndMs = clips.front().endMs;
    if (length != 0)
        timeline.durationMs = length;
}

// Writes the clips into the editor's copy (when it has one) and the timeline file; answers the
// length the board then uses.
static std::uint64_t store(const fs::path& video, StoredTake take, const std::vector<TimelineClip>& clips,
    std::uint64_t durationMs, FileManager& fileManager)
{
    const auto length = durationMs != 0 ? durationMs : take.timeline.durationMs;
    // Every clip is checked before either file is written, so a refused range changes nothing on
    // disk. An end equal to the length is accepted; with length 0 the end is not checked.
    for (const auto& clip : clips) {
        if (clip.startMs >= clip.endMs)
            throw EditorError(std::string(ReviewClips::badOrder));
        if (length != 0 && clip.endMs > length)
            throw EditorError(std::string(ReviewClips::pastEnd));
    }
    // The editor's copy goes first; if its write throws, the timeline file has not been touched.
    if (take.editor && take.editor->timeline) {
        applyClips(*take.editor->timeline, clips, length);
        AtomicFile::writeJSON(detail::editorFile(video), take.editor->json(), fileManager);
    }
    applyClips(take.timeline, clips, length);
    AtomicFile::writeJSON(detail::timelineFile(video), take.timeline.json(), fileManager);
    return durationMs != 0 ? durationMs : take.timeline.durationMs;
}

static void closeRecovery(const fs::path& video, const LegacyPaths& paths, FileManager& fileManager)
{
    try {
        (void)LibraryDesk::finishRecovery(paths, video.string(), fileManager);
    } catch (const std::exception&) {
        // The clips are stored; a catalog that cannot be written only keeps offering recovery.
    }
}

ReviewClips::Board ReviewClips::change(const fs::path& video, int index, std::uint64_t startMs, std::uint64_t endMs,
    std::uint64_t durationMs, const LegacyPaths& paths, FileManager& fileManager)
{
    auto [clips, length] = TakeGates::shared().run(video, [&] {
        auto take = stored(video, durationMs, fileManager);
        auto clips = take.clips;
        if (index < 0 || static_cast<std::size_t>(index) >= clips.size())
            throw EditorError("that clip is not on the timeline");
        clips[static_cast<std::size_t>(index)].startMs = startMs;
        clips[static_cast<std::size_t>(index)].endMs = endMs;
        const auto length = store(video, std::move(take), clips, durationMs, fileManager);
        return std::pair{clips, length};
    });
    closeRecovery(video, paths, fileManager);
    return board(clips, index, length, {});
}

// Ids in the editor's removed list stay reserved, so a new clip cannot take one of them. With
// clip-1 and clip-3 in use and clip-2 removed, the answer is clip-4.
static std::string freshId(const StoredTake& take)
{
    std::set<std::string> used;
    for (const auto& clip : take.clips)
        used.insert(clip.id);
    if (take.editor) {
        for (const auto& clip : take.editor->removed)
            used.insert(clip.id);
    }
    for (std::size_t n = 1;; ++n) {
        auto id = "clip-" + std::to_string(n);
        if (!used.contains(id))
            return id;
    }
}

ReviewClips::Board ReviewClips::add(const fs::path& video, std::uint64_t startMs, std::uint64_t endMs, std::uint64_t durationMs,
    const LegacyPaths& paths, FileManager& fileManager)
{
    auto [clips, length] = TakeGates::shared().run(video, [&] {
        auto take = stored(video, durationMs, fileManager);
        auto clips = take.clips;
        clips.push_back({freshId(take), startMs, endMs});
        const auto length = store(video, std::move(take), clips, durationMs, fileManager);
        return std::pair{clips, length};
    });
    closeRecovery(video, paths, fileManager);
    return board(clips, static_cast<int>(clips.size()) - 1, length, {});
}

ReviewClips::Board ReviewClips::remove(const fs::path& video, int index, std::uint64_t durationMs, const LegacyPaths& paths,
    FileManager& fileManager)
{
    // Stays empty when nothing was removed, which tells the code after the gate to leave the
    // recovery offer alone.
    std::optional<int> selected;
    auto [clips, length] = TakeGates::shared().run(video, [&] {
        auto take = stored(video, durationMs, fileManager);
        auto clips = take.clips;
        // The last clip is kept, and this comes before the index check, so with one clip any index
        // answers the unchanged board.
        if (clips.size() <= 1)
            return std::pair{clips, take.length};
        if (index < 0 || static_cast<std::size_t>(index) >= clips.size())
            throw EditorError("that clip is not on the timeline");
        clips.erase(clips.begin() + index);
        // The selection moves to the clip that took the removed place, or to the new last one:
        // removing position 2 of three selects 1, removing 0 selects 0.
        selected = std::min(index, static_cast<int>(clips.size()) - 1);
        const auto length = store(video, std::move(take), clips, durationMs, fileManager);
        return std::pair{clips, length};
    });
    if (!selected)
        return board(clips, 0, length, {});
    closeRecovery(video, paths, fileManager);
    return board(clips, *selected, length, {});
}

} // namespace ostrel
