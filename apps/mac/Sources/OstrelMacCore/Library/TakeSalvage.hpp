// The salvage a start runs before it offers recovery: every ".part" a crash left among the takes is
// finished into its movie by the writer's own finish (MovieSalvage), so the offer opens a movie
// that plays. The takes are the recording folder's quick and live takes (takes/), the per-source
// files of project sessions (projects/), and any movie the recovery journal or the catalog's offers
// name elsewhere. A ".part" that cannot be finished is kept as it is, and its outcome says why.
//
// Blocking (it reads and writes whole movies): run it off the GUI thread. Never throws.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace TakeSalvage {

struct Outcome {
    std::filesystem::path part;
    std::optional<std::string> problem; // none: finished into its movie

    bool operator==(const Outcome&) const = default;
};

// The ".part" files last written before `startedAt`, by path: one written since then belongs to a
// recording of this run and is never touched. A ".part" whose movie is already there is left
// alone, since finishing it again would replace a movie that was whole. Folders that cannot be
// read are passed over. A walk whose `stop` is asked ends at the next folder and finds nothing:
// the next start finishes what it would have found, and the walk of a library of 100,000 takes
// takes seconds.
[[nodiscard]] std::vector<std::filesystem::path> leftParts(const LegacyPaths& paths,
    std::filesystem::file_time_type startedAt, const FileManager& fileManager, const std::stop_token& stop = {});

// Finishes each of `parts` into its movie, in order.
[[nodiscard]] std::vector<Outcome> finish(const std::vector<std::filesystem::path>& parts);

// Finishes every one of leftParts(), in order.
[[nodiscard]] std::vector<Outcome> salvage(const LegacyPaths& paths, std::filesystem::file_time_type startedAt,
    const FileManager& fileManager);

// What the recovery offers say about the parts that were kept: one sentence per kept part, a
// line each; empty when every part was finished.
[[nodiscard]] std::string note(const std::vector<Outcome>& outcomes);

} // namespace TakeSalvage
} // namespace ostrel
