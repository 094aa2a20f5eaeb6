// The motion presets of a take, as its side file "<stem>.motion.json" keeps them: the presets placed
// on recorded events (pans, bubble moves, lower thirds, callouts, headlines, speed ramps,
// transitions, and the click zoom mirrored from the events' own zooms), a beat per recorded event,
// a cue per beat and the aspect formats. Also the fixed catalogue of the eight presets with their
// name lookup, and the preset button choices of the pages.
//
// The parsers throw EditorError("damaged") at the first refused value: one bad beat, instance or
// cue makes the whole file unreadable. apply() throws EditorError with its own sentences and then
// changes nothing. Plain values; any thread.
#pragma once

#include "Takes/ClickEvent.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

struct MotionParams {
    double magnitude = 0;
    std::uint64_t durationMs = 0; // whole ramp, half before the hold and half after
    std::uint64_t holdMs = 0;     // full-strength time
    std::string easing;
    bool enabled = true;
    double dx = 0; // pan, as a fraction of the picture's width
    double dy = 0; // and height
    std::string shape;
    std::string text;
    double rate = 1.0; // playback speed at full strength

    [[nodiscard]] nlohmann::json json() const;
    // "enabled" must be there; "magnitude" a finite number; "dx", "dy", "shape" and "text" may be
    // absent or null; "rate" may be absent (1.0) but not null.
    [[nodiscard]] static MotionParams parse(const nlohmann::json& value);

    bool operator==(const MotionParams&) const = default;
};

// One entry of the catalogue; never written to a file.
struct MotionPreset {
    std::string id;
    std::string className; // "camera", "panel" or "headline"
    std::string label;
    MotionParams params;

    bool operator==(const MotionPreset&) const = default;
};

struct MotionBeat {
    std::string id;
    std::uint64_t timeMs = 0;
    std::string purpose; // the event's kind
    std::string enter;
    std::string exit;
    std::string preset;

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static MotionBeat parse(const nlohmann::json& value);

    bool operator==(const MotionBeat&) const = default;
};

// One preset placed on one recorded event, its marker (which may have gone from the take since).
struct MotionInstance {
    std::string id;
    std::string preset; // a catalogue id; others have no effect
    std::string className;
    std::uint64_t atMs = 0; // start of the full-strength hold, take time
    std::string markerId;
    MotionParams params;

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static MotionInstance parse(const nlohmann::json& value);

    bool operator==(const MotionInstance&) const = default;
};

struct MotionCue {
    std::string id;
    std::uint64_t timeMs = 0;
    std::string kind;

    [[nodiscard]] nlohmann::json json() const;
    [[nodiscard]] static MotionCue parse(const nlohmann::json& value);

    bool operator==(const MotionCue&) const = default;
};

struct MotionSpec {
    std::uint64_t version = 1;
    std::uint64_t seed = 1;
    std::vector<MotionBeat> beats;
    std::vector<MotionInstance> instances;
    std::vector<MotionCue> cues;
    std::vector<std::string> formats = defaultFormats();

    static constexpr std::string_view unknownPreset =
        "preset is click-zoom, pan, bubble-move, lower-third, callout, headline, speed-ramp, or transition";

    [[nodiscard]] static std::vector<std::string> defaultFormats() { return {"16:9", "9:16", "1:1"}; }

    // "version", "seed" and "formats" are required; "beats", "instances" and "cues" that are absent
    // or not lists read as empty.
    [[nodiscard]] static MotionSpec parse(const nlohmann::json& value);
    // None when the file is missing, damaged or breaks a reading rule. Never throws.
    [[nodiscard]] static std::optional<MotionSpec> load(const std::filesystem::path& file, const FileManager& fileManager);

    // The eight presets in catalogue order, built fresh on each call.
    [[nodiscard]] static std::vector<MotionPreset> catalog();
    // The catalogue entry of a name trimmed, lower-cased, "_" read as "-", with the aliases
    // "clickzoom", "zoom", "bubble", "camera-bubble", "lowerthird", "speedramp" and "speed".
    // Throws EditorError(unknownPreset) for any other name.
    [[nodiscard]] static MotionPreset find(std::string_view name);

    // The preset a beat shows for the event `markerId`: "none" without an enabled instance on it,
    // "click-zoom" when an enabled click zoom is on it, else the shortest enabled preset id (the
    // first of equally short ones).
    [[nodiscard]] std::string presetOn(std::string_view markerId) const;
    // Each beat's purpose and preset joined by " · "; empty without beats.
    [[nodiscard]] std::string line() const;

    // Places the preset `preset` on the event `marker` of `events`: the click zoom becomes the
    // event's own zoom (kept when it has one), any other preset an instance on the marker
    // (re-enabled and re-timed when it is there already); then projects. Throws EditorError with
    // unknownPreset, "name one marker", "no marker " + id or "a key marker cannot zoom", changing
    // neither the spec nor the events.
    void apply(std::vector<ClickEvent>& events, std::string_view preset, std::string_view marker);
    // Brings the spec in line with the events: the click-zoom instances are those of the events'
    // zooms, instances on an event take its time, beats and cues are rebuilt. Never fails.
    void project(const std::vector<ClickEvent>& events);
    // A new spec projected onto `events`.
    [[nodiscard]] static MotionSpec derived(const std::vector<ClickEvent>& events);

    [[nodiscard]] nlohmann::json json() const;
    // Writes json() atomically; throws the encoding or file system error, the old file then whole.
    void write(const std::filesystem::path& file, FileManager& fileManager) const;

    bool operator==(const MotionSpec&) const = default;
};

// What a motion edit did, for its undo: the events before and after, the spec written, the spec the
// file held before (none when the edit created the file).
struct MotionApply {
    std::vector<ClickEvent> previous;
    std::vector<ClickEvent> saved;
    MotionSpec spec;
    std::optional<MotionSpec> earlier;
    bool createdSidecar = false;

    bool operator==(const MotionApply&) const = default;
};

// One preset button of the motion inspectors.
struct MotionPresetTool {
    std::string id;
    std::string label;

    [[nodiscard]] static std::vector<MotionPresetTool> choices();
    static constexpr std::string_view removeLabel = "Remove motion";

    bool operator==(const MotionPresetTool&) const = default;
};

// A list of texts; absent, not a list, or holding anything but strings throws EditorError("damaged").
[[nodiscard]] std::vector<std::string> jsonStringList(const nlohmann::json* value);

} // namespace ostrel
