// The timeline document of one take, "<stem>.timeline.json" beside its movie: tracks, graphics
// (captions among them), trim and clips, layout changes, recorded input events, camera-bubble
// spans, the transcript, and the clean-cut proposals with the manual cut points that must survive
// them. parse() reads strictly and throws EditorError("damaged") at the first refused value; json()
// writes all fifteen keys. A plain value; any thread.
#pragma once

#include "Takes/BubbleSegment.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/CleanCutSpan.hpp"
#include "Takes/TimelineClip.hpp"
#include "Takes/TranscriptStatus.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

struct TimelineTrack {
    std::string id;
    std::string label;
    std::string kind; // "video" for the take's own movie; "audio", "input"
    std::string path; // absolute

    [[nodiscard]] static TimelineTrack parse(const nlohmann::json& value);
    bool operator==(const TimelineTrack&) const = default;
};

struct TimelineGraphic {
    std::string id;
    std::string kind; // "caption" keeps its words under the binding "text"
    std::uint64_t startMs = 0;
    std::uint64_t durationMs = 0;
    std::map<std::string, std::string> bindings;

    [[nodiscard]] static TimelineGraphic parse(const nlohmann::json& value);
    bool operator==(const TimelineGraphic&) const = default;
};

struct LayoutChange {
    std::uint64_t atMs = 0;
    std::string layout;

    [[nodiscard]] static LayoutChange parse(const nlohmann::json& value);
    bool operator==(const LayoutChange&) const = default;
};

struct TimelineDocument {
    using Boundaries = std::set<std::uint64_t>;

    std::vector<TimelineTrack> tracks;
    std::vector<TimelineGraphic> graphics;
    std::uint64_t durationMs = 0;
    TranscriptStatus transcript = TranscriptStatus::unavailable();
    std::uint64_t trimStartMs = 0;
    std::uint64_t trimEndMs = 0;
    std::vector<TimelineClip> clips;
    std::string layout = "pip";
    std::vector<LayoutChange> layoutChanges;
    std::vector<ClickEvent> events;
    std::vector<BubbleSegment> bubbles;
    std::vector<CleanCutSpan> cleanCuts;
    std::map<std::string, std::string> cleanCutClipOrigins;
    // Joints between adjacent clips the user made by splitting (not those applied spans made).
    Boundaries manualBoundaries;
    // Per applied span id, the manual boundaries kept while the span hides their joints.
    std::map<std::string, Boundaries> cleanCutManualBoundaries;

    // Builds the document; boundary fields that are not given are derived from the clips and the
    // applied clean cuts, then the boundaries are pruned.
    [[nodiscard]] static TimelineDocument make(std::vector<TimelineTrack> tracks, std::vector<TimelineGraphic> graphics,
        std::uint64_t durationMs, TranscriptStatus transcript, std::uint64_t trimStartMs, std::uint64_t trimEndMs,
        std::vector<TimelineClip> clips, std::string layout, std::vector<LayoutChange> layoutChanges,
        std::vector<ClickEvent> events, std::vector<BubbleSegment> bubbles, std::vector<CleanCutSpan> cleanCuts,
        std::map<std::string, std::string> cleanCutClipOrigins, std::optional<Boundaries> manualBoundaries = std::nullopt,
        std::optional<std::map<std::string, Boundaries>> cleanCutManualBoundaries = std::nullopt);

    // The document of a new quick take: one "quick" video track of `path`, one clip over the whole take.
    [[nodiscard]] static TimelineDocument quick(const std::string& path, std::uint64_t durationMs,
        const TranscriptStatus& transcript);

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static TimelineDocument parse(const nlohmann::json& value);

    // Drops manual boundaries that are neither a joint of the clips nor kept for an applied span;
    // never adds one. The take editor calls it after every edit command.
    void pruneManualBoundaries();

    bool operator==(const TimelineDocument&) const = default;
};

} // namespace ostrel
