/*
 * Moves takes and projects into the catalog's trash, brings entries back and empties it, without
 * touching a movie file. The rules change the document, and the desk operations run each of them
 * through edit(). A trashed take keeps its row, flagged "trashed", beside an entry in "trash",
 * while a project moves whole into its entry. restore() takes an entry out again; emptyTrash()
 * removes the take rows and notes their paths under "discarded", which trashTake() refuses from
 * then on. The closing functions supply the page's texts and checks.
 */
#include "Library/LibraryTrash.hpp"

#include "Home/LibraryError.hpp"
#include "Library/LibraryFolders.hpp"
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

// Looks for the exact path in the list that emptyTrash fills.
static bool isDiscarded(const nlohmann::json& catalog, std::string_view path)
{
    const auto discarded = LibraryRules::stringList(member(catalog, "discarded"));
    return std::find(discarded.begin(), discarded.end(), path) != discarded.end();
}

std::string LibraryRules::trashTake(nlohmann::json& catalog, std::string_view path)
{
    const std::string take = trimmed(path);
    if (take.empty())
        throw LibraryError("a recording needs a path");
    if (isDiscarded(catalog, take))
        throw LibraryError("that take is not in the library");
    // Trashing a take again returns the id of the entry it already has, so a repeat adds no second
    // one. An entry without a usable id ends the search, and a new entry is made below.
    for (const nlohmann::json& entry : objects(member(catalog, "trash"))) {
        if (text(entry, "kind") == "take" && text(entry, "path") == take) {
            if (auto id = string(member(entry, "id")))
                return *id;
            break;
        }
    }
    // The flag is kept on the take's row, so a take known only on disk needs a row first.
    ensureTake(catalog, take, "", 0);
    const auto* found = detail::takeRow(catalog, take);
    if (!found)
        throw LibraryError("that take is not in the library");
    nlohmann::json row = *found;
    row["trashed"] = true;
    replaceRow(catalog, row);
    // The catalog's row now says trashed, while the copy kept in the entry holds the row as it was
    // not trashed.
    row["trashed"] = false;
    const std::string id = freshID(catalog, "trash");
    detail::listAt(catalog, "trash").push_back({{"id", id}, {"kind", "take"}, {"path", take}, {"row", row}});
    return id;
}

std::string LibraryRules::trashProject(nlohmann::json& catalog, std::string_view id)
{
    const std::string projectID = trimmed(id);
    if (projectID.empty())
        throw LibraryError("a project needs an id");
    auto& projects = detail::listAt(catalog, "projects");
    const auto found = std::find_if(projects.begin(), projects.end(), [&](const nlohmann::json& row) {
        if (!row.is_object())
            return false;
        const auto rowID = string(member(row, "id"));
        return rowID && *rowID == projectID;
    });
    if (found == projects.end())
        throw LibraryError("that project is not in the list");
    // Moved out before the erase, which destroys the element and invalidates the iterator.
    nlohmann::json project = std::move(*found);
    projects.erase(found);
    // Cleared so that the current project does not name one that has left the list.
    if (const auto current = string(member(catalog, "current_project")); current && *current == projectID)
        catalog["current_project"] = "";
    const std::string trashID = freshID(catalog, "trash");
    detail::listAt(catalog, "trash").push_back(
        {{"id", trashID}, {"kind", "project"}, {"path", ""}, {"project", std::move(project)}});
    return trashID;
}

// Reads what an entry would bring back and changes nothing; it throws when the entry lacks what
// its kind needs or the kind is unknown.
static LibraryRules::Restored restoredFrom(const nlohmann::json& entry)
{
    const std::string kind = text(entry, "kind");
    if (kind == "take")
        return {kind, text(entry, "path"), "", std::nullopt};
    if (kind == "project") {
        const auto* project = member(entry, "project");
        if (!project || !project->is_object())
            throw LibraryError("that project is not in Trash");
        return {kind, "", text(*project, "id"), std::nullopt};
    }
    if (kind == "clip") {
        const auto* clip = member(entry, "clip");
        // An id is found only when clip is an object, so testing id below also guards the
        // dereference of clip.
        const auto id = clip && clip->is_object() ? LibraryRules::string(member(*clip, "id")) : std::nullopt;
        const auto start = id ? LibraryRules::uint(member(*clip, "start_ms")) : std::nullopt;
        const auto end = id ? LibraryRules::uint(member(*clip, "end_ms")) : std::nullopt;
        if (!id || !start || !end)
            throw LibraryError("that clip is not in Trash");
        return {kind, text(entry, "path"), "", LibraryClip{*id, *start, *end}};
    }
    throw LibraryError("unknown trash item: " + kind);
}

