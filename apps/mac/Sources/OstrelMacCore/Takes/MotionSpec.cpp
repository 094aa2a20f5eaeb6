/*
 * Reads, edits and writes a motion record: presets placed on event markers, with the beats and
 * cues that follow from them. apply() changes either an event or an instance and then calls
 * project(), which rebuilds what the events determine: click-zoom instances, the times of anchored
 * instances, beats and cues. An event's own zoom is the source for a click zoom, and the instance
 * mirrors it. Parsing throws at the first refused value, which load() turns into no spec.
 */
#include "Takes/MotionSpec.hpp"

#include "Support/AtomicFile.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Support/EditorError.hpp"
#include "Takes/SideFileDetail.hpp"

#include <algorithm>
#include <iterator>

namespace ostrel {

static constexpr std::string_view clickZoom = "click-zoom";

// "Absent, or not a list" reads as empty; every element must parse.
template<typename Record>
static std::vector<Record> recordList(const nlohmann::json* value)
{
    std::vector<Record> records;
    if (!value || !value->is_array())
        return records;
    for (const auto& element : *value)
        records.push_back(Record::parse(element));
    return records;
}

template<typename Record>
static nlohmann::json jsonList(const std::vector<Record>& records)
{
    auto list = nlohmann::json::array();
    for (const auto& record : records)
        list.push_back(record.json());
    return list;
}

// Absent or null: 0; otherwise a finite number.
static double optionalDouble(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return 0;
    return jsonDouble(value);
}

// Writes every parameter, including those parse() accepts as absent, so a saved record does not
// depend on the reader's fallbacks.
nlohmann::json MotionParams::json() const
{
    return {{"magnitude", magnitude}, {"duration_ms", durationMs}, {"hold_ms", holdMs}, {"easing", easing},
        {"enabled", enabled}, {"dx", dx}, {"dy", dy}, {"shape", shape}, {"text", text}, {"rate", rate}};
}

MotionParams MotionParams::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    MotionParams params;
    params.enabled = jsonBool(member(value, "enabled"));
    params.magnitude = jsonDouble(member(value, "magnitude"));
    params.durationMs = detail::requiredInteger(member(value, "duration_ms"));
    params.holdMs = detail::requiredInteger(member(value, "hold_ms"));
    params.easing = detail::requiredString(member(value, "easing"));
    params.dx = optionalDouble(member(value, "dx"));
    params.dy = optionalDouble(member(value, "dy"));
    params.shape = defaultString(member(value, "shape"));
    params.text = defaultString(member(value, "text"));
    // An absent rate means 1.0, not the 0 that dx and dy fall back to, so it cannot go through
    // optionalDouble().
    const auto* rate = member(value, "rate");
    params.rate = rate ? jsonDouble(rate) : 1.0;
    return params;
}

nlohmann::json MotionBeat::json() const
{
    return {{"id", id}, {"time_ms", timeMs}, {"purpose", purpose}, {"enter", enter}, {"exit", exit}, {"preset", preset}};
}

MotionBeat MotionBeat::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    // The values fill the members by position. Most of them are strings, so two in the wrong order
    // would still compile.
    return {detail::requiredString(member(value, "id")), detail::requiredInteger(member(value, "time_ms")),
        detail::requiredString(member(value, "purpose")), detail::requiredString(member(value, "enter")),
        detail::requiredString(member(value, "exit")), detail::requiredString(member(value, "preset"))};
}

nlohmann::json MotionInstance::json() const
{
    return {{"id", id}, {"preset", preset}, {"class", className}, {"at_ms", atMs}, {"marker_id", markerId},
        {"params", params.json()}};
}

MotionInstance MotionInstance::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    const auto* params = member(value, "params");
    // Tested here because the pointer is dereferenced below; an instance without parameters is
    // refused, not given defaults.
    if (!params)
        throw EditorError::damaged();
    return {detail::requiredString(member(value, "id")), detail::requiredString(member(value, "preset")),
        detail::requiredString(member(value, "class")), detail::requiredInteger(member(value, "at_ms")),
        detail::requiredString(member(value, "marker_id")), MotionParams::parse(*params)};
}

nlohmann::json MotionCue::json() const
{
    return {{"id", id}, {"time_ms", timeMs}, {"kind", kind}};
}

MotionCue MotionCue::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    return {detail::requiredString(member(value, "id")), detail::requiredInteger(member(value, "time_ms")),
        detail::requiredString(member(value, "kind"))};
}

// Stricter than recordList(): an absent value or one that is not a list is refused. A spec without
// "formats" is therefore damaged, while one without "beats" has no beats.
std::vector<std::string> jsonStringList(const nlohmann::json* value)
{
    if (!value || !value->is_array())
        throw EditorError::damaged();
    std::vector<std::string> texts;
    for (const auto& element : *value)
        texts.push_back(detail::requiredString(&element));
    return texts;
}

