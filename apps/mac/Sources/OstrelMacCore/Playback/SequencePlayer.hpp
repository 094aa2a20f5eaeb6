// Turns an edit sequence into what the editor's player plays. A plain line of takes becomes a
// composition of one picture-and-sound track per take at its start, fitted into one render size
// and drawn by the player's own compositor. Anything else (takes out of order or on other layers,
// overlapping clips, placed stills, texts, cards, overlays, audio clips, changed levels) becomes
// the layered item: a picture track per video clip, a sound track per sounding clip at its gain,
// and the overlay instructions that the editor's compositor draws every frame from.
//
// Building reads each source's track facts and each take's clicks and motion once, through
// SequenceSources, so it blocks on files: callers run it off the main thread and drop results that
// a newer build has overtaken. It never throws: a fact that cannot be read falls back to a fixed
// value, and only an edit with nothing to play gives no item. An edit without any picture (sound-only
// takes, audio clips alone) has nothing to show and gives none; audio clips whose last one gives no
// sound still play to its end over a black 1920 × 1080 picture. Any thread.
#pragma once

#include "Playback/OverlayInstruction.hpp"
#include "Takes/EditSequence.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ostrel {

class FileManager;

struct SequenceItem {
    MediaComposition composition;
    bool layered = false;
    OverlayInstructions instructions; // layered only: what the compositor draws, covering the program
};

// Where the builder reads its facts; tests hand in fakes that fail.
struct SequenceSources {
    std::function<std::optional<MovieProbe::VideoTrack>(const std::filesystem::path&)> video;
    std::function<std::optional<MovieProbe::AudioTrack>(const std::filesystem::path&)> audio;
    std::function<std::vector<ClickEvent>(const std::filesystem::path&)> clicks;
    std::function<std::vector<MotionInstance>(const std::filesystem::path&)> motion;

    // The movies' own tracks and the takes' side files.
    [[nodiscard]] static SequenceSources onDisk(const FileManager& fileManager);
};

namespace SequencePlayer {

// The size of the picture an edit without one plays over.
inline constexpr MediaSize padSize {1920, 1080};

// The size of a video clip's source picture, keyed by clip id. Pictures reach the compositor
// upright (the player turns them), so this is the shown size and the placement needs no turn.
struct Geometry {
    MediaSize natural;
};

// Takes out of start order, a video clip whose gain is off 1 by more than 0.0001, overlapping
// clips, a clip that is not exactly "video", or a take off layer 0.
[[nodiscard]] bool needsLayeredPlayback(const EditSequence& sequence);

// The layered item when the edit needs it, else the plain one; none when the edit has nothing to
// show (no takes, or only missing ones and ones without a picture; audio clips alone).
[[nodiscard]] std::optional<SequenceItem> item(const EditSequence& sequence, const SequenceSources& sources);
[[nodiscard]] std::optional<SequenceItem> plainItem(const EditSequence& sequence, const SequenceSources& sources);
[[nodiscard]] std::optional<SequenceItem> layeredItem(const EditSequence& sequence, const SequenceSources& sources);

// One instruction per span, empty ones between spans and up to `duration`; a span past
// `duration` keeps its whole range. `videoTracks` maps clip ids to composition track indices.
[[nodiscard]] OverlayInstructions overlayInstructions(const std::vector<CompositorSpan>& spans, const MediaTime& duration,
    const std::map<std::string, std::int32_t>& videoTracks, const std::map<std::string, Geometry>& geometry,
    const MediaSize& canvas, const SequenceSources& sources);

} // namespace SequencePlayer
} // namespace ostrel
