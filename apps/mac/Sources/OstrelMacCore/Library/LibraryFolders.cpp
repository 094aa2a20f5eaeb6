/*
 * Adds and lists the catalog's folders and categories, finds and redirects the takes filed in a
 * folder, and holds the helpers that create or replace take and project rows. The rules work on a
 * JSON document handed to them and save nothing; the LibraryDesk functions at the end run them
 * inside a catalog edit. A folder belongs to a project through its project_id, and the project row
 * also lists the folder's name, so adding one updates both places. Takes in the trash keep a copy
 * of their row, which the folder rules treat like a live one.
 */
#include "Library/LibraryFolders.hpp"

#include "Home/LibraryError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

using LibraryRules::text;

// Asking again for the same trimmed name in the same project answers the existing folder's id and
// changes nothing. The same name in another project, or without one, is a separate folder.
std::string LibraryRules::addFolder(nlohmann::json& catalog, std::string_view name, std::string_view projectID)
{
    const std::string folderName = trimmed(name);
    if (folderName.empty())
        throw LibraryError("a folder needs a name");
    // Checked before anything is added, so an unknown project leaves the document unchanged.
    if (!projectID.empty() && !detail::projectRow(catalog, projectID))
        throw LibraryError(LibraryDesk::missingProject);
    for (const auto& folder : folders(catalog))
        if (folder.name == folderName && folder.projectID == projectID)
            return folder.id;

    const std::string id = freshID(catalog, "folder");
    detail::listAt(catalog, "folders").push_back({{"id", id}, {"name", folderName}, {"project_id", projectID}});
    if (!projectID.empty()) {
        // Looked up afresh because the catalog has changed since the first check.
        const auto* found = detail::projectRow(catalog, projectID);
        if (!found)
            throw LibraryError(LibraryDesk::missingProject);
        nlohmann::json project = *found;
        auto names = stringList(member(project, "folders"));
        // The project may already list this name without a matching folder row; it is not listed
        // twice.
        if (std::find(names.begin(), names.end(), folderName) == names.end())
            names.push_back(folderName);
        project["folders"] = names;
        replaceProject(catalog, project);
    }
    return id;
}

// Unlike addFolder, this does not look for an equal name: each successful call adds a row with its
// own id.
std::string LibraryRules::addCategory(nlohmann::json& catalog, std::string_view name)
{
    const std::string categoryName = trimmed(name);
    if (categoryName.empty())
        throw LibraryError("a category needs a name");
    const std::string id = freshID(catalog, "cat");
    detail::listAt(catalog, "categories").push_back({{"id", id}, {"name", categoryName}});
    return id;
}

// A row without a usable id is left out, since nothing could refer to it.
std::vector<LibraryFolder> LibraryRules::folders(const nlohmann::json& catalog)
{
    std::vector<LibraryFolder> result;
    for (const nlohmann::json& row : objects(member(catalog, "folders")))
        if (auto id = string(member(row, "id")))
            result.push_back({std::move(*id), text(row, "name"), text(row, "project_id")});
    return result;
}

std::vector<LibraryCategory> LibraryRules::categories(const nlohmann::json& catalog)
{
    std::vector<LibraryCategory> result;
    for (const nlohmann::json& row : objects(member(catalog, "categories")))
        if (auto id = string(member(row, "id")))
            result.push_back({std::move(*id), text(row, "name")});
    return result;
}

// A row without a folder_id matches no folder. Rows made by ensureTake hold an empty one, so an
// empty folderID matches takes that are not filed.
static bool filedIn(const nlohmann::json& row, std::string_view folderID)
{
    const auto folder = LibraryRules::string(member(row, "folder_id"));
    return folder && *folder == folderID;
}

// The row copy a trash entry keeps of a trashed take, or nullptr.
static const nlohmann::json* trashedRow(const nlohmann::json& entry)
{
    const auto* row = member(entry, "row");
    return row && row->is_object() ? row : nullptr;
}

// A folder whose only takes are in the trash still counts as used, because their kept rows name
// it.
bool LibraryRules::folderUsed(const nlohmann::json& catalog, std::string_view folderID)
{
    for (const nlohmann::json& row : objects(member(catalog, "rows")))
        if (filedIn(row, folderID))
            return true;
    for (const nlohmann::json& entry : objects(member(catalog, "trash")))
        if (const auto* row = trashedRow(entry); row && filedIn(*row, folderID))
            return true;
    return false;
}

// The set holds one id, so the map has at most one entry, and that entry's list is moved out. No
// entry means no take is filed there.
std::vector<std::string> LibraryRules::memberProjects(const nlohmann::json& catalog, std::string_view folderID)
{
    auto found = memberProjects(catalog, std::set<std::string, std::less<>> {std::string(folderID)});
    return found.empty() ? std::vector<std::string>() : std::move(found.begin()->second);
}

