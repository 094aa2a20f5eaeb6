/*
 * Edits the zooms of a take's recorded clicks in two layers. The list-level functions find markers
 * and change a click list in memory, throwing when the request makes no sense. The path-level
 * functions hand one of them to rewriteClicks, which reads the list under the take's gate, runs
 * the change on a copy and passes the result on to be written. An exception from the change
 * therefore leaves the files as they were. Undo takes the same path, with the earlier list as the
 * change.
 */
#include "Editor/ClickZoom.hpp"

#include "Editor/ClickZoomWriteDetail.hpp"
#include "Editor/MotionFiles.hpp"
#include "Playback/PictureMotion.hpp"
#include "Support/EditorError.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeEditorDetail.hpp"
#include "Takes/TakeGates.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace fs = std::filesystem;

namespace ostrel {

// The limit is inclusive: a click 500 ms away is accepted, one 501 ms away is not. The error
// sentence in markerIndex spells the number out, so the two have to change together.
static constexpr std::uint64_t nearWindowMs = 500;
static const std::string noClicks = "this take has no recorded clicks";

// These ids are passed to suggestZooms as they stand, so each one must be a name it accepts.
std::vector<ClickZoomTool> ClickZoomTool::presets()
{
    return {{"tutorial", "Tutorial"}, {"demo", "Demo"}, {"talking head", "Talking head"}};
}

// These ids must be names zoomKind accepts; it widens "drag", for instance, to the start and end
// kinds too.
std::vector<ClickZoomTool> ClickZoomTool::kinds()
{
    return {{"single", "Zoom single clicks"}, {"double", "Zoom double-clicks"}, {"drag", "Zoom drags"}};
}

static bool isKey(const ClickEvent& event)
{
    return event.kind == "key";
}

// The times are unsigned, so the smaller is taken from the larger; a plain difference would wrap
// round to a huge number.
static std::uint64_t distance(std::uint64_t lhs, std::uint64_t rhs)
{
    return lhs > rhs ? lhs - rhs : rhs - lhs;
}

std::vector<ClickEvent> TakeEditor::recordedClicks(const fs::path& video, const FileManager& fileManager)
{
    const auto document = detail::recordedTimeline(video, fileManager);
    return document ? document->events : std::vector<ClickEvent>{};
}

std::string TakeEditor::normalizeEasing(std::string_view text)
{
    auto name = lowercased(trimmed(text));
    std::replace(name.begin(), name.end(), '_', '-');
    if (name.empty() || name == "ease-in-out" || name == "easeinout")
        return "ease-in-out";
    if (name == "linear")
        return name;
    if (name == "ease-in" || name == "easein")
        return "ease-in";
    if (name == "ease-out" || name == "easeout")
        return "ease-out";
    throw EditorError("unknown easing " + name + ". Use linear, ease-in, ease-out, or ease-in-out.");
}

// There is no distance limit here, unlike in markerIndex. For 1500 ms, clicks at 1000 and 2000 are
// both 500 away and the one at 1000 wins. The tie rules make the answer independent of list order
// as long as ids differ. Empty when the list holds nothing but key markers.
std::optional<std::size_t> TakeEditor::nearestIndex(const std::vector<ClickEvent>& events, std::uint64_t timeMs)
{
    std::optional<std::size_t> best;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const auto& event = events[index];
        if (isKey(event))
            continue;
        if (!best) {
            best = index;
            continue;
        }
        const auto& current = events[*best];
        const auto mine = distance(event.timeMs, timeMs);
        const auto theirs = distance(current.timeMs, timeMs);
        if (mine < theirs || (mine == theirs && (event.timeMs < current.timeMs || (event.timeMs == current.timeMs && event.id < current.id))))
            best = index;
    }
    return best;
}

