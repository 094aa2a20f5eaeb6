// The project rows of the studio catalog: looking a project (or a take row) up, noting a project
// recording, and the two migrations every catalog transaction runs before its rule so that the
// rule sees a catalog in today's shape: folders of older catalogs, which belonged to no project,
// become folders of the projects whose takes are filed in them, and every folder name a project
// lists gets its folder row.
//
// Rules on the catalog in place; they take no lock and touch no file. They throw LibraryError.
// Caller's thread, inside the transaction.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

namespace LibraryRules {

// The first project row whose "id" text equals `id` exactly; rows without a readable id are
// passed over.
[[nodiscard]] std::optional<nlohmann::json> project(const nlohmann::json& catalog, std::string_view id);

// The first take row of "rows" whose "path" text equals `path` exactly.
[[nodiscard]] std::optional<nlohmann::json> takeRow(const nlohmann::json& catalog, std::string_view path);

// Makes the project current, adding its row (named `name`, "Session" when blank) when it is new.
// A known project keeps its stored name. Throws "a project needs an id" for a blank id.
void noteProject(nlohmann::json& catalog, std::string_view id, std::string_view name);

// Hands every legacy folder (no project, a name) to the known projects whose takes it holds:
// all of them belong to known projects, the first by sort order gets the folder itself and the
// others same-named folders of their own; with takes of no known project among them, every known
// project gets its own copy and the folder stays. Running it twice changes nothing more.
void migrateFolders(nlohmann::json& catalog);

// Makes `folderID` a folder of `projectID`, or moves the project's takes into the project's own
// folder of that name when it has one already. Throws "that project is not in the list".
void claim(nlohmann::json& catalog, std::string_view folderID, std::string_view name, std::string_view projectID);

// Adds the folder rows that project rows name in their "folders" lists but that do not exist.
void reconcileProjectFolders(nlohmann::json& catalog);

} // namespace LibraryRules

namespace LibraryDesk {
// One catalog transaction running LibraryRules::noteProject.
LibraryView noteProject(const LegacyPaths& paths, std::string_view id, std::string_view name, FileManager& fileManager);
} // namespace LibraryDesk

} // namespace ostrel
