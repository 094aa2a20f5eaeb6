// The edits of a take's working pair in memory: trim a clip, split at a time, hide and show a
// track, add a source track, trash a clip, move the camera bubble, add captions. The dispatcher
// records the undo entry and saves; a refusal (an EditorError with its sentence) leaves the saved
// documents as they were, whatever changed in memory. Pure over the documents; any thread.
#pragma once

#include "Editor/EditorCommand.hpp"
#include "Takes/EditorDoc.hpp"
#include "Takes/TimelineDocument.hpp"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ostrel::TakeEditor {

// Routes the trimmed, lowercased action ("trim", "split", "hide", "show", "add", "trash", "bubble",
// "captions"); any other word fails with "unknown edit action: " and the word as the command
// carries it. Prunes the manual boundaries after every action, and after a trim joins touching
// clips that no manual boundary keeps apart.
void apply(TimelineDocument& timeline, EditorDoc& doc, const EditorCommand& command);

void trimClip(TimelineDocument& timeline, const EditorCommand& command);
void splitAt(TimelineDocument& timeline, EditorDoc& doc, std::uint64_t timeMs);
// The first track whose id, else label, equals the name case-blind; "name the track" for a blank
// name, "that track is not on the timeline (<name>)" for none.
[[nodiscard]] std::size_t trackIndex(const TimelineDocument& timeline, const std::string& name);
void addSource(TimelineDocument& timeline, const EditorCommand& command);
void trashClip(TimelineDocument& timeline, EditorDoc& doc, const std::string& clipId);
void moveBubble(TimelineDocument& timeline, const EditorDoc& doc, const EditorCommand& command);

// Cuts start...end out of the ranges of applied clean cuts; a span left with none is restored.
void discardPendingPieces(TimelineDocument& timeline, std::uint64_t start, std::uint64_t end);

// Installs a clip list after checking every clip (an id, a range, within the take); the trim
// follows the first clip. Nothing changes on a refusal.
void applyClips(TimelineDocument& timeline, const std::vector<TimelineClip>& clips);

// "clip-<n>" with the smallest n no clip of the timeline or the trash uses.
[[nodiscard]] std::string freshClipId(const TimelineDocument& timeline, const EditorDoc& doc);
// "clip-<UUID>", drawn again while `reserved` holds it.
[[nodiscard]] std::string uniqueClipId(const std::set<std::string>& reserved);

} // namespace ostrel::TakeEditor