// Gives one project id per take, repeats included, live rows before trashed ones. Two live takes
// of p1 and a trashed one of p2 give [p1, p1, p2]. A folder without takes has no key in the map.
std::map<std::string, std::vector<std::string>, std::less<>> LibraryRules::memberProjects(const nlohmann::json& catalog,
    const std::set<std::string, std::less<>>& folderIDs)
{
    std::map<std::string, std::vector<std::string>, std::less<>> projects;
    const auto note = [&](const nlohmann::json& row) {
        const auto folder = string(member(row, "folder_id"));
        if (folder && folderIDs.contains(*folder))
            projects[*folder].push_back(text(row, "project_id"));
    };
    for (const nlohmann::json& row : objects(member(catalog, "rows")))
        note(row);
    for (const nlohmann::json& entry : objects(member(catalog, "trash")))
        if (const auto* row = trashedRow(entry))
            note(*row);
    return projects;
}

// Folder and project must both match. When f1 of p1 is redirected to f2, a row with f1 and p1
// changes, while one with f1 and p2 stays; project_id itself is not touched.
static void repointRow(nlohmann::json& row, std::string_view folderID, std::string_view projectID,
    std::string_view destination)
{
    const auto project = LibraryRules::string(member(row, "project_id"));
    if (filedIn(row, folderID) && project && *project == projectID)
        row["folder_id"] = destination;
}

void LibraryRules::repoint(nlohmann::json& catalog, std::string_view folderID, std::string_view projectID,
    std::string_view destination)
{
    auto& rows = detail::listAt(catalog, "rows");
    for (auto& row : rows)
        if (row.is_object())
            repointRow(row, folderID, projectID, destination);
    // The kept rows are redirected as well, so a trashed take does not go on naming the old
    // folder.
    auto& trash = detail::listAt(catalog, "trash");
    for (auto& entry : trash) {
        if (!entry.is_object())
            continue;
        auto found = entry.find("row");
        if (found != entry.end() && found->is_object())
            repointRow(*found, folderID, projectID, destination);
    }
}

// The row is found by the id inside the new value and overwritten whole. Start from a copy of the
// full row, or its other keys are lost; an id changed in the copy would no longer find its own
// row.
void LibraryRules::replaceProject(nlohmann::json& catalog, const nlohmann::json& project)
{
    auto* row = detail::firstRow(catalog, "projects", "id", text(project, "id"));
    if (!row)
        throw LibraryError(LibraryDesk::missingProject);
    *row = project;
}

// Works like replaceProject with the path as the key, so a take's path cannot be changed through
// it.
void LibraryRules::replaceRow(nlohmann::json& catalog, const nlohmann::json& row)
{
    auto* found = detail::firstRow(catalog, "rows", "path", text(row, "path"));
    if (!found)
        throw LibraryError("that take is not in the library");
    *found = row;
}

// Does not promise a row: an empty or discarded path returns without one, and callers that need
// the row must check for it.
void LibraryRules::ensureTake(nlohmann::json& catalog, std::string_view path, std::string_view scene,
    std::uint64_t created)
{
    if (path.empty())
        return;
    const auto discarded = stringList(member(catalog, "discarded"));
    if (std::find(discarded.begin(), discarded.end(), path) != discarded.end())
        return;
    // An existing row keeps all it has; only an empty scene is filled in, and `created` is
    // ignored.
    if (auto* row = detail::firstRow(catalog, "rows", "path", path)) {
        if (text(*row, "scene").empty())
            (*row)["scene"] = scene;
        return;
    }
    detail::listAt(catalog, "rows").push_back({
        {"path", path},
        {"scene", scene},
        {"created_unix_ms", created},
        {"thumbnail", ""},
        {"folder_id", ""},
        {"category_id", ""},
        {"tags", nlohmann::json::array()},
        {"project_id", ""},
        {"title", ""},
        {"trashed", false},
    });
}

// An empty filter shows everything. Any other must equal the id exactly, so a take without a
// category appears only when no filter is set.
bool LibraryCategoryFilter::shows(std::string_view categoryID, std::string_view filter)
{
    return filter.empty() || categoryID == filter;
}

// The new id is dropped because callers get the view that the edit answers.
LibraryView LibraryDesk::addFolder(const LegacyPaths& paths, std::string_view name, std::string_view projectID,
    FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
        (void)LibraryRules::addFolder(catalog, name, projectID);
    });
}

LibraryView LibraryDesk::addCategory(const LegacyPaths& paths, std::string_view name, FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
        (void)LibraryRules::addCategory(catalog, name);
    });
}

} // namespace ostrel
