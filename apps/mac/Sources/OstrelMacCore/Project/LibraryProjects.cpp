/*
 * Looks up, adds and repairs the project and folder rows of a library catalog held as JSON. A
 * folder that belongs to a project is recorded twice, as a row of "folders" with a "project_id"
 * and as a name in that project's own "folders" list, and the helpers here exist to keep the two
 * in step. The migration gives folders without a project to the projects whose takes are filed in
 * them, and the reconcile step then adds rows for names that only a project lists. These rules
 * change the catalog in memory; the desk's entry point at the end runs its rule through edit,
 * which does the reading and writing.
 */
#include "Project/LibraryProjects.hpp"

#include "Project/LibraryError.hpp"
#include "Project/LibraryRules.hpp"
#include "Project/LibraryTransaction.hpp"
#include "Project/LibraryView.hpp"

#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace ostrel {

// Gives a copy of the first row whose key holds exactly this string, so changing the result does
// not change the catalog; listFolderName has to put its copy back with replaceProject. A row where
// the key is not a string never matches.
static std::optional<nlohmann::json> firstRow(const nlohmann::json& catalog, const char* list, const char* key,
    std::string_view value)
{
    for (const auto& row : LibraryRules::array(member(catalog, list))) {
        const auto text = LibraryRules::string(member(row, key));
        if (text && *text == value)
            return row;
    }
    return std::nullopt;
}