MotionSpec MotionSpec::parse(const nlohmann::json& value)
{
    detail::requireObject(value);
    MotionSpec spec;
    spec.formats = jsonStringList(member(value, "formats"));
    spec.version = detail::requiredInteger(member(value, "version"));
    spec.seed = detail::requiredInteger(member(value, "seed"));
    spec.beats = recordList<MotionBeat>(member(value, "beats"));
    spec.instances = recordList<MotionInstance>(member(value, "instances"));
    spec.cues = recordList<MotionCue>(member(value, "cues"));
    return spec;
}

std::optional<MotionSpec> MotionSpec::load(const std::filesystem::path& file, const FileManager& fileManager)
{
    const auto loaded = JSONFile::load(file, fileManager);
    if (!loaded.isValue())
        return std::nullopt;
    // Only EditorError becomes none; any other exception thrown while parsing reaches the caller.
    try {
        return parse(loaded.value);
    } catch (const EditorError&) {
        return std::nullopt;
    }
}

// Sets the parameters that every catalog entry states. catalog() adds dx, shape, text or rate
// afterwards where an entry uses one, and the remaining fields keep the defaults of MotionParams.
static MotionPreset preset(std::string id, std::string className, std::string label, double magnitude,
    std::uint64_t durationMs, std::uint64_t holdMs, std::string easing)
{
    MotionParams params;
    params.magnitude = magnitude;
    params.durationMs = durationMs;
    params.holdMs = holdMs;
    params.easing = std::move(easing);
    return {std::move(id), std::move(className), std::move(label), std::move(params)};
}

// Builds a new list on each call, so a caller may change its copy. The ids must agree with the
// names normalisedPreset() returns and with those in choices(), because find() throws for an id
// that is not listed here.
std::vector<MotionPreset> MotionSpec::catalog()
{
    auto pan = preset("pan", "camera", "Pan", 0, 1200, 0, "ease-in-out");
    pan.params.dx = 0.08;
    auto bubble = preset("bubble-move", "camera", "Bubble move", 0, 900, 0, "ease-in-out");
    bubble.params.shape = "round";
    auto headline = preset("headline", "headline", "Headline", 1.0, 400, 1200, "ease-out");
    headline.params.text = "Headline";
    auto ramp = preset("speed-ramp", "camera", "Speed ramp", 0, 1000, 0, "ease-in-out");
    ramp.params.rate = 0.5;
    return {preset(std::string(clickZoom), "camera", "Click zoom", 1.0, 800, 0, "ease-in-out"), pan, bubble,
        preset("lower-third", "panel", "Lower third", 1.0, 600, 2000, "ease-out"),
        preset("callout", "panel", "Callout", 1.0, 500, 1200, "ease-out"), headline, ramp,
        preset("transition", "panel", "Transition", 1.0, 240, 0, "ease-out")};
}

// Reduces a typed name to a catalog id: " Lower_Third " becomes "lower-third", and "Zoom" becomes
// "click-zoom" through its alias. Inner spaces are not replaced, so "click zoom" stays as it is
// and find() refuses it.
static std::string normalisedPreset(std::string_view name)
{
    auto key = lowercased(trimmed(name));
    std::replace(key.begin(), key.end(), '_', '-');
    if (key == "clickzoom" || key == "zoom")
        return std::string(clickZoom);
    if (key == "bubble" || key == "camera-bubble")
        return "bubble-move";
    if (key == "lowerthird")
        return "lower-third";
    if (key == "speedramp" || key == "speed")
        return "speed-ramp";
    return key;
}

MotionPreset MotionSpec::find(std::string_view name)
{
    const auto key = normalisedPreset(name);
    for (auto& entry : catalog()) {
        if (entry.id == key)
            return entry;
    }
    throw EditorError(std::string(unknownPreset));
}

// Picks the one preset that stands for a marker, looking at enabled instances only. A click zoom
// wins at once; otherwise the shortest name does, and the earlier instance on a tie. With
// "headline" and "pan" on one marker the result is "pan".
std::string MotionSpec::presetOn(std::string_view markerId) const
{
    const MotionInstance* shortest = nullptr;
    for (const auto& instance : instances) {
        if (!instance.params.enabled || instance.markerId != markerId)
            continue;
        if (instance.preset == clickZoom)
            return std::string(clickZoom);
        if (!shortest || scalarCount(instance.preset) < scalarCount(shortest->preset))
            shortest = &instance;
    }
    return shortest ? shortest->preset : "none";
}

// Joins purpose and preset of each beat, for example "click callout · key none"; empty without
// beats.
std::string MotionSpec::line() const
{
    std::string text;
    for (const auto& beat : beats) {
        if (!text.empty())
            text += " · ";
        text += beat.purpose + " " + beat.preset;
    }
    return text;
}

