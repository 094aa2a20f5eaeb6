// The library's trash: takes and whole projects move into it, come back from it, and Empty Trash
// makes the library forget the trashed takes for good. No operation here touches a file; every
// movie stays on disk. The rules, the desk operations (one catalog transaction each) and the pure
// texts and tests of the library page.
//
// The rules and desk operations throw LibraryError with the sentences given below and the
// transaction's own failures. Caller's thread.
#pragma once

#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace LibraryRules {

// What a restore took out of the trash.
struct Restored {
    std::string kind; // "take", "project" or "clip"
    std::string path; // the take's path for a take or a clip
    std::string projectID; // for a project
    std::optional<LibraryClip> clip;
    bool operator==(const Restored&) const = default;
};

// Marks the take trashed and files a copy of its row; a take already in the trash gives its entry's
// id again. Throws "a recording needs a path" or "that take is not in the library".
std::string trashTake(nlohmann::json& catalog, std::string_view path);

// Moves the project row into the trash; its folders, takes and files stay. Throws "a project needs
// an id" or "that project is not in the list".
std::string trashProject(nlohmann::json& catalog, std::string_view id);

// Takes the entry with exactly `id` out of the trash. Throws "that item is not in Trash", "that
// project is not in Trash", "that clip is not in Trash" or "unknown trash item: <kind>".
Restored restore(nlohmann::json& catalog, std::string_view id);

// Forgets every trashed take (its path joins "discarded") and drops the trash. Throws "Empty Trash
// needs confirmation" unless confirmed.
void emptyTrash(nlohmann::json& catalog, bool confirm);

} // namespace LibraryRules

struct LibraryRestore {
    LibraryView view;
    std::string kind;
    std::string path;
    std::string projectID;
    std::optional<LibraryClip> clip;
    bool operator==(const LibraryRestore&) const = default;
};

namespace LibraryDesk {
// The view is of `scope`.
LibraryView trashTake(const LegacyPaths& paths, std::string_view path, FileManager& fileManager,
    LibraryScope scope = LibraryScope::disk);
LibraryView trashProject(const LegacyPaths& paths, std::string_view id, FileManager& fileManager);
LibraryRestore restore(const LegacyPaths& paths, std::string_view id, FileManager& fileManager);
LibraryView emptyTrash(const LegacyPaths& paths, bool confirm, FileManager& fileManager);
} // namespace LibraryDesk

namespace LibraryTrashRestore {
[[nodiscard]] std::string label(std::string_view kind);
[[nodiscard]] std::string notice(std::string_view kind);
[[nodiscard]] bool canRestore(std::string_view id);
} // namespace LibraryTrashRestore

namespace LibraryTrashSelected {
[[nodiscard]] std::string notice();
[[nodiscard]] bool canTrash(const std::vector<std::string>& picked);
// Whether the open take was among the trashed batch (exact text).
[[nodiscard]] bool drops(std::string_view path, const std::vector<std::string>& batch);
} // namespace LibraryTrashSelected

namespace LibraryMoveToTrash {
[[nodiscard]] std::string notice();
[[nodiscard]] bool canTrash(std::string_view path);
// The picked paths without those equal to `dropped`, both compared trimmed.
[[nodiscard]] std::vector<std::string> keeping(const std::vector<std::string>& picked, std::string_view dropped);
} // namespace LibraryMoveToTrash

} // namespace ostrel