// The one marker an edit names: by id (any kind), else the nearest click within 500 ms of the time.
static std::size_t markerIndex(const std::vector<ClickEvent>& events, const std::optional<std::string>& id,
    std::optional<std::uint64_t> timeMs)
{
    // A blank id counts as no id and falls through to the time. With a real id the time is
    // ignored, even if the two disagree.
    const auto name = id ? trimmed(*id) : std::string();
    if (!name.empty()) {
        const auto found = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.id == name; });
        if (found == events.end())
            throw EditorError("no click named " + name);
        return static_cast<std::size_t>(found - events.begin());
    }
    if (!timeMs)
        throw EditorError("name the click with an id or a time");
    std::optional<std::size_t> best;
    for (std::size_t index = 0; index < events.size(); ++index) {
        const auto away = distance(events[index].timeMs, *timeMs);
        if (isKey(events[index]) || away > nearWindowMs)
            continue;
        // The strict comparison keeps the first listed click on a tie: for 1000 ms, clicks listed
        // at 1200 and then 800 give the one at 1200. nearestIndex would choose 800.
        if (!best || away < distance(events[*best].timeMs, *timeMs))
            best = index;
    }
    if (!best)
        throw EditorError("no click within 500 ms of " + std::to_string(*timeMs));
    return *best;
}

static std::uint64_t clampedDuration(std::uint64_t durationMs)
{
    return std::clamp<std::uint64_t>(durationMs, 80, 8000);
}

// Everything that can be refused is checked before the one assignment at the end, so a throw
// leaves the list unchanged.
void TakeEditor::applyZoom(std::vector<ClickEvent>& events, const std::optional<std::string>& id,
    std::optional<std::uint64_t> timeMs, std::optional<double> magnitude, std::optional<std::uint64_t> durationMs,
    const std::optional<std::string>& easing)
{
    const auto index = markerIndex(events, id, timeMs);
    const double strength = magnitude.value_or(1.0);
    // NaN compares false with both limits and would pass through the clamp below, so it is refused
    // here. Infinity is refused as well, not cut to 1.
    if (!std::isfinite(strength))
        throw EditorError("magnitude has to be a number");
    const auto curve = easing ? normalizeEasing(*easing) : std::string("ease-in-out");
    // Needed because a lookup by id finds markers of any kind; a lookup by time has already
    // skipped the keys.
    if (isKey(events[index]))
        throw EditorError("a key marker cannot zoom");
    // Replaces an existing zoom whole: an absent option takes its default, not the value the
    // marker had. A magnitude of 1.7 becomes 1, and a duration of 20 ms becomes 80.
    events[index].zoom = ZoomEdit{std::clamp(strength, 0.05, 1.0), durationMs ? clampedDuration(*durationMs) : 800, curve};
}

// A key marker named by id is not refused here, and removing a zoom that is not there changes
// nothing.
void TakeEditor::removeZoom(std::vector<ClickEvent>& events, const std::optional<std::string>& id, std::optional<std::uint64_t> timeMs)
{
    events[markerIndex(events, id, timeMs)].zoom.reset();
}

void TakeEditor::toggleNearest(std::vector<ClickEvent>& events, std::uint64_t timeMs)
{
    const auto index = nearestIndex(events, timeMs);
    if (!index)
        throw EditorError(noClicks);
    // Switching off discards the zoom's own settings, so switching on again gives the standard
    // zoom and not the earlier one.
    auto& zoom = events[*index].zoom;
    zoom = zoom ? std::nullopt : std::optional<ZoomEdit>(ZoomEdit::standard());
}

void TakeEditor::suggestZooms(std::vector<ClickEvent>& events, std::string_view preset)
{
    const auto key = lowercased(trimmed(preset));
    // Stays empty for the talking-head preset, so the loop below matches no event and clears every
    // zoom.
    std::vector<std::string_view> kinds;
    if (key == "tutorial")
        kinds = {"single", "double"};
    else if (key == "demo")
        kinds = {"single", "double", "drag_start"};
    else if (key != "talking head" && key != "talking_head" && key != "talking-head")
        throw EditorError("preset is tutorial, demo, or talking head");
    // A preset sets the state of the whole list. Under "tutorial" a zoomed drag_start loses its
    // zoom, while a zoomed single click keeps its own length and strength.
    for (auto& event : events) {
        if (std::find(kinds.begin(), kinds.end(), event.kind) == kinds.end())
            event.zoom.reset();
        else if (!event.zoom)
            event.zoom = ZoomEdit::standard();
    }
}

