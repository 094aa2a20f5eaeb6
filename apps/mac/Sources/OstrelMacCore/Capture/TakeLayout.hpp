// Where takes live in the recording folder, and how stored paths follow takes that moved.
//   quick takes:      {root}/takes/{YYYY}/{MM}/{DD}/{name}/{name}.mp4
//   project sessions: {root}/projects/{slug}/{YYYY}/{MM}/{DD}/{name}/
// {name} is the dated stem of the minute or its first free collision form ({stem}-2 ... -999).
// Stateless; any thread. Only the folder searches touch the disk, through the file manager.
#pragma once

#include "Support/TimeZone.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

class FileManager;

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

} // namespace TakeLayout
} // namespace ostrel
