// The pieces that the take-layout migration and the filing of takes share: folder tests, side-file
// lists and catalog lookups, the rewriting of stored paths after moves, and the moving of takes.
// Private to the take layout's source files (and their tests). The catalog is the studio catalog
// as one JSON object; lookups tolerate missing keys and values of the wrong type.
#pragma once

#include "Takes/TakeLayout.hpp"
#include "Takes/TakeNames.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace TakeLayoutDetail {

namespace fs = std::filesystem;
using Undo = std::function<void()>;
using Pairs = std::vector<TakeLayout::MovePair>;

// The path with "." and ".." removed (relative texts taken from the working folder), compared as text.
[[nodiscard]] std::string standardPath(const fs::path& path);
// standardPath() of a text, which a plain path is already, without a path made for it.
[[nodiscard]] std::string standardText(std::string_view path);

[[nodiscard]] bool isInsideRoot(std::string_view path, const fs::path& root);
// `folder` / `name` as text, without a path made on the way.
[[nodiscard]] std::string joined(std::string_view folder, std::string_view name);
// Is this folder one take's folder: inside the root but not the root, not "takes", "projects" or
// hidden, and holding a project.json or named like a take (in the machine's zone)?
[[nodiscard]] bool isManagedTakeDirectory(const fs::path& folder, const fs::path& root, const FileManager& fileManager);
// The movies a folder holds, in listing order, without per-source files of a session.
[[nodiscard]] std::vector<fs::path> movies(const fs::path& folder, const FileManager& fileManager);
// The side files that move with a movie, in the order they are tried.
[[nodiscard]] std::vector<fs::path> companions(const fs::path& movie, const FileManager& fileManager);
// Gives a movie that is about to move alone its own copy of the folder's shared motion.json.
// Throws the copy's error.
void adoptSharedMotion(const fs::path& movie, FileManager& fileManager);
[[nodiscard]] bool emptyDirectory(const fs::path& path, const FileManager& fileManager);
[[nodiscard]] bool isRecordingIndex(const nlohmann::json& object);
[[nodiscard]] bool fileIsPresent(std::string_view path, const FileManager& fileManager);
// The objects of an array value, in order and in place (no copies); none for anything else.
[[nodiscard]] std::vector<const nlohmann::json*> objects(const nlohmann::json* value);
[[nodiscard]] std::vector<std::string> stringList(const nlohmann::json* value);
[[nodiscard]] const nlohmann::json* field(const nlohmann::json& object, std::string_view key);
// The text under `key`, or empty text.
[[nodiscard]] std::string text(const nlohmann::json& object, std::string_view key);

// The day and folder name a movie belongs to: from its name, else its folder's name, else its
// modification date (or now).
[[nodiscard]] TakeNames::Storage identity(const fs::path& movie, const TimeZone& timeZone, const FileManager& fileManager);
// The slug of root/projects/<slug>/YYYY/MM/DD/<folder>/<movie>, or none.
[[nodiscard]] std::optional<std::string> projectSlug(const fs::path& movie, const fs::path& root);
// The standard paths that must not move: the given ones, those shown by editor windows, and the
// catalog's recovery entries of kind "recording" or "edit".
[[nodiscard]] std::set<std::string> openSet(const std::vector<std::string>& paths, const nlohmann::json& catalog);
// The first row of "folders" (or "projects") with that "id", in place; null when there is none.
[[nodiscard]] const nlohmann::json* folderRow(const nlohmann::json& catalog, std::string_view id);
[[nodiscard]] const nlohmann::json* projectRow(const nlohmann::json& catalog, std::string_view id);
[[nodiscard]] std::string slugForFolder(const nlohmann::json& folder, const nlohmann::json& catalog);
[[nodiscard]] std::optional<std::string> slugForRow(const nlohmann::json& row, const nlohmann::json& catalog);
// The folder of a movie when it is a managed take folder other than the root.
[[nodiscard]] std::optional<fs::path> container(const fs::path& movie, const fs::path& root, const FileManager& fileManager);

// Every text of the value, keys included, through map() in one step.
[[nodiscard]] nlohmann::json rewriteValue(const nlohmann::json& value, const Pairs& moves);
// What rewriteValue() with each relocation's pairs in turn gives, in one walk: a text follows the
// first relocation that maps it, then the later ones from where that put it.
[[nodiscard]] nlohmann::json rewriteInTurn(const nlohmann::json& value, const std::vector<Pairs>& relocations);
// The same walk, each text passed through the moves one at a time, so chains of moves are followed.
[[nodiscard]] nlohmann::json chainValue(const nlohmann::json& value, const Pairs& moves);
// After a migration, best effort: recording indexes whose recording is gone follow the history.
void rewriteRecordingIndexes(const fs::path& root, const std::vector<TakeLayout::Move>& history, FileManager& fileManager);
// After a filing, all or nothing: returns the undo; throws the first write error after putting back.
[[nodiscard]] Undo rewriteRecordingIndexes(const fs::path& root, const Pairs& moves, FileManager& fileManager);

struct EmbeddedSnapshot {
    fs::path url;
    std::string bytes;
};
[[nodiscard]] std::vector<fs::path> embeddedJSON(const Pairs& moves, const FileManager& fileManager);
// Rewrites the JSON documents that travelled with the moves; throws after putting back.
[[nodiscard]] std::vector<EmbeddedSnapshot> rewriteEmbedded(const Pairs& moves, FileManager& fileManager);
void restoreEmbedded(const std::vector<EmbeddedSnapshot>& snapshots, FileManager& fileManager);

// The moves made on disk and the action that reverses them.
struct Relocation {
    Pairs moves;
    Undo undo;
};
// Moves a take (its take folder, or the movie with its side files) into `destination`. Throws the
// file system's error after moving back whatever it moved.
[[nodiscard]] Relocation shift(const fs::path& movie, const fs::path& destination, const fs::path& root,
    FileManager& fileManager);
void shiftBack(const Pairs& pairs, FileManager& fileManager);

// `base`/YYYY/MM/DD of the identity's day.
[[nodiscard]] fs::path dayFolder(const fs::path& base, const TakeNames::Storage& identity);
// The first free folder of `base`/YYYY/MM/DD for the identity's name; `own` (the take's current
// folder) counts as free, a folder holding an open take (`open`, standard paths) does not, even
// while it is still empty (a take starting to record). The last candidate when none is free.
[[nodiscard]] fs::path freeDestination(const fs::path& base, const TakeNames::Storage& identity,
    const std::optional<fs::path>& own, const std::set<std::string>& open, const FileManager& fileManager);
// The same as text, without a path made on the way.
[[nodiscard]] std::string freeDestinationText(const fs::path& base, const TakeNames::Storage& identity,
    const std::optional<fs::path>& own, const std::set<std::string>& open, const FileManager& fileManager);

} // namespace TakeLayoutDetail
} // namespace ostrel
