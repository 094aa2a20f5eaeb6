/*
 * Lays a clean-cut change over a take's two side files. Both files are read and checked before the
 * first write, so damage in either ends the save with the disk untouched. The timeline file
 * receives just the listed keys and the editor file the whole document. Both go through one
 * recursive merge, in which objects and lists of objects call back into each other and other
 * values replace the old ones.
 */
#include "Editor/CleanCutWriter.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Takes/TakeEditorDetail.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace fs = std::filesystem;

namespace ostrel {

// Each key is fetched with at() from the timeline's JSON, so a name that JSON lacks throws before
// either file is written.
static constexpr std::array<const char*, 7> cleanCutKeys{"cleanCuts", "cleanCutClipOrigins", "manualBoundaries",
    "cleanCutManualBoundaries", "clips", "trim_start_ms", "trim_end_ms"};

// The merge never deletes a key of an object, so an entry dropped from one of these values would
// come back from the file if they were merged.
static bool isReplacedWhole(const std::string& key)
{
    return key == "cleanCutClipOrigins" || key == "cleanCutManualBoundaries";
}

static bool isListOfObjects(const nlohmann::json& value)
{
    return value.is_array() && !value.empty() && std::all_of(value.begin(), value.end(), [](const auto& e) { return e.is_object(); });
}

static const nlohmann::json* textId(const nlohmann::json& element)
{
    const auto* id = member(element, "id");
    return id && id->is_string() ? id : nullptr;
}

static nlohmann::json mergedList(const nlohmann::json& base, const nlohmann::json& overlay)
{
    // One element that is not an object makes the whole old list unusable, and the new elements
    // are then stored as they are.
    const bool baseUsable = base.is_array() && std::all_of(base.begin(), base.end(), [](const auto& e) { return e.is_object(); });
    auto result = nlohmann::json::array();
    for (std::size_t index = 0; index < overlay.size(); ++index) {
        const auto& element = overlay[index];
        const nlohmann::json* match = nullptr;
        if (baseUsable) {
            // An element with a text id is never matched by position. Old ids a, b under new ids
            // b, c give b merged over the old b, c as it came, and no a.
            if (const auto* id = textId(element)) {
                const auto found = std::find_if(base.begin(), base.end(), [&](const auto& old) {
                    const auto* oldId = textId(old);
                    return oldId && *oldId == *id;
                });
                if (found != base.end())
                    match = &*found;
            } else if (index < base.size()) {
                match = &base[index];
            }
        }
        result.push_back(match ? TakeEditor::merged(*match, element) : element);
    }
    return result;
}

nlohmann::json TakeEditor::merged(const nlohmann::json& base, const nlohmann::json& overlay)
{
    if (!base.is_object() || !overlay.is_object())
        return overlay;
    auto result = base;
    for (const auto& [key, value] : overlay.items()) {
        const auto* old = member(base, key);
        if (isReplacedWhole(key) || !old)
            result[key] = value;
        else if (value.is_object() && old->is_object())
            result[key] = merged(*old, value);
        else if (isListOfObjects(value) && old->is_array())
            result[key] = mergedList(*old, value);
        else
            result[key] = value;
    }
    return result;
}

// The file as an object: missing is empty; damaged or another JSON kind throws "damaged".
static nlohmann::json existingObject(const fs::path& path, const FileManager& fileManager)
{
    const auto file = JSONFile::load(path, fileManager);
    if (file.isMissing())
        return nlohmann::json::object();
    if (!file.isValue() || !file.value.is_object())
        throw EditorError::damaged();
    return file.value;
}

void TakeEditor::saveCleanCut(const fs::path& video, const TimelineDocument& timeline, EditorDoc doc, FileManager& fileManager)
{
    const auto timelinePath = detail::timelineFile(video);
    const auto editorPath = detail::editorFile(video);
    auto timelineBase = existingObject(timelinePath, fileManager);
    const auto editorBase = existingObject(editorPath, fileManager);
    // Only the listed keys are laid over this base, so everything else in a new timeline file
    // comes from the quick document.
    if (timelineBase.empty())
        timelineBase = TimelineDocument::quick(video.string(), timeline.durationMs, TranscriptStatus::unavailable()).json();
    const auto full = timeline.json();
    auto kept = nlohmann::json::object();
    for (const auto* key : cleanCutKeys)
        kept[key] = full.at(key);
    AtomicFile::writeJSON(timelinePath, merged(timelineBase, kept), fileManager);
    // Makes the embedded copy agree with the timeline just written, whatever timeline the caller's
    // document carried.
    doc.timeline = timeline;
    AtomicFile::writeJSON(editorPath, merged(editorBase, doc.json()), fileManager);
}

} // namespace ostrel
