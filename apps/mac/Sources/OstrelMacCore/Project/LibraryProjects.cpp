#include "Project/LibraryProjects.hpp"

#include "Project/LibraryError.hpp"
#include "Project/LibraryRules.hpp"
#include "Project/LibraryTransaction.hpp"
#include "Project/LibraryView.hpp"

#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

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
        const auto* listed = member(catalog, "projects");
        auto projects = listed && listed->is_array() ? *listed : nlohmann::json::array();
        projects.push_back({{"id", projectID}, {"name", projectName}, {"folders", nlohmann::json::array()}});
        catalog["projects"] = std::move(projects);
    }
    catalog["current_project"] = projectID;
}

LibraryView LibraryDesk::noteProject(const LegacyPaths& paths, std::string_view id, std::string_view name,
    FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::noteProject(catalog, id, name); });
}

} // namespace ostrel