// The folder helpers below follow the shared folder rules of the catalog exactly; the migrations
// need only these few.
namespace {

struct FolderRow {
    std::string id;
    std::string name;
    std::string projectID;
};

// Takes a snapshot, so callers can go on changing catalog["folders"] while they walk the result. A
// row without a string id is left out, since nothing could refer to it.
std::vector<FolderRow> folderRows(const nlohmann::json& catalog)
{
    std::vector<FolderRow> rows;
    for (const auto& row : LibraryRules::array(member(catalog, "folders"))) {
        if (auto id = LibraryRules::string(member(row, "id")))
            rows.push_back({std::move(*id), LibraryRules::text(row, "name"), LibraryRules::text(row, "project_id")});
    }
    return rows;
}

bool isFiledIn(const nlohmann::json& row, std::string_view folderID)
{
    const auto folder = LibraryRules::string(member(row, "folder_id"));
    return folder && *folder == folderID;
}

// Gives the take kept inside a trash entry, or null when "row" is absent or not an object. The
// pointer leads into the entry and lasts only as long as the entry stays unchanged.
const nlohmann::json* trashedRow(const nlohmann::json& entry)
{
    const auto* row = member(entry, "row");
    return row && row->is_object() ? row : nullptr;
}

// Gives one item for each take in the folder, trashed ones included, so a project with three takes
// appears three times; migrateFolders removes the repeats. Trash counts because a trashed take
// still names its folder.
std::vector<std::string> memberProjects(const nlohmann::json& catalog, std::string_view folderID)
{
    std::vector<std::string> projects;
    for (const auto& row : LibraryRules::array(member(catalog, "rows"))) {
        if (isFiledIn(row, folderID))
            projects.push_back(LibraryRules::text(row, "project_id"));
    }
    for (const auto& entry : LibraryRules::array(member(catalog, "trash"))) {
        const auto* row = trashedRow(entry);
        if (row && isFiledIn(*row, folderID))
            projects.push_back(LibraryRules::text(*row, "project_id"));
    }
    return projects;
}

bool folderUsed(const nlohmann::json& catalog, std::string_view folderID)
{
    for (const auto& row : LibraryRules::array(member(catalog, "rows"))) {
        if (isFiledIn(row, folderID))
            return true;
    }
    for (const auto& entry : LibraryRules::array(member(catalog, "trash"))) {
        const auto* row = trashedRow(entry);
        if (row && isFiledIn(*row, folderID))
            return true;
    }
    return false;
}

bool belongsTo(const nlohmann::json& row, std::string_view folderID, std::string_view projectID)
{
    const auto project = LibraryRules::string(member(row, "project_id"));
    return isFiledIn(row, folderID) && project && *project == projectID;
}

// Moves only the takes that are both in the folder and of the given project, trashed ones too.
// Takes of other projects stay, which lets migrateFolders split one shared folder a project at a
// time.
void repoint(nlohmann::json& catalog, std::string_view folderID, std::string_view projectID, std::string_view destination)
{
    // The contains check comes first because operator[] on a mutable JSON object would insert a
    // null under a missing key.
    auto* rows = catalog.contains("rows") ? &catalog["rows"] : nullptr;
    if (rows && rows->is_array()) {
        for (auto& row : *rows) {
            if (row.is_object() && belongsTo(row, folderID, projectID))
                row["folder_id"] = destination;
        }
    }
    auto* trash = catalog.contains("trash") ? &catalog["trash"] : nullptr;
    if (trash && trash->is_array()) {
        for (auto& entry : *trash) {
            if (!entry.is_object() || !trashedRow(entry))
                continue;
            auto& row = entry["row"];
            if (belongsTo(row, folderID, projectID))
                row["folder_id"] = destination;
        }
    }
}

// Overwrites the first project row with the same id and keeps its place in the list. Throws when
// there is none, so an edited copy is never dropped silently.
void replaceProject(nlohmann::json& catalog, const nlohmann::json& project)
{
    const auto id = LibraryRules::text(project, "id");
    auto* projects = catalog.contains("projects") ? &catalog["projects"] : nullptr;
    if (projects && projects->is_array()) {
        for (auto& row : *projects) {
            const auto rowID = row.is_object() ? LibraryRules::string(member(row, "id")) : std::nullopt;
            if (rowID && *rowID == id) {
                row = project;
                return;
            }
        }
    }
    throw LibraryError("that project is not in the list");
}

// Adds the name to the project's own list unless it is there already, so repeated calls leave one
// entry. It edits a copy of the project row and then stores it whole.
void listFolderName(nlohmann::json& catalog, std::string_view projectID, const std::string& name)
{
    auto project = LibraryRules::project(catalog, projectID);
    if (!project)
        throw LibraryError("that project is not in the list");
    auto names = LibraryRules::stringList(member(*project, "folders"));
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    (*project)["folders"] = names;
    replaceProject(catalog, *project);
}

// Gives the id of the project's folder with this name, adding the folder only if there is none, so
// callers may ask twice. The name is compared after trimming: " Demos " finds "Demos". An empty
// projectID makes a folder that belongs to no project.
std::string addFolder(nlohmann::json& catalog, std::string_view name, std::string_view projectID)
{
    const auto folderName = trimmed(name);
    if (folderName.empty())
        throw LibraryError("a folder needs a name");
    // Checked before anything changes: listFolderName would throw for an unknown project too, but
    // only after the folder row had been added.
    if (!projectID.empty() && !LibraryRules::project(catalog, projectID))
        throw LibraryError("that project is not in the list");
    for (const auto& folder : folderRows(catalog)) {
        if (folder.name == folderName && folder.projectID == projectID)
            return folder.id;
    }
    const auto id = LibraryRules::freshID(catalog, "folder");
    const auto* listed = member(catalog, "folders");
    auto folders = listed && listed->is_array() ? *listed : nlohmann::json::array();
    folders.push_back({{"id", id}, {"name", folderName}, {"project_id", projectID}});
    catalog["folders"] = std::move(folders);
    if (!projectID.empty())
        listFolderName(catalog, projectID, folderName);
    return id;
}

} // namespace

std::optional<nlohmann::json> LibraryRules::project(const nlohmann::json& catalog, std::string_view id)
{
    return firstRow(catalog, "projects", "id", id);
}

std::optional<nlohmann::json> LibraryRules::takeRow(const nlohmann::json& catalog, std::string_view path)
{
    return firstRow(catalog, "rows", "path", path);
}

// Makes the project current and adds it first if its id is new. A known project keeps the name it
// has; the name given here, or "Session" when that is blank, serves only a new row.
void LibraryRules::noteProject(nlohmann::json& catalog, std::string_view id, std::string_view name)
{
    const auto projectID = trimmed(id);
    if (projectID.empty())
        throw LibraryError("a project needs an id");
    auto projectName = trimmed(name);
    if (projectName.empty())
        projectName = "Session";
    if (!project(catalog, projectID)) {
        const auto* listed = member(catalog, "projects");
        auto projects = listed && listed->is_array() ? *listed : nlohmann::json::array();
        projects.push_back({{"id", projectID}, {"name", projectName}, {"folders", nlohmann::json::array()}});
        catalog["projects"] = std::move(projects);
    }
    catalog["current_project"] = projectID;
}

