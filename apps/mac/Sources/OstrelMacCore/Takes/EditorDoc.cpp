/*
 * Turns the editor document into JSON and back, and reads the timeline and editor pair of an undo
 * snapshot. Writing leaves out sequence keys that carry nothing, and parsing gives an absent key
 * its empty or zero value, so a plain single-take document stays small and still reads back. The
 * two directions must be changed together.
 */
#include "Takes/EditorDoc.hpp"

#include "Takes/SideFileDetail.hpp"

namespace ostrel {

nlohmann::json EditorDoc::json() const
{
    auto removedList = nlohmann::json::array();
    for (const auto& clip : removed)
        removedList.push_back(clip.json());
    // A missing timeline is written as null, which parse() treats the same as an absent key.
    nlohmann::json object = {{"project", project}, {"hidden", hidden}, {"removed", std::move(removedList)},
        {"playhead_ms", playheadMs}, {"timeline", timeline ? timeline->json() : nlohmann::json(nullptr)}};
    // A lone take is not written, as the sequence code supplies the owner itself.
    if (takes.size() > 1) {
        auto takeList = nlohmann::json::array();
        for (const auto& path : takes)
            takeList.push_back({{"path", path}});
        object["takes"] = std::move(takeList);
    }
    // One take with a stored board still needs its sequence playhead. With neither several takes
    // nor clips the key is omitted and reads back as 0.
    if (takes.size() > 1 || !compositor.empty())
        object["sequence_playhead_ms"] = sequencePlayheadMs;
    if (!compositor.empty()) {
        auto clipList = nlohmann::json::array();
        for (const auto& clip : compositor)
            clipList.push_back(clip.json());
        object["compositor"] = std::move(clipList);
    }
    return object;
}

// Only absence gives 0; a value that is present must pass requiredInteger.
static std::uint64_t integerOrZero(const nlohmann::json* value)
{
    return value ? detail::requiredInteger(value) : 0;
}

EditorDoc EditorDoc::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    EditorDoc document;
    document.project = defaultString(member(value, "project"));
    if (const auto* hidden = member(value, "hidden")) {
        if (!hidden->is_array())
            throw EditorError::damaged();
        for (const auto& id : *hidden)
            document.hidden.push_back(detail::requiredString(&id));
    }
    for (const auto& clip : defaultArray(member(value, "removed")))
        document.removed.push_back(TimelineClip::parse(clip));
    document.playheadMs = integerOrZero(member(value, "playhead_ms"));
    for (const auto& take : defaultArray(member(value, "takes"))) {
        detail::requireObject(take);
        document.takes.push_back(detail::requiredString(member(take, "path")));
    }
    document.sequencePlayheadMs = integerOrZero(member(value, "sequence_playhead_ms"));
    for (const auto& clip : defaultArray(member(value, "compositor")))
        document.compositor.push_back(CompositorClip::parse(clip));
    if (const auto* timeline = member(value, "timeline"); timeline && !timeline->is_null())
        document.timeline = TimelineDocument::parse(*timeline);
    return document;
}

UndoSnap UndoSnap::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    const auto* timeline = member(value, "timeline");
    const auto* editor = member(value, "editor");
    // Neither half has a default here, unlike the optional keys of an editor document.
    if (!timeline || !editor)
        throw EditorError::damaged();
    auto document = TimelineDocument::parse(*timeline);
    return {std::move(document), EditorDoc::parse(*editor)};
}

} // namespace ostrel