// Only adds zooms: events of other kinds and zooms already set stay as they are, where a preset
// would clear the kinds it leaves out.
void TakeEditor::zoomKind(std::vector<ClickEvent>& events, std::string_view kind)
{
    const auto key = lowercased(trimmed(kind));
    std::string canonical;
    std::vector<std::string_view> kinds;
    if (key == "single" || key == "click") {
        canonical = "single";
        kinds = {"single", "click"};
    } else if (key == "double" || key == "double-click" || key == "double_click") {
        canonical = "double";
        kinds = {"double"};
    } else if (key == "drag" || key == "drag_start" || key == "drag_end") {
        canonical = "drag";
        kinds = {"drag", "drag_start", "drag_end"};
    } else {
        throw EditorError("kind is single, double, or drag");
    }
    bool matched = false;
    for (auto& event : events) {
        if (std::find(kinds.begin(), kinds.end(), event.kind) == kinds.end())
            continue;
        // Set before the zoom is looked at, so a take whose matching clicks are all zoomed already
        // succeeds without a change; the error is for a take with no such click.
        matched = true;
        if (!event.zoom)
            event.zoom = ZoomEdit::standard();
    }
    if (!matched)
        throw EditorError("no " + canonical + " clicks on this take");
}

// Every id looked up before anything changes, so one bad id changes nothing.
static std::vector<std::size_t> selectedIndexes(const std::vector<ClickEvent>& events, const std::vector<std::string>& ids)
{
    if (ids.empty())
        throw EditorError("select at least one marker");
    std::vector<std::size_t> indexes;
    for (const auto& id : ids) {
        // No time is passed, so a blank id in the selection throws instead of falling back to a
        // nearby click. An id given twice yields its index twice, which does no harm because both
        // callers get the same result from a repeat.
        const auto index = markerIndex(events, id, std::nullopt);
        if (isKey(events[index]))
            throw EditorError("a key marker cannot zoom");
        indexes.push_back(index);
    }
    return indexes;
}

void TakeEditor::setSelectionZoom(std::vector<ClickEvent>& events, const std::vector<std::string>& ids, bool on)
{
    // The range is evaluated once, before the first pass, so all ids have been checked by the time
    // a zoom changes.
    for (const auto index : selectedIndexes(events, ids)) {
        auto& zoom = events[index].zoom;
        if (!on)
            zoom.reset();
        else if (!zoom)
            zoom = ZoomEdit::standard();
    }
}

void TakeEditor::setSelectionZoomLength(std::vector<ClickEvent>& events, const std::vector<std::string>& ids,
    std::uint64_t durationMs, std::string_view easing)
{
    // Tested ahead of the easing so that an empty selection is reported as such, even when the
    // easing is unknown too.
    if (ids.empty())
        throw EditorError("select at least one marker");
    const auto curve = normalizeEasing(easing);
    const auto length = clampedDuration(durationMs);
    for (const auto index : selectedIndexes(events, ids)) {
        auto& zoom = events[index].zoom;
        // Strength is kept from the existing zoom. A marker without one gets a new zoom at full
        // strength, so setting the length also switches zooms on.
        zoom = ZoomEdit{zoom ? zoom->magnitude : 1.0, length, curve};
    }
}

// The write protocol of every zoom edit; `change` runs on the click list read under the gate.
static ClickZoomWrite rewriteClicks(const fs::path& video, FileManager& fileManager, bool needsClicks,
    const std::function<void(std::vector<ClickEvent>&)>& change)
{
    return TakeGates::shared().run(video, [&] {
        if (!TakeEditor::isOnDisk(video, fileManager))
            throw EditorError(std::string(TakeEditor::notOnDisk));
        auto document = detail::recordedTimeline(video, fileManager);
        // An edit needs clicks to work on, but restoring may start from an empty list; a document
        // that cannot be read stops both.
        if (!document || (needsClicks && document->events.empty()))
            throw EditorError(noClicks);
        // Two copies of the list as read: the change works on the second, and the first stays as
        // the value to compare with and to undo to.
        ClickZoomWrite write{document->events, document->events};
        change(write.saved);
        document->events = write.saved;
        // The motion refresh is handed over even when the lists are equal; the comparison tells
        // the writer whether the document itself changed.
        detail::writeClicksThenMotion(video, *document, write.previous != write.saved, fileManager,
            [&] { MotionFiles::refreshSidecar(video, write.saved, fileManager); });
        return write;
    });
}

