/*
 * Keeps a take's undo and redo steps in two files that are read and rewritten whole. remember()
 * feeds the undo list and empties the redo list; stepHistory() takes the newest snapshot from one
 * list, puts the present state on the other, and then saves the snapshot's documents.
 */
#include "Editor/EditHistory.hpp"

#include "Editor/CleanCutWriter.hpp"
#include "Support/EditorError.hpp"
#include "Takes/TakePaths.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace ostrel {

static fs::path undoFile(const fs::path& video)
{
    return TakePaths::sibling(video, "edit-undo.json");
}

static fs::path redoFile(const fs::path& video)
{
    return TakePaths::sibling(video, "edit-redo.json");
}

std::vector<UndoSnap> TakeEditor::readHistory(const fs::path& file, const FileManager& fileManager)
{
    const auto loaded = JSONFile::load(file, fileManager);
    if (!loaded.isValue() || !loaded.value.is_array())
        return {};
    std::vector<UndoSnap> snaps;
    try {
        for (const auto& element : loaded.value)
            snaps.push_back(UndoSnap::parse(element));
    } catch (const std::exception&) {
        // One refused element discards the snapshots already parsed, so callers get the full list
        // or none.
        return {};
    }
    return snaps;
}

void TakeEditor::writeHistory(const fs::path& file, const std::vector<UndoSnap>& snaps, FileManager& fileManager)
{
    auto list = nlohmann::json::array();
    for (const auto& snap : snaps)
        list.push_back({{"timeline", snap.timeline.json()}, {"editor", snap.editor.json()}});
    AtomicFile::writeJSON(file, list, fileManager);
}

void TakeEditor::writeUndo(const fs::path& video, const std::vector<UndoSnap>& snaps, FileManager& fileManager)
{
    writeHistory(undoFile(video), snaps, fileManager);
}

static void appendBounded(std::vector<UndoSnap>& snaps, UndoSnap snap)
{
    snaps.push_back(std::move(snap));
    // The newest entry sits at the back, so the front one is dropped: a list of 20 grows to 21 and
    // returns to 20.
    if (snaps.size() > TakeEditor::historyLimit)
        snaps.erase(snaps.begin());
}

void TakeEditor::remember(const fs::path& video, const TimelineDocument& timeline, const EditorDoc& doc, FileManager& fileManager)
{
    auto snaps = readHistory(undoFile(video), fileManager);
    appendBounded(snaps, {timeline, doc});
    writeUndo(video, snaps, fileManager);
    writeHistory(redoFile(video), {}, fileManager);
}

LoadedPair TakeEditor::stepHistory(const fs::path& video, std::string_view action, std::uint64_t durationMs,
    FileManager& fileManager)
{
    const bool undoing = action == "undo";
    const auto source = undoing ? undoFile(video) : redoFile(video);
    const auto target = undoing ? redoFile(video) : undoFile(video);
    auto sourceList = readHistory(source, fileManager);
    if (sourceList.empty())
        throw EditorError("nothing to " + std::string(action));
    auto restored = std::move(sourceList.back());
    sourceList.pop_back();

    const auto current = readDoc(video, fileManager).doc;
    // These fields are taken from the present document, so a step back does not undo changes to
    // the sequence.
    restored.editor.takes = current.takes;
    restored.editor.sequencePlayheadMs = current.sequencePlayheadMs;
    restored.editor.compositor = current.compositor;
    if (current.timeline)
        restored.timeline.transcript = current.timeline->transcript;
    // Pruning follows the transcript swap, so it works on the timeline with the transcript that
    // will be saved.
    restored.timeline.pruneManualBoundaries();

    // The present state must be loaded before the saves below replace it, since it becomes the
    // entry for the opposite step.
    const auto now = loadPair(video, durationMs, fileManager);
    auto targetList = readHistory(target, fileManager);
    appendBounded(targetList, {now.timeline, current});
    // The receiving list is written first: if the second write fails, the snapshot is still in its
    // source list.
    writeHistory(target, targetList, fileManager);
    writeHistory(source, sourceList, fileManager);

    // Both sides count, because undoing the first clean cut restores a timeline without cuts while
    // the present one still has them.
    const bool cleanCuts = (current.timeline && !current.timeline->cleanCuts.empty()) || !restored.timeline.cleanCuts.empty();
    if (cleanCuts)
        saveCleanCut(video, restored.timeline, restored.editor, fileManager);
    else
        saveAll(video, restored.timeline, restored.editor, fileManager);
    // The returned document carries the same timeline as the returned pair.
    restored.editor.timeline = restored.timeline;
    return {std::move(restored.timeline), std::move(restored.editor), {}};
}

} // namespace ostrel
