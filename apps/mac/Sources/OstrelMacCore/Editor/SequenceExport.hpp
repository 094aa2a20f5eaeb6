// Export plans of edits made of several takes. A line of takes plays one after another: every
// take is cut as its own export would cut it, then scaled and padded to the first take's size
// and frame rate, and the parts are joined end to end. A layered edit composes movie, sound,
// image and text clips over a black canvas in one ffmpeg filter graph. Either way every picture
// is converted from the matrix its file was written in into the one the output is tagged with,
// the studio's rule for the output's size. The output is named beside
// the owner take so that it is never one of the edit's own files. Planning writes nothing and
// never throws; a refusal is carried in the plan. Any thread (the probes block).
#pragma once

#include "Editor/TakeExport.hpp"
#include "Takes/CompositorClip.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct EditSequence;

namespace TakeExport {

// One take of a line as the edit sequence lays it out on the program timeline.
struct LineTake {
    std::filesystem::path url;
    std::uint64_t startMs = 0;
    std::uint64_t durationMs = 0;
    bool missing = false; // the movie is not on disk

    bool operator==(const LineTake&) const = default;
};

using ProbeFunction = std::function<Probe(const std::filesystem::path&)>;

// Two paths name the same file when, links resolved and the extension dropped, their texts agree
// ignoring case.
[[nodiscard]] bool isSameFile(const std::filesystem::path& lhs, const std::filesystem::path& rhs);

// "<owner stem>-export.mp4" beside the owner, or "-2", "-3", … when that would be one of `sources`
// (the owner and the edit's takes).
[[nodiscard]] std::filesystem::path sequenceOutputURL(const std::filesystem::path& owner,
    const std::vector<std::filesystem::path>& sources);

// The line of `takes` (ordered by start, stably) at the first take's even size and frame rate,
// with 48 kHz stereo throughout and generated silence for takes without sound when another has it.
// Probes the first take once and every other listed take once per listing.
[[nodiscard]] Plan planSequence(const std::filesystem::path& owner, const std::vector<LineTake>& takes,
    const std::string& ffmpeg, const ProbeFunction& probe, const FileManager& fileManager);

// One ffmpeg command composing `clips` over a black width × height canvas (the first movie clip's
// size when a probe is given). Media sources are used only when they are absolute paths of
// regular files, and are read as "file:" inputs; card texts are drawn from files, unexpanded.
// An edit that draws no picture exports the black canvas.
[[nodiscard]] Plan planComposed(const std::filesystem::path& owner, const std::vector<CompositorClip>& clips,
    const std::string& ffmpeg, int width, int height, const ProbeFunction& probe, const FileManager& fileManager);

// How long a layered edit lasts, in its export and on the editor's timeline alike. Each clip shows
// for its placed length, but a movie clip whose kept cuts are known (`kept`, by clip; none for the
// rest) shows only as long as those cuts hold, as whole frames at `fps`, within its placed length.
// The edit lasts to the latest of those ends, in whole frames at `fps`, at least one frame.
struct ComposedLength {
    std::vector<std::uint64_t> shownMs; // by clip
    std::uint64_t endMs = 1;            // the latest clip end, at least 1
    std::int64_t frames = 1;            // the canvas: the latest end in frames (a movie clip's after
                                        // its start and its cuts' frames), rounded up
    std::uint64_t framedMs = 1;         // those frames' time in ms, rounded up: the movie's length
};
[[nodiscard]] ComposedLength composedLength(const std::vector<CompositorClip>& clips,
    const std::vector<std::optional<std::vector<Cut>>>& kept, double fps);
// The same for the clips as the composed export reads them, `probe` answering for each movie: at
// the rate of the first movie whose probe gives one (30 without), each movie's kept cuts as its own
// export cuts them; a movie whose cuts cannot be planned shows its placed length (the export
// refuses it). Blocks on the probes.
[[nodiscard]] ComposedLength composedLength(const std::vector<CompositorClip>& clips, const std::string& ffmpeg,
    const ProbeFunction& probe, const FileManager& fileManager);
// Whether the editor's Export composes the edit (planComposed) rather than joining its takes as a
// line: fewer than two takes, a board that is not laid end to end, or a take placed at other than
// its own length.
[[nodiscard]] bool exportsComposed(const EditSequence& sequence);

// The same plans straight from an edit as the sequence reads it: its takes as the line, or its
// board's (TimelineCompositor) clips composed beside its owner.
[[nodiscard]] Plan planSequence(const EditSequence& sequence, const std::string& ffmpeg, const ProbeFunction& probe,
    const FileManager& fileManager);
[[nodiscard]] Plan planComposed(const EditSequence& sequence, const std::string& ffmpeg, int width, int height,
    const ProbeFunction& probe, const FileManager& fileManager);
// The plan the editor's Export makes of an edit: two takes or more laid end to end at their own
// lengths as a line, anything else composed (on a 1920 × 1080 canvas when no movie gives the size),
// every take probed with ffprobe (its sound's start too where composed). Blocks on the probes.
[[nodiscard]] Plan planEdit(const EditSequence& sequence, const std::string& ffmpeg, const FileManager& fileManager);

// The first `durationMs` of playing time of the cuts; the last cut taken may be shortened, and then
// loses its frame budget.
[[nodiscard]] std::vector<Cut> within(const std::vector<Cut>& cuts, std::uint64_t durationMs);

// A path as one value of a filter option inside a filter graph, escaped for both levels of
// ffmpeg's parsing.
[[nodiscard]] std::string filterPath(const std::string& path);

} // namespace TakeExport
} // namespace ostrel