ClickZoomWrite TakeEditor::editZoom(const fs::path& video, const std::string& action, const std::optional<std::string>& id,
    std::optional<std::uint64_t> timeMs, std::optional<double> magnitude, std::optional<std::uint64_t> durationMs,
    const std::optional<std::string>& easing, FileManager& fileManager)
{
    // The action is checked inside the gate, after the document is read, so a take without clicks
    // is reported before an unknown action.
    return rewriteClicks(video, fileManager, true, [&](auto& events) {
        if (action == "apply")
            applyZoom(events, id, timeMs, magnitude, durationMs, easing);
        else if (action == "remove")
            removeZoom(events, id, timeMs);
        else
            throw EditorError("unknown zoom edit " + action + ". Use apply or remove.");
    });
}

std::optional<ClickZoomWrite> TakeEditor::zoomOnThisClick(const fs::path& video, const std::string& id, FileManager& fileManager)
{
    const auto name = trimmed(id);
    if (name.empty())
        throw EditorError("no click named " + id);
    // Read without the gate, just to choose between an error, no edit and an edit. editZoom looks
    // the id up again in the list it reads under the gate.
    const auto events = recordedClicks(video, fileManager);
    if (events.empty())
        throw EditorError(noClicks);
    const auto found = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.id == name; });
    if (found == events.end())
        throw EditorError("no click named " + name);
    if (!ZoomOnClick::writes(*found))
        return std::nullopt;
    // With every option absent, applyZoom fills in strength 1, 800 ms and "ease-in-out".
    return editZoom(video, "apply", name, std::nullopt, std::nullopt, std::nullopt, std::nullopt, fileManager);
}

ClickZoomWrite TakeEditor::toggleZoom(const fs::path& video, std::uint64_t timeMs, FileManager& fileManager)
{
    return rewriteClicks(video, fileManager, true, [&](auto& events) { toggleNearest(events, timeMs); });
}

ClickZoomWrite TakeEditor::suggestZooms(const fs::path& video, const std::string& preset, FileManager& fileManager)
{
    // The event list as first argument selects the in-memory overload, not this function again.
    return rewriteClicks(video, fileManager, true, [&](auto& events) { suggestZooms(events, preset); });
}

ClickZoomWrite TakeEditor::zoomClickKind(const fs::path& video, const std::string& kind, FileManager& fileManager)
{
    return rewriteClicks(video, fileManager, true, [&](auto& events) { zoomKind(events, kind); });
}

ClickZoomWrite TakeEditor::selectionZoom(const fs::path& video, const std::vector<std::string>& ids, bool on, FileManager& fileManager)
{
    return rewriteClicks(video, fileManager, true, [&](auto& events) { setSelectionZoom(events, ids, on); });
}

ClickZoomWrite TakeEditor::selectionZoomLength(const fs::path& video, const std::vector<std::string>& ids,
    std::uint64_t durationMs, const std::string& easing, FileManager& fileManager)
{
    return rewriteClicks(video, fileManager, true, [&](auto& events) { setSelectionZoomLength(events, ids, durationMs, easing); });
}

std::vector<ClickEvent> TakeEditor::restoreClicks(const fs::path& video, const std::vector<ClickEvent>& events, FileManager& fileManager)
{
    // Only the click list is put back; the rest of the document stays as it is read now, so other
    // changes made since the edit survive the undo.
    return rewriteClicks(video, fileManager, false, [&](auto& list) { list = events; }).saved;
}

} // namespace ostrel