LibraryRules::Restored LibraryRules::restore(nlohmann::json& catalog, std::string_view id)
{
    auto& trash = detail::listAt(catalog, "trash");
    const auto found = std::find_if(trash.begin(), trash.end(), [&](const nlohmann::json& entry) {
        if (!entry.is_object())
            return false;
        const auto entryID = string(member(entry, "id"));
        return entryID && *entryID == id;
    });
    if (found == trash.end())
        throw LibraryError("that item is not in Trash");
    // Runs before the entry is moved from and erased: it still needs the contents, and if it
    // throws the trash list keeps the entry.
    Restored restored = restoredFrom(*found);
    nlohmann::json entry = std::move(*found);
    trash.erase(found);
    if (restored.kind == "take") {
        // Works on the catalog's own row, not the copy in the entry, so changes made to that row
        // since are kept. When the row is gone, the entry still leaves the trash and no error is
        // raised.
        if (const auto* row = detail::takeRow(catalog, restored.path)) {
            nlohmann::json back = *row;
            back["trashed"] = false;
            replaceRow(catalog, back);
        }
    } else if (restored.kind == "project") {
        // restoredFrom has already checked that the project is an object. It returns at the end of
        // the list, not at its former place, and is not made current again.
        detail::listAt(catalog, "projects").push_back(entry["project"]);
    }
    // A clip matches neither branch above: its entry leaves the trash, and its id and times reach
    // the caller only through this result.
    return restored;
}

void LibraryRules::emptyTrash(nlohmann::json& catalog, bool confirm)
{
    // Refused before the document is changed in any way.
    if (!confirm)
        throw LibraryError("Empty Trash needs confirmation");
    auto discarded = stringList(member(catalog, "discarded"));
    auto& rows = detail::listAt(catalog, "rows");
    for (const auto& entry : array(member(catalog, "trash"))) {
        const std::string path = text(entry, "path");
        // Projects and clips leave no mark under "discarded"; they go when the list is replaced
        // below.
        if (text(entry, "kind") != "take" || path.empty())
            continue;
        // Removes every row with this path, should the catalog hold more than one.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                       [&](const nlohmann::json& row) { return row.is_object() && text(row, "path") == path; }),
            rows.end());
        // Keeps the list free of repeats: with [a] discarded and takes a and b in the trash, the
        // result is [a, b].
        if (std::find(discarded.begin(), discarded.end(), path) == discarded.end())
            discarded.push_back(path);
    }
    catalog["discarded"] = discarded;
    catalog["trash"] = nlohmann::json::array();
}

LibraryView LibraryDesk::trashTake(const LegacyPaths& paths, std::string_view path, FileManager& fileManager,
    LibraryScope scope)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { (void)LibraryRules::trashTake(catalog, path); },
        scope);
}

LibraryView LibraryDesk::trashProject(const LegacyPaths& paths, std::string_view id, FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { (void)LibraryRules::trashProject(catalog, id); });
}

LibraryRestore LibraryDesk::restore(const LegacyPaths& paths, std::string_view id, FileManager& fileManager)
{
    // edit() returns only the view, so the rule hands its result out through this captured
    // variable, filled before edit() returns.
    LibraryRules::Restored restored;
    auto view = edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { restored = LibraryRules::restore(catalog, id); });
    return {std::move(view), restored.kind, restored.path, restored.projectID, restored.clip};
}

LibraryView LibraryDesk::emptyTrash(const LegacyPaths& paths, bool confirm, FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::emptyTrash(catalog, confirm); });
}

std::string LibraryTrashRestore::label(std::string_view kind)
{
    // The kind "take" gives "Restore take", and a blank one just "Restore".
    const std::string name = trimmed(kind);
    return name.empty() ? "Restore" : "Restore " + name;
}

std::string LibraryTrashRestore::notice(std::string_view kind)
{
    const std::string name = trimmed(kind);
    if (name.empty())
        return "Restored the item. The movie stays on disk.";
    return "Restored the " + name + ". The movie stays on disk.";
}

bool LibraryTrashRestore::canRestore(std::string_view id)
{
    return !isBlank(id);
}

std::string LibraryTrashSelected::notice()
{
    return "Trashed the picked takes. The movies stay on disk.";
}

bool LibraryTrashSelected::canTrash(const std::vector<std::string>& picked)
{
    return !picked.empty();
}

bool LibraryTrashSelected::drops(std::string_view path, const std::vector<std::string>& batch)
{
    // An empty path is never dropped, even when the batch holds an empty text.
    return !path.empty() && std::find(batch.begin(), batch.end(), path) != batch.end();
}

std::string LibraryMoveToTrash::notice()
{
    return "Moved the take to Trash. The movie stays on disk.";
}

bool LibraryMoveToTrash::canTrash(std::string_view path)
{
    return !isBlank(path);
}

// Compares trimmed paths but returns the kept ones as they were: {" a ", "b "} without "a" gives
// {"b "}.
std::vector<std::string> LibraryMoveToTrash::keeping(const std::vector<std::string>& picked, std::string_view dropped)
{
    const std::string gone = trimmed(dropped);
    std::vector<std::string> kept;
    for (const auto& path : picked)
        if (trimmed(path) != gone)
            kept.push_back(path);
    return kept;
}

} // namespace ostrel
