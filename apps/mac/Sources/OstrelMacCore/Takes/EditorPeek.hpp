// The editor's summary of one take, shown beside the player: its lengths, one line per clip,
// track, bubble segment and input event, the transcript cues and caption lines, two notes, the
// documents' notice and the stage picture. A plain value.
#pragma once

#include "Takes/CaptionLine.hpp"
#include "Takes/EditorStage.hpp"
#include "Takes/TranscriptCue.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel {

struct EditorPeek {
    std::string name;
    std::string project;
    std::uint64_t durationMs = 0;
    std::uint64_t playheadMs = 0;
    std::vector<std::string> clips;
    std::vector<std::string> tracks;
    std::vector<std::string> bubbles;
    std::vector<std::string> clicks;
    std::int64_t captions = 0;
    std::vector<TranscriptCue> cues;
    std::vector<CaptionLine> captionLines;
    std::string captionNote;
    std::string exportNote;
    std::string message;
    // The timeline side file's damage notice (TakeEditor::timelineNotice): its clicks cannot be read.
    std::string timelineNotice;
    EditorStage::Picture stage = EditorStage::Picture::empty();

    bool operator==(const EditorPeek&) const = default;
};

} // namespace ostrel
