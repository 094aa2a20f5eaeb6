// Where takes live in the recording folder, and how stored paths follow takes that moved.
//   quick takes:      {root}/takes/{YYYY}/{MM}/{DD}/{name}/{name}.mp4
//   project sessions: {root}/projects/{slug}/{YYYY}/{MM}/{DD}/{name}/
// {name} is the dated stem of the minute or its first free collision form ({stem}-2 ... -999).
// Stateless; any thread. Only the folder searches touch the disk, through the file manager.
#pragma once

#include "Support/FileStamp.hpp"
#include "Support/TimeZone.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace TakeLayout {

// One entry of the take move log. status: "moved" (really made), "already", "open", "missing" or
// "failed"; `to` is empty when there is no destination.
struct Move {
    std::string from;
    std::string to;
    std::string status;

    bool operator==(const Move&) const = default;
};

// The paths of a file or folder before and after a move on disk.
using MovePair = std::pair<std::string, std::string>;

struct Day {
    int year = 0;
    int month = 0;
    int day = 0;

    bool operator==(const Day&) const = default;
};

struct CollisionStart {
    std::string base;
    int copy = 1;

    bool operator==(const CollisionStart&) const = default;
};

// The movie of a new quick take of `date`; its folder is created (a failure to create it is left to
// the recorder to report). Throws UserError when all 999 names of the minute are taken, rather than
// handing out a folder that already holds a take.
[[nodiscard]] std::filesystem::path quickMovie(const std::filesystem::path& root,
    std::chrono::system_clock::time_point date, const TimeZone& timeZone, FileManager& fileManager);

// A free session folder of the project `name` for `date`; creates nothing. Throws UserError when all
// 999 names of the minute are taken.
[[nodiscard]] std::filesystem::path projectDirectory(const std::filesystem::path& root,
    std::chrono::system_clock::time_point date, std::string_view name, const TimeZone& timeZone,
    const FileManager& fileManager);

// The folder name of a project: trimmed, lower case, every run of characters other than letters,
// marks and numbers one dash, no dash at either end; "project" when nothing is left.
[[nodiscard]] std::string slug(std::string_view name);

[[nodiscard]] Day day(std::chrono::system_clock::time_point date, const TimeZone& timeZone);

// Where the copy numbers of a stem start: a stem that already carries a plain copy number n >= 2
// starts at (its base, n); any other name at (itself, 1).
[[nodiscard]] CollisionStart collisionStart(std::string_view stem);

// The folder names to try, in order: base, base-2 ... base-999 from the collision start; empty
// when the copy number is 1000 or more.
[[nodiscard]] std::vector<std::string> folderCandidates(std::string_view stem);
// The first of folderCandidates() that `accepts` takes, each name made only when it is tried (a
// take in its place is found at the first); none when it takes none.
[[nodiscard]] std::optional<std::string> firstFolderCandidate(std::string_view stem,
    const std::function<bool(const std::string&)>& accepts);

// A folder is free when nothing stands at it, or it is a directory with no entries (one that cannot
// be listed counts as empty).
[[nodiscard]] bool isFreeFolder(const std::filesystem::path& folder, const FileManager& fileManager);

// The one rule by which a stored path follows moves: the `to` of the first pair whose `from` is
// the path exactly; else, for the first pair whose `from` plus "/" begins the path, its `to` plus
// "/" and the rest; else the path unchanged. One step, exact text, never fails.
[[nodiscard]] std::string map(std::string_view path, const std::vector<MovePair>& moves);

// map() over the (from, to) of every entry, whatever its status; pass only "moved" entries to
// follow real moves.
[[nodiscard]] std::string rewritten(std::string_view path, const std::vector<Move>& moves);

// The result of one take-layout migration.
struct Report {
    std::vector<Move> moves;   // the whole move log after the run, oldest first
    std::vector<Move> current; // what this run added, in order
    // What a page says of the move log: one that stops the pass (it is no plain file, too large to
    // read or refused by the system: never replaced, so no take moves while it stands), a damaged
    // one, which the first pass that moves a take replaces once its bytes are kept beside it as
    // take-layout.json.damaged, or, while such a copy stands beside a log that reads, that it was
    // replaced (the edits made before it cannot follow their takes); empty otherwise.
    std::string problem;
    // The stamp of that copy when `problem` says the log was replaced, so that a page can keep
    // a dismissal to that one copy; none otherwise.
    std::optional<FileStamp> keptCopy;

    // This run's "moved" entries with both paths, for the path followers of other areas.
    [[nodiscard]] std::vector<Move> followed() const;
    // Where this run moved the (trimmed) path, one step through its "moved" entries; none when it
    // did not move or is blank.
    [[nodiscard]] std::optional<std::string> destination(std::string_view path) const;

    bool operator==(const Report&) const = default;
};

// Moves every take of an older arrangement in the recording folder into the dated layout, under
// the catalog lock: loose movies and take folders at the top of the recording folder, and every
// take the catalog lists inside it. Open takes (the given paths, editor windows, recovery entries
// of recordings and edits) stay put. Keeps take-layout.json, rewrites the catalog, recording indexes
// and sequence documents; when the catalog cannot be written every move of the run is undone.
// Never fails: a problem shrinks the report. Any thread; passes from several threads take turns
// at the catalog lock. When `stop` is asked before the first move (the reads of a big library's
// catalog and move log and the look into every take's folder take seconds), the run moves
// nothing and reports what the log held; asked later, the run ends as it would have.
[[nodiscard]] Report migrate(const LegacyPaths& paths, const std::vector<std::string>& open,
    const TimeZone& timeZone, FileManager& fileManager, const std::stop_token& stop = {});

struct Filing {
    std::string path;          // the take's path afterwards
    std::vector<Move> moves;   // every move made, status "moved"
    std::function<void()> undo; // puts indexes, moved documents and files back
};

// Moves a take filed into the library folder `folderID` to that folder's project area and rewrites
// every path of `catalog` that named it (the caller writes the catalog, inside its transaction).
// A blank or unknown folder id, a missing take or one already in place moves nothing. Throws
// LibraryError("that take is open") before anything moves, or the file system's error after
// everything moved went back.
[[nodiscard]] Filing relocateFiled(nlohmann::json& catalog, std::string_view path,
    const std::optional<std::string>& folderID, const std::filesystem::path& root, const TimeZone& timeZone,
    FileManager& fileManager);

} // namespace TakeLayout
} // namespace ostrel
