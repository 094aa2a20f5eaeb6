// The writer of clean-cut changes: the clean-cut keys, clips and trim of "<stem>.timeline.json",
// and the whole editor document (with its embedded timeline) in "<stem>.editor.json", each merged
// over what the file holds now, so that keys the capture or an older version wrote survive (list
// elements are matched by their "id"). Called only with the take's gate held.
#pragma once

#include "Takes/EditorDoc.hpp"
#include "Takes/TimelineDocument.hpp"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>

namespace ostrel {

class FileManager;

namespace TakeEditor {

// Reads both side files first; a damaged one, or one that is not a JSON object, throws
// EditorError("damaged") and nothing is written. A missing or empty timeline file starts from
// the quick document. The timeline file is written before the editor file; a failure of either
// is thrown, and after a failed timeline write the editor file is not touched.
void saveCleanCut(const std::filesystem::path& video, const TimelineDocument& timeline, EditorDoc doc,
    FileManager& fileManager);

// `overlay` over `base`: objects merge key by key, lists of objects element by element (by a text
// "id", else by position; base elements not matched are dropped), everything else is replaced.
// "cleanCutClipOrigins" and "cleanCutManualBoundaries" are always replaced whole.
[[nodiscard]] nlohmann::json merged(const nlohmann::json& base, const nlohmann::json& overlay);

} // namespace TakeEditor
} // namespace ostrel
