// The editor page's click-zoom, motion and shortcut actions and the timeline tools that place
// clips: the part of EditorPageModel that the inspector column, the tool row and the keys drive.
// Every write goes through the take editor under the take's gate; a successful zoom or motion
// change pushes one step on the page's zoom history, so "Undo zoom" puts back the click list (and
// the motion file) from before it.
#include "Pages/Editor/EditorPageModel.hpp"

#include "Editor/ClickZoom.hpp"
#include "Editor/EditorTimelineClock.hpp"
#include "Editor/MarkerSteps.hpp"
#include "Editor/MotionEdits.hpp"
#include "Editor/PunchScale.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/UUID.hpp"
#include "Support/EditorError.hpp"

#include <QPointer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ostrel {

namespace {

// Accepts text only if the whole of it is one finite number. "1.5" gives 1.5, while "1.5x", " 2"
// and "+2" give nothing, since from_chars skips no leading space or plus sign and any character
// left over counts as a failure. from_chars also reads "inf" and "nan", which is why isfinite is
// tested too.
std::optional<double> plainNumber(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

void EditorPageModel::observeShortcuts(NotificationCenter& center)
{
    // Leave the earlier centre first. Otherwise a second call would keep two observers, and one
    // key press would toggle the zoom twice, back to where it was.
    if (m_center)
        m_center->removeObserver(m_shortcutToken);
    m_center = &center;
    // The centre can hold the handler longer than this model lives, so the handler checks a
    // QPointer, which turns null when the model is destroyed, instead of using a bare this.
    const QPointer<EditorPageModel> self(this);
    m_shortcutToken = center.addObserver("ostrel.shortcut", [self](const Notification& note) {
        if (!self || !note.userInfo.is_object())
            return;
        const auto id = note.userInfo.find("id");
        if (id != note.userInfo.end() && id->is_string())
            self->shortcut(id->get<std::string>());
    });
}

void EditorPageModel::shortcut(const std::string& word)
{
    // The shortcut notification reaches each model that observes the centre, so a page that is
    // hidden or lacks the focus has to drop it here. A word not listed below is ignored.
    if (!m_focused || !m_shown)
        return;
    if (word == "zoom")
        toggleZoom();
    else if (word == "undo-zoom")
        undoClickZoom();
    else if (word == "seek-prev" || word == "player-prev")
        jump("prev");
    else if (word == "seek-next" || word == "player-next")
        jump("next");
}

void EditorPageModel::toggleZoom()
{
    auto& s = m_state;
    // Works on the take under the playhead, which in a sequence need not be the focused one. The
    // result also carries the time within that take, which is what the write needs.
    const auto place = located(s.clockMs);
    if (!place) {
        noteNotOnDisk();
        return;
    }
    // The focus moves to that take before the click state is replaced below, so that the new
    // clicks and draft belong to the focused take.
    if (s.sequence && s.sequence->takes.size() > 1 && place->index != s.focusIndex)
        setFocusIndex(place->index);
    ClickZoomWrite write;
    if (!attempt([&] { write = TakeEditor::toggleZoom(place->url, place->localMs, m_files); }))
        return;
    // The history step is keyed by the path of the take that was written, and clicksOnly() marks
    // it as having no motion file to put back.
    s.clickHistory = s.clickHistory.remembering(write.previous, place->url.string(), MotionUndo::clicksOnly());
    s.clickDraft = s.clickDraft.reconciled(write.saved);
    s.clicks = write.saved;
    s.message = "Toggled zoom";
    reload();
}

// Takes the newest step off a copy of the history, writes its contents back to the take, and
// adopts the shortened history once the writes have succeeded.
void EditorPageModel::undoClickZoom()
{
    auto& s = m_state;
    const auto take = targetOrNote();
    if (!take)
        return;
    if (!s.clickHistory.canUndo())
        return;
    const ClickZoomHistory::Popped popped = s.clickHistory.popped();
    // A step without a click list restores an empty list, and one without motion details restores
    // the clicks alone.
    const std::vector<ClickEvent> events = popped.events.value_or(std::vector<ClickEvent>{});
    const MotionUndo motion = popped.motion.value_or(MotionUndo::clicksOnly());
    std::vector<ClickEvent> saved;
    // A failure keeps the step, so the same undo can be tried again.
    if (!attempt([&] {
            // Both restores share one attempt, so the history and the click state below change
            // only if neither failed. The motion file is left alone unless the step says it has a
            // spec to restore.
            saved = TakeEditor::restoreClicks(*take, events, m_files);
            if (motion.restoresSpec())
                TakeEditor::restoreMotion(*take, motion.spec, motion.createdSidecar, m_files);
        }))
        return;
    s.clickHistory = popped.history;
    s.clickDraft = s.clickDraft.reconciled(saved);
    s.clicks = saved;
    s.message = "Undid zoom";
    reload();
}

void EditorPageModel::jump(const std::string& direction)
{
    auto& s = m_state;
    const auto take = targetOrNote();
    if (!take)
        return;
    // A playhead outside the focused take searches that take from its start or its end.
    std::uint64_t from = s.clockMs;
    // Turns the playhead into a time within the focused take. With the second take focused and
    // 4000 ms long, a playhead in the first take searches from 0, and one in the third take
    // searches from 4000.
    if (const auto place = located(s.clockMs)) {
        if (place->index == s.focusIndex)
            from = place->localMs;
        else if (place->index < s.focusIndex)
            from = 0;
        else if (!s.sequence || s.focusIndex >= s.sequence->takes.size())
            from = place->localMs;
        else
            from = s.sequence->takes[s.focusIndex].durationMs;
    }
    ClickEvent event;
    if (!attempt([&] {
            event = TakeEditor::seekClick(*take, from, direction, std::nullopt, s.clickFilter, s.markerLegend, m_files);
        }))
        return;
    // Reached only when a click was found. A failed search leaves the draft and the playhead where
    // they were.
    s.clickDraft = ClickZoomDraft::from(event);
    s.message.clear();
    // Click times count from the start of their take, so the time is mapped to the program clock
    // before seeking.
    seekTo(programMs(event.timeMs, s.focusIndex));
}

// Looks the draft's id up in the full click list, not the filtered one, so the chosen click may be
// one that the filter or the legend hides. An id that is not in the list gives nothing.
std::optional<ClickEvent> EditorPageModel::chosenEvent() const
{
    const auto& s = m_state;
    for (const auto& event : s.clicks) {
        if (event.id == s.clickDraft.id)
            return event;
    }
    return std::nullopt;
}

bool EditorPageModel::chosenClickIsKey() const
{
    // With nothing chosen the answer is true, as it is for a key. An id that is set but missing
    // from the list gives false.
    if (m_state.clickDraft.id.empty())
        return true;
    const auto chosen = chosenEvent();
    return chosen && chosen->kind == "key";
}

// A click has to pass both the kind filter and the marker legend. The order of the list is kept,
// and zoomKicker() counts positions by it.
std::vector<ClickEvent> EditorPageModel::visibleClicks() const
{
    std::vector<ClickEvent> shown;
    for (const auto& event : m_state.clicks) {
        if (ClickKinds::shows(m_state.clickFilter, event.kind) && m_state.markerLegend.shows(event.kind))
            shown.push_back(event);
    }
    return shown;
}

// With seven visible clicks and the third one chosen this reads "Zoom 3 of 7", or "Click 3 of 7"
// when it has no zoom. With nothing chosen, or a chosen click that is hidden, it reads "7 clicks".
std::string EditorPageModel::zoomKicker() const
{
    const auto visible = visibleClicks();
    if (const auto chosen = chosenEvent()) {
        for (std::size_t i = 0; i < visible.size(); ++i) {
            if (visible[i].id == chosen->id)
                return std::string(chosen->zoom ? "Zoom " : "Click ") + std::to_string(i + 1) + " of "
                    + std::to_string(visible.size());
        }
    }
    return std::to_string(visible.size()) + " clicks";
}

std::string EditorPageModel::zoomTitle() const
{
    const auto chosen = chosenEvent();
    if (!chosen)
        return "No click chosen";
    // Each kind other than "key" is titled as a click, drags included.
    return std::string(chosen->kind == "key" ? "Key" : "Click") + " at " + EditorTimelineClock::longText(chosen->timeMs);
}

double EditorPageModel::zoomScale() const
{
    // The draft keeps the magnitude as text. Empty or unreadable text counts as a magnitude of
    // 1.0, which still goes through PunchScale like a typed one.
    return PunchScale::scale(plainNumber(m_state.clickDraft.magnitude).value_or(1.0));
}

double EditorPageModel::zoomHoldMs() const
{
    // "1200" gives 1200, and an empty or half-typed field gives 800.
    return plainNumber(m_state.clickDraft.durationMs).value_or(800.0);
}

std::string EditorPageModel::suggestSentence() const
{
    std::size_t clicks = 0;
    std::size_t drags = 0;
    for (const auto& event : m_state.clicks) {
        // Counts the whole click list, whatever the filter shows. Kinds that begin with "drag" are
        // left out here, and a drag is counted by its drag_start alone, so its other events do not
        // add to either number.
        if (event.kind != "key" && !event.kind.starts_with("drag"))
            ++clicks;
        if (event.kind == "drag_start")
            ++drags;
    }
    return std::to_string(clicks) + " clicks and " + std::to_string(drags)
        + " drags found. Pick a style and Ostrel places the zooms for you.";
}

void EditorPageModel::chooseClick(const ClickEvent& event)
{
    m_state.clickDraft = ClickZoomDraft::from(event);
    seekTo(programMs(event.timeMs, m_state.focusIndex));
}

// Changes the draft alone, as the hold and easing setters do. Nothing is written to the take until
// applyClickZoom().
void EditorPageModel::setZoomScale(double scale)
{
    m_state.clickDraft.magnitude = PunchScale::magnitudeText(scale);
    emit changed();
}

void EditorPageModel::setZoomHold(double ms)
{
    // Negative values become 0 and the fraction is cut, so 812.7 is stored as "812". NaN becomes 0
    // as well, because std::max returns its first argument when the comparison fails; with the
    // arguments swapped it would get through to the cast.
    m_state.clickDraft.durationMs = std::to_string(static_cast<std::uint64_t>(std::max(0.0, ms)));
    emit changed();
}

void EditorPageModel::setZoomEasing(std::string easing)
{
    m_state.clickDraft.easing = std::move(easing);
    emit changed();
}

void EditorPageModel::zoomEdit(bool apply)
{
    auto& s = m_state;
    const auto take = targetOrNote();
    if (!take)
        return;
    const std::string id = s.clickDraft.id;
    ClickZoomWrite write;
    if (!attempt([&] {
            if (!apply) {
                write = TakeEditor::editZoom(*take, "remove", id, std::nullopt, std::nullopt, std::nullopt, std::nullopt, m_files);
                return;
            }
            // Parsed inside the attempt, so a draft that cannot be parsed ends the edit the same
            // way a failed write does, before the history is touched.
            const auto parsed = s.clickDraft.parsed();
            write = TakeEditor::editZoom(*take, "apply", id, std::nullopt, parsed.magnitude, parsed.durationMs, parsed.easing, m_files);
        }))
        return;
    s.clickHistory = s.clickHistory.remembering(write.previous, take->string(), MotionUndo::clicksOnly());
    // The stored values, clamped by the edit, replace what was set.
    for (const auto& event : write.saved) {
        if (event.id == id) {
            s.clickDraft = ClickZoomDraft::from(event);
            break;
        }
    }
    s.message = (apply ? "Zoom on " : "Removed zoom on ") + id;
    reload();
}

void EditorPageModel::applyClickZoom()
{
    zoomEdit(true);
}

void EditorPageModel::removeClickZoom()
{
    zoomEdit(false);
}

// Shared path of the bulk zoom tools. The callback does the write and may throw, as it runs inside
// attempt(). It is called before this returns, which is why callers can capture locals and
// arguments by reference.
void EditorPageModel::markZooms(const std::string& label, const std::function<ClickZoomWrite()>& write)
{
    auto& s = m_state;
    ClickZoomWrite result;
    if (!attempt([&] { result = write(); }))
        return;
    if (const auto take = target())
        s.clickHistory = s.clickHistory.remembering(result.previous, take->string(), MotionUndo::clicksOnly());
    s.clickDraft = s.clickDraft.reconciled(result.saved);
    s.clicks = result.saved;
    s.message = label;
    reload();
}

void EditorPageModel::zoomSelection(bool on)
{
    const auto take = targetOrNote();
    if (!take)
        return;
    // The selection is the one click in the draft, passed on as a list of one.
    const std::string id = m_state.clickDraft.id;
    markZooms(std::string(on ? ClickZoomTool::zoomAllLabel : ClickZoomTool::clearAllLabel),
        [&] { return TakeEditor::selectionZoom(*take, {id}, on, m_files); });
}

// Writes the draft's length and easing to the chosen click and leaves its magnitude out. A missing
// take is thrown as an EditorError from the callback, so markZooms() stops before it records a
// step or sets its label.
void EditorPageModel::applyLengthAndEase()
{
    markZooms(std::string(ClickZoomDraft::lengthLabel), [this] {
        const auto take = target();
        if (!take)
            throw EditorError(std::string(notOnDisk));
        const auto length = m_state.clickDraft.lengthAndEase();
        return TakeEditor::selectionZoomLength(*take, {m_state.clickDraft.id}, length.durationMs, length.easing, m_files);
    });
}

void EditorPageModel::suggestZooms(const ClickZoomTool& tool)
{
    markZooms(tool.label, [this, &tool] {
        const auto take = target();
        if (!take)
            throw EditorError(std::string(notOnDisk));
        return TakeEditor::suggestZooms(*take, tool.id, m_files);
    });
}

void EditorPageModel::zoomClickKind(const ClickZoomTool& tool)
{
    markZooms(tool.label, [this, &tool] {
        const auto take = target();
        if (!take)
            throw EditorError(std::string(notOnDisk));
        return TakeEditor::zoomClickKind(*take, tool.id, m_files);
    });
}

void EditorPageModel::recheckChoice()
{
    auto& s = m_state;
    // The filter's check runs first and the legend's check gets its result, so the draft that
    // remains has been through both. Callers store the new filter or legend before calling this.
    s.clickDraft = s.markerLegend.keeping(ClickKinds::keeping(s.clickFilter, s.clickDraft, s.clicks), s.clicks);
    emit changed();
}

void EditorPageModel::setClickFilter(ClickKindFilter pick)
{
    m_state.clickFilter = ClickKinds::toggled(m_state.clickFilter, pick);
    recheckChoice();
}

void EditorPageModel::setMarkerLegend(MarkerLegend legend)
{
    m_state.markerLegend = legend;
    recheckChoice();
}

// Unlike the click-only steps, this one carries the earlier motion spec and whether the change
// created the sidecar, which undoClickZoom() hands to restoreMotion(). Call it after the write has
// succeeded.
void EditorPageModel::noteMotion(const MotionApply& applied, const std::filesystem::path& take)
{
    m_state.clickHistory = m_state.clickHistory.remembering(applied.previous, take.string(),
        MotionUndo{applied.earlier, applied.createdSidecar});
}

void EditorPageModel::applyMotion(const MotionPresetTool& tool)
{
    auto& s = m_state;
    const auto take = targetOrNote();
    if (!take)
        return;
    MotionApply applied;
    if (!attempt([&] { applied = TakeEditor::applyMotion(*take, tool.id, s.clickDraft.id, m_files); }))
        return;
    noteMotion(applied, *take);
    s.clickDraft = s.clickDraft.reconciled(applied.saved);
    s.clicks = applied.saved;
    s.message = tool.label;
    reload();
}

// Removal is recorded as a step too, so undoing it brings the motion back.
void EditorPageModel::removeMotion()
{
    auto& s = m_state;
    const auto take = targetOrNote();
    if (!take)
        return;
    MotionApply applied;
    if (!attempt([&] { applied = TakeEditor::removeMotion(*take, s.clickDraft.id, m_files); }))
        return;
    noteMotion(applied, *take);
    s.message = std::string(MotionPresetTool::removeLabel);
    reload();
}

std::int64_t EditorPageModel::nextLayer() const
{
    const auto& sequence = m_state.sequence;
    if (!sequence || sequence->compositor.clips.empty())
        return 1;
    // Starts from a real clip's layer instead of 0, so negative layers count properly: layers 1, 4
    // and 2 give 5, and layers -3 and -1 give 0.
    std::int64_t highest = sequence->compositor.clips.front().layer;
    for (const auto& clip : sequence->compositor.clips)
        highest = std::max(highest, clip.layer);
    return highest + 1;
}

void EditorPageModel::placeClip(const std::string& kind, const std::string& source)
{
    auto& s = m_state;
    if (!s.selected)
        return;
    const std::filesystem::path owner = *s.selected;
    const std::uint64_t at = placementMs();
    s.shownMs = at;
    const std::int64_t layer = nextLayer();
    // Clips of kind audio and video get full gain, and the others get none.
    const double gain = kind == "audio" || kind == "video" ? 1.0 : 0.0;
    const CompositorClip clip(kind + "-" + makeUUID(), kind, layer, at, 3000, source, gain);
    if (!attempt([&] { (void)EditSequence::placeClip(clip, owner, m_files); }))
        return;
    reload();
    // The text counts one above the stored layer, so the first clip, stored on layer 1, is
    // reported as layer 2. It is set after reload(), hence the separate changed() that follows.
    s.message = "Placed " + kind + " on layer " + std::to_string(layer + 1) + ".";
    emit changed();
}

void EditorPageModel::openCleanCut()
{
    m_state.showingCleanCut = true;
    // Goes up with each request, so a request made while the clean cut is already showing can
    // still be told apart from the one before.
    ++m_state.cleanCutOpen;
    emit changed();
}

} // namespace ostrel
