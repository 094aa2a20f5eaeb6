// Library folders and categories, and the row functions the other catalog rules share: putting a
// take row or a project row back in place, giving a take found on disk its row, and the folder
// functions with which the folder migration splits a folder between projects.
//
// The rules work on the catalog document in place and run inside the catalog transaction; none
// takes a lock. They throw LibraryError with the sentences given below; the desk operations also
// pass on the transaction's failures. Caller's thread.
#pragma once

#include "Library/LibraryView.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

namespace LibraryRules {

// The id of the folder with the trimmed name and exactly `projectID` (not trimmed), new or
// already there. Throws "a folder needs a name" or "that project is not in the list".
std::string addFolder(nlohmann::json& catalog, std::string_view name, std::string_view projectID);

// Always a new category, even for a name already used. Throws "a category needs a name".
std::string addCategory(nlohmann::json& catalog, std::string_view name);

// Rows with a readable "id", in list order.
[[nodiscard]] std::vector<LibraryFolder> folders(const nlohmann::json& catalog);
[[nodiscard]] std::vector<LibraryCategory> categories(const nlohmann::json& catalog);

// Whether a take row, or the row copy of a trashed take, is filed in the folder.
[[nodiscard]] bool folderUsed(const nlohmann::json& catalog, std::string_view folderID);

// The project ids of the takes filed in the folder (rows, then trashed rows), repeats kept, an
// empty id for a row without a project.
[[nodiscard]] std::vector<std::string> memberProjects(const nlohmann::json& catalog, std::string_view folderID);
// The same for several folders in one pass over the catalog; a folder without takes maps to none.
[[nodiscard]] std::map<std::string, std::vector<std::string>, std::less<>> memberProjects(const nlohmann::json& catalog,
    const std::set<std::string, std::less<>>& folderIDs);

// Moves the takes of one project (live and trashed) from one folder to another; files stay put.
// A row without "project_id" never moves.
void repoint(nlohmann::json& catalog, std::string_view folderID, std::string_view projectID,
    std::string_view destination);

// Replaces the project row with the same "id" as a whole; throws "that project is not in the list".
void replaceProject(nlohmann::json& catalog, const nlohmann::json& project);

// Replaces the take row with the same "path" as a whole; throws "that take is not in the library".
void replaceRow(nlohmann::json& catalog, const nlohmann::json& row);

// Gives a take its row the first time a rule acts on it; a discarded path never gets one again,
// and an existing row without a scene takes `scene`. Never fails.
void ensureTake(nlohmann::json& catalog, std::string_view path, std::string_view scene, std::uint64_t created);

} // namespace LibraryRules

namespace LibraryCategoryFilter {
// True without a filter, otherwise only for exactly the filtered category.
[[nodiscard]] bool shows(std::string_view categoryID, std::string_view filter);
} // namespace LibraryCategoryFilter

namespace LibraryDesk {
LibraryView addFolder(const LegacyPaths& paths, std::string_view name, std::string_view projectID,
    FileManager& fileManager);
LibraryView addCategory(const LegacyPaths& paths, std::string_view name, FileManager& fileManager);
} // namespace LibraryDesk

} // namespace ostrel
