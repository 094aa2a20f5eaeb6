/*
 * Turns a recorded click's zoom into editable texts and reads those texts back as numbers. Values
 * flow from an event through from() into the draft, and out through parsed() or lengthAndEase(),
 * which throw on text that is not a number. The methods return new values and leave the draft they
 * are called on unchanged.
 */
#include "Editor/ClickZoomDraft.hpp"

#include "Editor/ClickZoom.hpp"
#include "Support/Text.hpp"
#include "Support/EditorError.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ostrel {

ClickZoomDraft ClickZoomDraft::from(const ClickEvent& event)
{
    ClickZoomDraft draft;
    draft.id = event.id;
    if (event.zoom) {
        draft.magnitude = text(event.zoom->magnitude);
        draft.durationMs = std::to_string(event.zoom->durationMs);
        draft.easing = event.zoom->easing;
    }
    return draft;
}

std::string ClickZoomDraft::text(double value)
{
    // The size check keeps a bare ".0" from shrinking to nothing; 2.0 ends as "2" and 1.5 stays
    // "1.5".
    auto shown = fmt::format("{}", value);
    if (shown.size() > 2 && shown.ends_with(".0"))
        shown.resize(shown.size() - 2);
    return shown;
}

std::string ClickZoomDraft::row(const ClickEvent& event)
{
    auto line = event.id + " " + (event.kind == "key" ? std::string("Key") : event.kind) + " " + std::to_string(event.timeMs);
    if (!event.zoom)
        return line + " ms";
    return line + " ms · zoom " + text(event.zoom->magnitude) + " · " + std::to_string(event.zoom->durationMs) + " ms · "
        + event.zoom->easing;
}

static std::uint64_t parsedDuration(const std::string& typed)
{
    const auto text = trimmed(typed);
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and takes no sign here, so "-5" fails outright, while "800ms" or
    // "1.5" parses a prefix and is refused because stop falls short of end.
    if (text.empty() || error != std::errc() || stop != end)
        throw EditorError("duration has to be a number");
    return value;
}

ClickZoomDraft::Apply ClickZoomDraft::parsed() const
{
    const auto text = trimmed(magnitude);
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan" for a double, hence the separate finite check.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        throw EditorError("magnitude has to be a number");
    const auto length = parsedDuration(durationMs);
    return {value, length, TakeEditor::normalizeEasing(easing)};
}

ClickZoomDraft::Length ClickZoomDraft::lengthAndEase() const
{
    // The magnitude is not read, so an unreadable magnitude text does not block a change of length
    // and easing.
    return {parsedDuration(durationMs), easing};
}

ClickZoomDraft ClickZoomDraft::kept(const std::string& path, const std::string& previousPath) const
{
    return path == previousPath ? *this : empty();
}

ClickZoomDraft ClickZoomDraft::reconciled(const std::vector<ClickEvent>& events) const
{
    const auto found = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.id == id; });
    // A match replaces the whole draft, including texts typed but not yet applied.
    return found == events.end() ? *this : from(*found);
}

} // namespace ostrel
