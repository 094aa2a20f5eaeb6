// The motion presets placed on a take's recorded clicks, as the editor page and the review
// inspector change them: place a preset on a click (the click zoom being the click's own zoom in
// the timeline document), remove a click's presets, undo such a change, and read the motion file
// for display. Placing and removing hold the take's gate like the zoom edits and answer a
// MotionApply, from which the pages build their undo entry. Throws EditorError with the sentences
// below; file system and encoding errors pass through. Any thread.
#pragma once

#include "Takes/MotionSpec.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeEditor {

// Places `preset` on the click `id`: "that take is not on disk", "this take has no recorded
// clicks", the starting spec's and MotionSpec::apply's sentences, and "the motion file could not
// be written, and the timeline could not be put back". A click zoom writes the timeline document
// before the motion file and puts it back when the motion file cannot be written.
MotionApply applyMotion(const std::filesystem::path& video, const std::string& preset, const std::string& id,
    FileManager& fileManager);
// Takes every preset but the click zoom off the click `id`: "name one marker", "no marker " + id,
// "that click has no motion preset" (nothing written), and the sentences of applyMotion.
MotionApply removeMotion(const std::filesystem::path& video, const std::string& id, FileManager& fileManager);
// The undo of a motion change: deletes a motion file the change created (nothing when it is gone
// already), else writes `earlier` back when there is one.
void restoreMotion(const std::filesystem::path& video, const std::optional<MotionSpec>& earlier, bool createdSidecar,
    FileManager& fileManager);
// The one-line summary of a readable motion file; empty otherwise. No lock.
[[nodiscard]] std::string motionSummary(const std::filesystem::path& video, const FileManager& fileManager);
// The presets of a readable motion file, for playback and the timeline; empty otherwise. No lock.
[[nodiscard]] std::vector<MotionInstance> motionPicture(const std::filesystem::path& video, const FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
