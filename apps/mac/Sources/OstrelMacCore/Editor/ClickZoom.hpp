// The click zooms of a take: the zoom each recorded click, drag or key event may carry in the
// take's timeline document "<stem>.timeline.json", which playback and export turn into a push-in on
// the event. One zoom by id or time, the default zoom on one click, a toggle on the click nearest
// the playhead, the zooms of a selection and their length, zoom-all by kind, three presets, and
// writing an earlier click list back (every zoom edit's undo).
//
// Every write holds the take's gate (TakeGates) from before the existence test to after the last
// write: it reads the document, changes the click list, writes the document only when the list
// changed, brings the motion file up to date, and puts the document's old bytes back when the
// motion file cannot be written. Failures are EditorError sentences; file system and encoding
// errors pass through. The list-level operations change a click list in memory and throw the same
// sentences. Any thread.
#pragma once

#include "Takes/ClickEvent.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

// What a zoom edit read and what it wrote; equal lists when nothing changed.
struct ClickZoomWrite {
    std::vector<ClickEvent> previous;
    std::vector<ClickEvent> saved;

    bool operator==(const ClickZoomWrite&) const = default;
};

// One zoom-all choice of the pages: a preset id goes to suggestZooms, a kind id to zoomClickKind.
struct ClickZoomTool {
    std::string id;
    std::string label;

    [[nodiscard]] static std::vector<ClickZoomTool> presets();
    [[nodiscard]] static std::vector<ClickZoomTool> kinds();
    static constexpr std::string_view zoomAllLabel = "Zoom all";
    static constexpr std::string_view clearAllLabel = "Clear all";

    bool operator==(const ClickZoomTool&) const = default;
};

namespace TakeEditor {

// The take's recorded events; empty when the document is missing, damaged or refused. No lock.
[[nodiscard]] std::vector<ClickEvent> recordedClicks(const std::filesystem::path& video, const FileManager& fileManager);

// "apply" (magnitude clamped to 0.05…1, 1 when absent; duration clamped to 80…8000 ms, 800 when
// absent; easing normalised, "ease-in-out" when absent) or "remove" on the click `id`, else the
// click within 500 ms of `timeMs`.
ClickZoomWrite editZoom(const std::filesystem::path& video, const std::string& action, const std::optional<std::string>& id,
    std::optional<std::uint64_t> timeMs, std::optional<double> magnitude, std::optional<std::uint64_t> durationMs,
    const std::optional<std::string>& easing, FileManager& fileManager);
// The default zoom on the click `id`; none, writing nothing, for a key marker or a zoomed click.
std::optional<ClickZoomWrite> zoomOnThisClick(const std::filesystem::path& video, const std::string& id, FileManager& fileManager);
ClickZoomWrite toggleZoom(const std::filesystem::path& video, std::uint64_t timeMs, FileManager& fileManager);
ClickZoomWrite suggestZooms(const std::filesystem::path& video, const std::string& preset, FileManager& fileManager);
ClickZoomWrite zoomClickKind(const std::filesystem::path& video, const std::string& kind, FileManager& fileManager);
ClickZoomWrite selectionZoom(const std::filesystem::path& video, const std::vector<std::string>& ids, bool on,
    FileManager& fileManager);
ClickZoomWrite selectionZoomLength(const std::filesystem::path& video, const std::vector<std::string>& ids,
    std::uint64_t durationMs, const std::string& easing, FileManager& fileManager);
// Writes `events` as the take's whole click list (the document must exist); answers them.
std::vector<ClickEvent> restoreClicks(const std::filesystem::path& video, const std::vector<ClickEvent>& events,
    FileManager& fileManager);

// "linear", "ease-in", "ease-out" or "ease-in-out" (also for the empty text, "easein", "easeout",
// "easeinout"), read trimmed, lower-cased with "_" as "-"; anything else throws.
[[nodiscard]] std::string normalizeEasing(std::string_view text);
// The click (not a key marker) nearest `timeMs`: the earlier time, then the smaller id, on a tie.
[[nodiscard]] std::optional<std::size_t> nearestIndex(const std::vector<ClickEvent>& events, std::uint64_t timeMs);

void applyZoom(std::vector<ClickEvent>& events, const std::optional<std::string>& id, std::optional<std::uint64_t> timeMs,
    std::optional<double> magnitude, std::optional<std::uint64_t> durationMs, const std::optional<std::string>& easing);
void removeZoom(std::vector<ClickEvent>& events, const std::optional<std::string>& id, std::optional<std::uint64_t> timeMs);
void toggleNearest(std::vector<ClickEvent>& events, std::uint64_t timeMs);
void suggestZooms(std::vector<ClickEvent>& events, std::string_view preset);
void zoomKind(std::vector<ClickEvent>& events, std::string_view kind);
void setSelectionZoom(std::vector<ClickEvent>& events, const std::vector<std::string>& ids, bool on);
void setSelectionZoomLength(std::vector<ClickEvent>& events, const std::vector<std::string>& ids, std::uint64_t durationMs,
    std::string_view easing);

} // namespace TakeEditor
} // namespace ostrel
