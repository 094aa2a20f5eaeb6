/*
 * Changes brand kits inside the catalog document and wraps each change in one catalog edit. The
 * LibraryRules functions check their input first and then alter the JSON they are given; the
 * LibraryDesk functions run them inside the lambda passed to edit(). What a desk function returns
 * besides the view leaves that lambda through a captured local.
 */
#include "Library/BrandKitStore.hpp"

#include "Home/LibraryError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/LibraryView.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <set>

namespace ostrel {

void LibraryRules::saveBrand(nlohmann::json& catalog, const BrandKit& kit)
{
    if (isBlank(kit.name))
        throw LibraryError("a brand kit needs a name");
    if (isBlank(kit.id))
        throw LibraryError("a brand kit needs an id");
    auto kits = array(member(catalog, "kits"));
    auto row = brandJSON(kit);
    // The first row with the id is the one replaced; a row without a readable id never matches and
    // stays in the list.
    const auto found = std::find_if(kits.begin(), kits.end(), [&](const nlohmann::json& each) {
        const auto id = string(member(each, "id"));
        return id && *id == kit.id;
    });
    // A kit saved again keeps its place in the list, a new one goes last.
    if (found != kits.end())
        *found = std::move(row);
    else
        kits.push_back(std::move(row));
    catalog["kits"] = std::move(kits);
}

std::string LibraryRules::pickBrand(nlohmann::json& catalog, std::string_view projectID, std::string_view kitID)
{
    const auto* kit = detail::firstRow(catalog, "kits", "id", kitID);
    if (!kit)
        throw LibraryError("that brand kit is not saved");
    const auto* found = detail::projectRow(catalog, projectID);
    if (!found)
        throw LibraryError(LibraryDesk::missingProject);
    // Both pointers lead into the catalog, so the name and the project are copied out before
    // replaceProject() changes it. The copy carries the project's other keys along.
    const std::string name = text(*kit, "name");
    nlohmann::json project = *found;
    project["brand_kit_id"] = text(*kit, "id");
    replaceProject(catalog, project);
    return name + " brand kit";
}

LibraryView LibraryDesk::saveBrand(const LegacyPaths& paths, const BrandKit& kit, FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::saveBrand(catalog, kit); },
        LibraryScope::offers);
}

BrandKit LibraryDesk::saveCopiedBrand(const LegacyPaths& paths, const BrandKit& kit, FileManager& fileManager)
{
    BrandKit copy;
    (void)edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
        // The ids are gathered from the catalog being edited, not from an earlier view, so a kit
        // saved in the meantime counts as used.
        std::set<std::string> used;
        for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "kits")))
            if (auto id = LibraryRules::string(member(row, "id")))
                used.insert(std::move(*id));
        copy = BrandKit::copiedKit(kit, used);
        // The new id is in no row, so this appends and never replaces a kit.
        LibraryRules::saveBrand(catalog, copy);
    }, LibraryScope::offers);
    return copy;
}

std::string LibraryDesk::pickBrand(const LegacyPaths& paths, std::string_view projectID, std::string_view kitID,
    FileManager& fileManager)
{
    // Set while edit() runs the lambda; if the edit throws, no note is returned.
    std::string note;
    (void)edit(paths, fileManager, {},
        [&](nlohmann::json& catalog) { note = LibraryRules::pickBrand(catalog, projectID, kitID); }, LibraryScope::offers);
    return note;
}

} // namespace ostrel