// Each EditorError is thrown before the first change, so a refused call leaves the events and the
// spec as they were. Keep new checks above the edits.
void MotionSpec::apply(std::vector<ClickEvent>& events, std::string_view presetName, std::string_view marker)
{
    const auto chosen = find(presetName);
    const auto markerId = trimmed(marker);
    if (markerId.empty())
        throw EditorError("name one marker");
    const auto event = std::find_if(events.begin(), events.end(), [&](const auto& candidate) { return candidate.id == markerId; });
    if (event == events.end())
        throw EditorError("no marker " + markerId);
    // A click zoom is stored on the event and not as an instance; project() creates the instance
    // from it at the end.
    if (chosen.id == clickZoom) {
        if (event->kind == "key")
            throw EditorError("a key marker cannot zoom");
        // An event that already has a zoom keeps its settings, so applying the preset again does
        // not reset an edited one.
        if (!event->zoom) {
            ZoomEdit zoom;
            // These fallbacks give a new zoom a magnitude of at least 1, a length above 0 and a
            // named easing whatever the catalog entry holds. The present entry passes through as
            // 1.0, 800 and "ease-in-out".
            zoom.magnitude = chosen.params.magnitude > 1 ? chosen.params.magnitude : 1.0;
            zoom.durationMs = chosen.params.durationMs == 0 ? 800 : chosen.params.durationMs;
            zoom.easing = chosen.params.easing.empty() ? "ease-in-out" : chosen.params.easing;
            event->zoom = zoom;
        }
    } else {
        const auto placed = std::find_if(instances.begin(), instances.end(),
            [&](const auto& instance) { return instance.preset == chosen.id && instance.markerId == markerId; });
        // Applying a preset a second time enables the placed instance again and moves it to the
        // event's time. Its parameters are kept, and no second instance is added for the same
        // pair.
        if (placed != instances.end()) {
            placed->params.enabled = true;
            placed->atMs = event->timeMs;
            placed->className = chosen.className;
        } else {
            // The id joins preset and marker: "callout" on marker "e7" gives "callout-e7".
            instances.push_back({chosen.id + "-" + markerId, chosen.id, chosen.className, event->timeMs, markerId, chosen.params});
        }
    }
    project(events);
}

void MotionSpec::project(const std::vector<ClickEvent>& events)
{
    // Zero and empty count as unset here; a version, seed or format list that is already present
    // is kept.
    if (version == 0)
        version = 1;
    if (seed == 0)
        seed = 1;
    if (formats.empty())
        formats = defaultFormats();
    // The old click zooms are removed before new ones are made, so an event that lost its zoom
    // loses its instance too, and repeated calls do not pile up duplicates.
    std::erase_if(instances, [](const auto& instance) { return instance.preset == clickZoom; });
    for (const auto& event : events) {
        if (!event.zoom)
            continue;
        MotionParams params;
        params.magnitude = event.zoom->magnitude;
        params.durationMs = event.zoom->durationMs;
        params.easing = event.zoom->easing;
        instances.push_back({"click-zoom-" + event.id, std::string(clickZoom), "camera", event.timeMs, event.id, params});
    }
    for (auto& instance : instances) {
        if (instance.preset == clickZoom)
            continue;
        // An instance whose marker matches no event keeps its last time and stays in the list. It
        // shows in no beat, since beats are made per event.
        const auto anchor = std::find_if(events.begin(), events.end(), [&](const auto& event) { return event.id == instance.markerId; });
        if (anchor != events.end())
            instance.atMs = anchor->timeMs;
    }
    // Beats and cues are rebuilt last because presetOn() reads the instances settled above.
    beats.clear();
    cues.clear();
    for (const auto& event : events) {
        const auto shown = presetOn(event.id);
        // Each event gets a beat, even when its preset is "none". A click "e7" at 1500 ms with a
        // callout gives "beat-e7", 1500, "click", "callout", "hold", "callout", and then the cue
        // "cue-beat-e7".
        beats.push_back({"beat-" + event.id, event.timeMs, event.kind, shown, "hold", shown});
    }
    for (const auto& beat : beats)
        cues.push_back({"cue-" + beat.id, beat.timeMs, beat.purpose});
}

// Runs the same rebuild on a fresh spec, so its instances come from the events' zooms alone.
MotionSpec MotionSpec::derived(const std::vector<ClickEvent>& events)
{
    MotionSpec spec;
    spec.project(events);
    return spec;
}

nlohmann::json MotionSpec::json() const
{
    return {{"version", version}, {"seed", seed}, {"beats", jsonList(beats)}, {"instances", jsonList(instances)},
        {"cues", jsonList(cues)}, {"formats", formats}};
}

void MotionSpec::write(const std::filesystem::path& file, FileManager& fileManager) const
{
    AtomicFile::writeJSON(file, json(), fileManager);
}

// The ids repeat those of catalog() in the same order, while some labels are shorter, such as
// "Bubble" for "Bubble move". A preset added to one list has to be added to the other to be both
// offered and found.
std::vector<MotionPresetTool> MotionPresetTool::choices()
{
    return {{"click-zoom", "Click zoom"}, {"pan", "Pan"}, {"bubble-move", "Bubble"}, {"lower-third", "Lower third"},
        {"callout", "Callout"}, {"headline", "Headline"}, {"speed-ramp", "Speed"}, {"transition", "Transition"}};
}

} // namespace ostrel
