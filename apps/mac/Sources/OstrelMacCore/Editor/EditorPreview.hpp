// The height of the editor's player preview above the timeline, in points: its limits, the
// clamping, dragging and arrow-key rules, and the file "editor-preview.json" in the data folder
// that remembers it across launches ({"px": height}). The page reads it once at start-up and writes
// it on every change, ignoring a failed write. Main thread or the page's start-up task.
#pragma once

#include <filesystem>

namespace ostrel {

class FileManager;

namespace EditorStage {

inline constexpr int previewMin = 140;
inline constexpr int previewMax = 900;
inline constexpr int previewDefault = 420;

// Rounded (halves away from zero) into 140…900; 420 for a value that is not finite.
[[nodiscard]] int clampPreview(double height);
// As clampPreview, but 0 and below also give 420 (nothing stored).
[[nodiscard]] int storedPreview(double height);
// The height at the drag's start moved by the drag (a distance that is not finite counts 0).
[[nodiscard]] int draggedPreview(int start, double deltaY);
// 16 points a press, 48 with shift; down makes the preview taller.
[[nodiscard]] int nudgedPreview(int height, bool down, bool shift);
// The stored height; 420 for a missing, unreadable or damaged file, which stays as it is.
[[nodiscard]] int readPreview(const std::filesystem::path& url, const FileManager& fileManager);
// Writes {"px": clampPreview(height)} atomically, creating the folder; throws the file system's error.
void writePreview(int height, const std::filesystem::path& url, FileManager& fileManager);

} // namespace EditorStage
} // namespace ostrel
