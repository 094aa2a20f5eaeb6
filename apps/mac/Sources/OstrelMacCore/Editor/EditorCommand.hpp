// The records that cross between the editor page and the take editor: the command of one edit
// (an action word with optional times, ids, texts, coordinates and clean-cut settings) and the
// flat summary of the take that every edit answers. Plain values; any thread.
#pragma once

#include "Takes/BubbleSegment.hpp"
#include "Takes/TimelineClip.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct EditorDoc;
struct TimelineDocument;

// What clean cut looks for.
struct CleanCutOptions {
    bool silence = false;
    std::uint64_t minSilenceMs = 0; // a gap must be longer than this to be a silence
    bool fillers = false;
    bool retakes = false;
    std::uint64_t padMs = 0; // margin kept on each side of a silence and before a retake's repeat

    // The clean-cut card's starting settings: everything on, 800 ms silences, 120 ms margins.
    [[nodiscard]] static CleanCutOptions card() { return {true, 800, true, true, 120}; }

    bool operator==(const CleanCutOptions&) const = default;
};

struct EditorCommand {
    std::string action; // compared trimmed and lowercased
    std::uint64_t durationMs = 0; // the movie's length as the caller knows it; 0 when unknown
    std::string project;
    std::optional<std::uint64_t> atMs;
    std::optional<std::uint64_t> playheadMs;
    std::optional<std::uint64_t> startMs;
    std::optional<std::uint64_t> endMs;
    std::string clipId;
    std::string track;
    std::string kind;
    std::string label;
    std::string source;
    std::optional<double> x;
    std::optional<double> y;
    std::string instruction;
    CleanCutOptions cleanCutOptions;
    std::vector<std::string> cleanCutIDs;

    bool operator==(const EditorCommand&) const = default;
};

struct EditorTrack {
    std::string id;
    std::string label;
    std::string kind;
    std::string path;
    bool hidden = false;

    bool operator==(const EditorTrack&) const = default;
};

struct EditorView {
    std::string project;
    std::string path;
    std::uint64_t durationMs = 0;
    std::uint64_t playheadMs = 0;
    std::vector<EditorTrack> tracks;
    std::vector<TimelineClip> clips;
    std::vector<TimelineClip> removed;
    std::vector<BubbleSegment> bubbles;
    int captions = 0;
    int undo = 0;
    std::string note;
    std::string captionNote;

    bool operator==(const EditorView&) const = default;
};

namespace TakeEditor {

inline constexpr std::string_view captionsWaitForTranscript = "Captions stay empty until this take has a transcript.";

// The view of a take's documents; the undo count is read from "<stem>.edit-undo.json" each time
// (0 when it is missing or damaged). Never fails.
[[nodiscard]] EditorView view(const std::filesystem::path& video, const TimelineDocument& timeline, const EditorDoc& doc,
    const std::string& note, const FileManager& fileManager);

} // namespace TakeEditor
} // namespace ostrel
