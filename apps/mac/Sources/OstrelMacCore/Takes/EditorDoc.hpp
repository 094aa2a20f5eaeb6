// The editor document of one take, "<stem>.editor.json": the project name shown with the take, the
// hidden tracks, the trashed clips, the playhead, optionally a timeline of its own, and the takes,
// playhead and layered clips of a sequence the take owns. parse() throws EditorError("damaged") at
// the first refused value. A plain value; any thread.
#pragma once

#include "Takes/CompositorClip.hpp"
#include "Takes/TimelineClip.hpp"
#include "Takes/TimelineDocument.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct EditorDoc {
    std::string project;
    std::vector<std::string> hidden; // ids of hidden timeline tracks
    std::vector<TimelineClip> removed;
    std::uint64_t playheadMs = 0;
    std::optional<TimelineDocument> timeline;
    std::vector<std::string> takes; // movie paths of the sequence this take owns
    std::uint64_t sequencePlayheadMs = 0;
    std::vector<CompositorClip> compositor;

    // "takes" is written only for a sequence of two takes or more, "sequence_playhead_ms" with it
    // or with compositor clips; "timeline" is always written, null when there is none.
    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static EditorDoc parse(const nlohmann::json& value);

    bool operator==(const EditorDoc&) const = default;
};

// One step of the take editor's undo and redo histories.
struct UndoSnap {
    TimelineDocument timeline;
    EditorDoc editor;

    // Both parts are required.
    [[nodiscard]] static UndoSnap parse(const nlohmann::json& value);

    bool operator==(const UndoSnap&) const = default;
};

} // namespace ostrel