// Gives an unowned folder to one project. If the project already has another folder of the same
// name, its takes move there instead and this folder's row stays unowned; migrateFolders removes
// it once nothing uses it.
void LibraryRules::claim(nlohmann::json& catalog, std::string_view folderID, std::string_view name, std::string_view projectID)
{
    for (const auto& folder : folderRows(catalog)) {
        if (folder.id != folderID && folder.name == name && folder.projectID == projectID) {
            repoint(catalog, folderID, projectID, folder.id);
            return;
        }
    }
    auto* folders = catalog.contains("folders") ? &catalog["folders"] : nullptr;
    if (folders && folders->is_array()) {
        for (auto& row : *folders) {
            const auto id = row.is_object() ? string(member(row, "id")) : std::nullopt;
            if (id && *id == folderID) {
                row["project_id"] = projectID;
                break;
            }
        }
    }
    listFolderName(catalog, projectID, std::string(name));
}

// Example: unowned folder f1 "Demos" holds takes of p2 and p1. Sorted, p1 comes first and claims
// f1 itself, so its takes keep their folder id; p2 gets a "Demos" of its own and its takes are
// pointed there.
void LibraryRules::migrateFolders(nlohmann::json& catalog)
{
    std::vector<std::string> known;
    for (const auto& row : array(member(catalog, "projects"))) {
        if (auto id = string(member(row, "id")))
            known.push_back(std::move(*id));
    }
    // Collected before the loop because claim and addFolder change the folder list. Blank names
    // are left out: addFolder throws for them, which would stop the whole migration.
    std::vector<FolderRow> legacy;
    for (auto& folder : folderRows(catalog)) {
        if (folder.projectID.empty() && !isBlank(folder.name))
            legacy.push_back(std::move(folder));
    }
    for (const auto& folder : legacy) {
        std::vector<std::string> claimants;
        // Set when a take in the folder names a project that is not in the list. Then nobody
        // claims the folder: it stays unowned for that take, and every known project gets its own
        // folder instead.
        bool foreign = false;
        for (const auto& projectID : memberProjects(catalog, folder.id)) {
            if (std::find(known.begin(), known.end(), projectID) == known.end())
                foreign = true;
            else if (std::find(claimants.begin(), claimants.end(), projectID) == claimants.end())
                claimants.push_back(projectID);
        }
        if (claimants.empty())
            continue;
        // Sorting makes the choice of the first claimant independent of the order of takes in the
        // catalog.
        std::sort(claimants.begin(), claimants.end());
        auto others = claimants.begin();
        if (!foreign) {
            claim(catalog, folder.id, folder.name, claimants.front());
            ++others;
        }
        for (; others != claimants.end(); ++others) {
            const auto own = addFolder(catalog, folder.name, *others);
            repoint(catalog, folder.id, *others, own);
        }
        // Reached with no takes left when claim moved them all into a folder of the same name. A
        // folder still used by a take of an unlisted project stays.
        if (!folderUsed(catalog, folder.id)) {
            auto kept = nlohmann::json::array();
            for (const auto& row : catalog["folders"]) {
                if (!row.is_object())
                    continue;
                const auto id = string(member(row, "id"));
                if (!id || *id != folder.id)
                    kept.push_back(row);
            }
            catalog["folders"] = std::move(kept);
        }
    }
}

// Adds a folder row for every name a project lists without one. The pairs are gathered first
// because addFolder may rewrite the project rows being read.
void LibraryRules::reconcileProjectFolders(nlohmann::json& catalog)
{
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const auto& row : array(member(catalog, "projects"))) {
        const auto id = text(row, "id");
        for (auto& name : stringList(member(row, "folders")))
            wanted.emplace_back(id, std::move(name));
    }
    for (const auto& [projectID, name] : wanted) {
        // Read again for each pair, so a name listed twice finds the row added the first time.
        const auto rows = folderRows(catalog);
        const bool present = std::any_of(rows.begin(), rows.end(),
            [&](const FolderRow& folder) { return folder.projectID == projectID && folder.name == name; });
        if (!present)
            addFolder(catalog, name, projectID);
    }
}

LibraryView LibraryDesk::noteProject(const LegacyPaths& paths, std::string_view id, std::string_view name,
    FileManager& fileManager)
{
    // The rule holds id and name by reference, which is sound because edit runs it before
    // returning. The empty argument means nothing is to be done after the write.
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::noteProject(catalog, id, name); });
}

} // namespace ostrel
