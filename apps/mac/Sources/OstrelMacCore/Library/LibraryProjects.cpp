/*
 * Looks up and changes project rows in the catalog document, and brings its folders into line with
 * them. Migration sorts the takes of each folder without a project by their project, then claims
 * the folder or makes copies of it and repoints the takes. Reconciling works the other way, from
 * the names in the project rows to missing folder rows. Everything acts on the one catalog passed
 * in, so later steps see what earlier ones changed.
 */
#include "Library/LibraryProjects.hpp"

#include "Home/LibraryError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"

#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

// Returns a copy of the row, so a change to it reaches the catalog only when it is written back,
// as listFolderName does through replaceProject.
static std::optional<nlohmann::json> firstRow(const nlohmann::json& catalog, const char* list, const char* key,
    std::string_view value)
{
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, list))) {
        const auto text = LibraryRules::string(member(row, key));
        if (text && *text == value)
            return row;
    }
    return std::nullopt;
}

// Claiming a folder lists its name in the project row.
static void listFolderName(nlohmann::json& catalog, std::string_view projectID, const std::string& name)
{
    auto project = LibraryRules::project(catalog, projectID);
    if (!project)
        throw LibraryError(LibraryDesk::missingProject);
    auto names = LibraryRules::stringList(member(*project, "folders"));
    if (std::find(names.begin(), names.end(), name) == names.end())
        names.push_back(name);
    (*project)["folders"] = names;
    LibraryRules::replaceProject(catalog, *project);
}

std::optional<nlohmann::json> LibraryRules::project(const nlohmann::json& catalog, std::string_view id)
{
    return firstRow(catalog, "projects", "id", id);
}

std::optional<nlohmann::json> LibraryRules::takeRow(const nlohmann::json& catalog, std::string_view path)
{
    return firstRow(catalog, "rows", "path", path);
}

void LibraryRules::noteProject(nlohmann::json& catalog, std::string_view id, std::string_view name)
{
    const auto projectID = trimmed(id);
    if (projectID.empty())
        throw LibraryError("a project needs an id");
    auto projectName = trimmed(name);
    if (projectName.empty())
        projectName = "Session";
    if (!project(catalog, projectID)) {
        // The list is copied, extended and put back, which also replaces a missing or non-array
        // "projects" with a proper list.
        const auto* listed = member(catalog, "projects");
        auto projects = listed && listed->is_array() ? *listed : nlohmann::json::array();
        projects.push_back({{"id", projectID}, {"name", projectName}, {"folders", nlohmann::json::array()}});
        catalog["projects"] = std::move(projects);
    }
    catalog["current_project"] = projectID;
}

// When the project already has another folder of exactly this name, only the takes move and this
// folder's row is left as it was; migrateFolders drops the row afterwards if no take is filed in
// it.
void LibraryRules::claim(nlohmann::json& catalog, std::string_view folderID, std::string_view name, std::string_view projectID)
{
    for (const auto& folder : folders(catalog)) {
        if (folder.id != folderID && folder.name == name && folder.projectID == projectID) {
            repoint(catalog, folderID, projectID, folder.id);
            return;
        }
    }
    // Indexing a missing key would add a null "folders" to the catalog, hence the test first.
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

// Take a legacy folder F with takes of B, A and A. The claimants sort to A, B: A claims F, while B
// gets its own folder of that name and its takes move there. If F also holds a take of an unlisted
// project X, A and B both get folders of their own and F stays for X.
void LibraryRules::migrateFolders(nlohmann::json& catalog)
{
    std::vector<std::string> known;
    for (const nlohmann::json& row : objects(member(catalog, "projects"))) {
        if (auto id = string(member(row, "id")))
            known.push_back(std::move(*id));
    }
    std::vector<LibraryFolder> legacy;
    for (auto& folder : folders(catalog)) {
        if (folder.projectID.empty() && !isBlank(folder.name))
            legacy.push_back(std::move(folder));
    }
    // Only a take of a known project can claim a legacy folder: without both there is nothing to
    // migrate, and the pass over every take is spared.
    if (known.empty() || legacy.empty())
        return;
    // One pass finds every legacy folder's takes, which stay as found until a folder is claimed
    // and its takes move; from then on each folder reads its takes afresh. Most catalogs migrated
    // long ago, and every transaction passes here.
    std::set<std::string, std::less<>> legacyIDs;
    for (const auto& folder : legacy)
        legacyIDs.insert(folder.id);
    const auto members = memberProjects(catalog, legacyIDs);
    bool moved = false;
    for (const auto& folder : legacy) {
        std::vector<std::string> claimants;
        bool foreign = false;
        const auto found = members.find(folder.id);
        const auto projects = moved ? memberProjects(catalog, folder.id)
            : found == members.end()  ? std::vector<std::string>()
                                      : found->second;
        for (const auto& projectID : projects) {
            // A take without a project comes back as an empty id, which is foreign too unless a
            // project row has that very id.
            if (std::find(known.begin(), known.end(), projectID) == known.end())
                foreign = true;
            else if (std::find(claimants.begin(), claimants.end(), projectID) == claimants.end())
                claimants.push_back(projectID);
        }
        // Without a take of a known project the folder keeps its row, and a later run can still
        // hand it over.
        if (claimants.empty())
            continue;
        moved = true;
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
        // The folder has no takes left when the first claimant already had one of the same name
        // and every other project's takes moved out. Its row goes then, along with entries that
        // are not objects; rows without a readable id stay.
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

void LibraryRules::reconcileProjectFolders(nlohmann::json& catalog)
{
    // The wanted names are copied out first because addFolder changes the catalog they are read
    // from.
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const nlohmann::json& row : objects(member(catalog, "projects"))) {
        const auto id = text(row, "id");
        for (auto& name : stringList(member(row, "folders")))
            wanted.emplace_back(id, std::move(name));
    }
    for (const auto& [projectID, name] : wanted) {
        // Read anew each round, so a name listed twice finds the row added the first time and gets
        // no second one.
        const auto rows = folders(catalog);
        const bool present = std::any_of(rows.begin(), rows.end(),
            [&](const LibraryFolder& folder) { return folder.projectID == projectID && folder.name == name; });
        if (!present)
            addFolder(catalog, name, projectID);
    }
}

LibraryView LibraryDesk::noteProject(const LegacyPaths& paths, std::string_view id, std::string_view name,
    FileManager& fileManager)
{
    // The rule needs its namespace here: a plain noteProject would find the LibraryDesk function
    // instead.
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::noteProject(catalog, id, name); });
}

} // namespace ostrel
