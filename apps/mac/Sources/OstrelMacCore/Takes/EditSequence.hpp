// A multi-take edit. It has no file of its own: it belongs to its first take, the owner, and lives
// in three keys of the owner's editor document: the take list "takes", the layered clips
// "compositor" and the sequence playhead "sequence_playhead_ms". Here the document is read into the
// takes laid on the program timeline with their board of clips, changed by the edit operations,
// mapped between program time and take time, and made to follow takes that moved on disk.
//
// Two takes are the same take when their paths, "." and ".." resolved (links are not), are equal;
// a take is on disk when something that is not a folder stands at its path.
//
// Reads take no lock and read a missing or damaged editor document as empty. Every write goes
// through TakeEditor::updateDoc, under the owner's gate, and works its new list and board out of
// the document as read under that gate, so two writers on one owner never lose each other's
// change. Writes throw EditorError with the sentences below (and the owner's "that take is not on
// disk" or damaged-document notice); nothing is written when one fails. Any thread.
#pragma once

#include "Platform/Media/MovieProbe.hpp"
#include "Takes/CaptionLine.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"
#include "Takes/SequenceTake.hpp"
#include "Takes/TakeLayout.hpp"
#include "Takes/TimelineCompositor.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

struct EditSequence {
    std::filesystem::path owner;
    std::vector<SequenceTake> takes;
    TimelineCompositor compositor;

    EditSequence() = default;
    // Without a board, the default board of the takes (TimelineCompositor::from).
    EditSequence(std::filesystem::path owner, std::vector<SequenceTake> takes,
        std::optional<TimelineCompositor> compositor = std::nullopt);

    // A take's length in ms as the caller knows it.
    using DurationOf = std::function<std::uint64_t(const std::filesystem::path&)>;

    // The listed takes without empty entries and repeats, the owner first unless it is listed.
    [[nodiscard]] static std::vector<std::filesystem::path> paths(const std::filesystem::path& owner,
        const FileManager& fileManager);
    // The listed takes laid end to end (a missing take counts 1000 ms), or the stored video clips
    // as the takes when the board is stored; the stored clips are the board.
    [[nodiscard]] static EditSequence read(const std::filesystem::path& owner, const DurationOf& durationOf,
        const FileManager& fileManager);

    // Appends a take ("that take is not on disk"); with a stored board its picture goes to the end
    // of the video line. Answers the new list.
    static std::vector<std::filesystem::path> add(const std::filesystem::path& take, const std::filesystem::path& owner,
        FileManager& fileManager);
    // Takes a take and its pictures out ("the first take holds this edit and cannot leave it");
    // its own files stay. Fewer than two takes empty the list and reset the sequence playhead.
    static std::vector<std::filesystem::path> remove(const std::filesystem::path& take, const std::filesystem::path& owner,
        FileManager& fileManager);
    // Moves a take `offset` places ("that take is not in this edit"), relaying a stored line of
    // pictures in the new order ("move earlier and later apply to a line of takes. Overlapping takes
    // stay where they were placed."); no place to go writes nothing.
    static std::vector<std::filesystem::path> move(const std::filesystem::path& take, std::int64_t offset,
        const std::filesystem::path& owner, FileManager& fileManager);
    // Places a take's one picture at `atMs` on `layer` for `durationMs` (0: its whole length),
    // joining the take to the edit ("that take is not on disk").
    static TimelineCompositor place(const std::filesystem::path& take, const std::filesystem::path& owner,
        std::uint64_t atMs, std::int64_t layer, std::uint64_t durationMs, FileManager& fileManager);
    // Places any clip, replacing one of the same id; a video clip from a take on disk joins it.
    static TimelineCompositor placeClip(const CompositorClip& clip, const std::filesystem::path& owner,
        FileManager& fileManager);
    // Takes a placed clip off the stored board ("that placement is not in this edit"; a picture of a
    // take: "remove a take from the edit to take its picture out").
    static TimelineCompositor removePlaced(const std::string& id, const std::filesystem::path& owner,
        FileManager& fileManager);
    [[nodiscard]] static std::uint64_t playhead(const std::filesystem::path& owner, const FileManager& fileManager);
    static void savePlayhead(std::uint64_t ms, const std::filesystem::path& owner, FileManager& fileManager);

    // The program length: the later of the last take end and the board's end.
    [[nodiscard]] std::uint64_t durationMs() const;
    [[nodiscard]] bool isSingle() const { return takes.size() < 2; }
    // Several takes, a board that is not a plain line, or one take placed shorter or longer than
    // its movie.
    [[nodiscard]] bool playsAsComposition() const;
    [[nodiscard]] bool placedLengthDiffers() const;
    [[nodiscard]] std::optional<std::size_t> index(const std::filesystem::path& take) const;
    // index(), or 0 for no take or one not in the edit.
    [[nodiscard]] std::size_t focusIndex(const std::optional<std::filesystem::path>& take) const;

    struct Location {
        std::size_t index = 0;
        std::uint64_t localMs = 0;
        bool operator==(const Location&) const = default;
    };
    // The take shown at a program time: the highest layer, the later of equal ones. At or past the
    // program's end, the take that ends last at its own end; none in a gap or without takes.
    [[nodiscard]] std::optional<Location> locate(std::uint64_t ms) const;
    // A take's start plus the local time, at most its end; `localMs` itself for an index outside.
    [[nodiscard]] std::uint64_t programMs(std::size_t index, std::uint64_t localMs) const;

    // Each take's effects, paired with the takes by position (the shorter side decides), shifted
    // by the take's start; clicks are also moved from the take's picture into the first picture of
    // at least 2 × 2 (fitted whole and centred) when both sizes are known.
    [[nodiscard]] std::vector<ClickEvent> programEvents(const std::vector<std::vector<ClickEvent>>& events,
        const std::vector<MovieProbe::ShownSize>& sizes = {}) const;
    [[nodiscard]] std::vector<MotionInstance> programMotion(const std::vector<std::vector<MotionInstance>>& motion) const;
    // Lines at or past their take's end are dropped, others cut at it.
    [[nodiscard]] std::vector<CaptionLine> programCaptions(const std::vector<std::vector<CaptionLine>>& captions) const;

    // Rewrites every sequence under `root` whose editor document could name a moved take; only
    // "moved" entries count, chained in order. Answers the owners rewritten; an owner that cannot
    // be read or written is skipped and not reported.
    [[nodiscard]] static std::vector<std::filesystem::path> followMoves(const std::vector<TakeLayout::Move>& moves,
        const std::filesystem::path& root, FileManager& fileManager);
    // The same for one owner: true when its document was rewritten; throws the write's error.
    static bool follow(const std::vector<TakeLayout::Move>& moves, const std::filesystem::path& owner,
        FileManager& fileManager);

    [[nodiscard]] static bool isSameTake(const std::filesystem::path& lhs, const std::filesystem::path& rhs);

    bool operator==(const EditSequence&) const = default;
};

} // namespace ostrel
