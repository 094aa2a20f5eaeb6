/*
 * Manages the offers to recover an interrupted recording or edit, held as "recovery" rows in the
 * catalog and as items with project snapshots in the journal. Noting an offer writes to both;
 * finishing, accepting or dismissing one removes the rows and hands edit a callback that clears
 * the journal items of the same paths. reconcileRecovery works the other way and rebuilds rows and
 * projects from the journal. The LibraryRules functions change just the JSON they are given, while
 * the LibraryDesk functions add the files and the lock.
 */
#include "Library/RecoveryOffers.hpp"

#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryFolders.hpp"
#include "Home/LibraryLock.hpp"
#include "Library/LibraryRowsDetail.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

using LibraryRules::text;

// The "recovery" list; a value that is neither a list nor null makes every rule refuse the
// catalog rather than drop the offers it might hold.
static nlohmann::json recoveryItems(const nlohmann::json& catalog)
{
    const auto* value = member(catalog, "recovery");
    if (!value || value->is_null())
        return nlohmann::json::array();
    if (!value->is_array())
        throw LibraryError(LibraryDesk::damagedCatalog);
    // Returns a copy. The rules edit it and assign it back at the end, so a throw on the way
    // leaves the catalog's list as it was.
    return *value;
}

static bool rowHas(const nlohmann::json& row, const char* key, std::string_view value)
{
    // A row that is not an object matches nothing, so the removals below leave it in the list.
    if (!row.is_object())
        return false;
    const auto text = LibraryRules::string(member(row, key));
    return text && *text == value;
}

static void checkNote(std::string_view kind, std::string_view path)
{
    if (kind != "recording" && kind != "edit")
        throw LibraryError("recovery is a recording or an edit");
    if (isBlank(path))
        throw LibraryError("recovery needs a path");
}

std::string LibraryRules::noteRecovery(nlohmann::json& catalog, std::string_view kind, std::string_view path)
{
    checkNote(kind, path);
    auto rows = recoveryItems(catalog);
    // Keeps one row per path: noting a path again moves it to the end of the list with the new
    // kind and a new row id.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const nlohmann::json& row) { return rowHas(row, "path", path); }),
        rows.end());
    const std::string id = freshID(catalog, "recover");
    rows.push_back({{"id", id}, {"kind", kind}, {"path", path}});
    catalog["recovery"] = std::move(rows);
    ensureTake(catalog, path, kind, 0);
    return id;
}

void LibraryRules::finishRecovery(nlohmann::json& catalog, std::string_view path)
{
    // Finishing a path that has no row is no error. The path is compared as given, without the
    // trimming that dropRecovery does.
    auto rows = recoveryItems(catalog);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const nlohmann::json& row) { return rowHas(row, "path", path); }),
        rows.end());
    catalog["recovery"] = std::move(rows);
}

LibraryRecovery LibraryRules::acceptRecovery(nlohmann::json& catalog, std::string_view id)
{
    auto rows = recoveryItems(catalog);
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const nlohmann::json& row) { return rowHas(row, "id", id); });
    if (found == rows.end())
        throw LibraryError(std::string(LibraryRecoveryBanner::nothingToRecover));
    // Copied out before the erase, which invalidates the iterator.
    LibraryRecovery entry{text(*found, "id"), text(*found, "kind"), text(*found, "path")};
    rows.erase(found);
    catalog["recovery"] = std::move(rows);
    ensureTake(catalog, entry.path, entry.kind, 0);
    return entry;
}

std::vector<std::string> LibraryRules::dropRecovery(nlohmann::json& catalog, std::string_view id, std::string_view path)
{
    auto rows = recoveryItems(catalog);
    const std::string wanted = trimmed(path);
    std::vector<std::string> cleared;
    nlohmann::json kept = nlohmann::json::array();
    for (auto& row : rows) {
        // Either key is enough. With id "r1" and path "/a", the row r1 for "/b" and a row for "/a"
        // both go, and both paths are returned. Empty keys are skipped, so they cannot match rows
        // with empty fields.
        const bool matches = (!id.empty() && rowHas(row, "id", id)) || (!wanted.empty() && rowHas(row, "path", wanted));
        if (!matches) {
            kept.push_back(std::move(row));
            continue;
        }
        if (auto rowPath = text(row, "path"); !rowPath.empty())
            cleared.push_back(std::move(rowPath));
    }
    // An id alone must lead to a path. A given path succeeds even without a row, because the
    // journal may still hold an item for it; it is added to the result below so that the caller
    // clears that item.
    if (cleared.empty() && wanted.empty())
        throw LibraryError(std::string(LibraryRecoveryBanner::nothingToRecover));
    catalog["recovery"] = std::move(kept);
    if (!wanted.empty() && std::find(cleared.begin(), cleared.end(), wanted) == cleared.end())
        cleared.push_back(wanted);
    return cleared;
}

static std::filesystem::path journalFolder(const LegacyPaths& paths, const FileManager& fileManager)
{
    return LibraryDesk::catalogURL(paths, fileManager).parent_path();
}

LibraryView LibraryDesk::noteRecovery(const LegacyPaths& paths, std::string_view kind, std::string_view path,
    FileManager& fileManager)
{
    // Checked before edit as well as in the rule, because the journal is written first inside the
    // edit and a refused note must not reach it.
    checkNote(kind, path);
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) {
        // The journal gets the item before the catalog gets the row. If the catalog write then
        // fails, the item is still there unoffered, and reconcileRecovery can make the row from
        // it.
        const auto folder = journalFolder(paths, fileManager);
        auto items = CrashRecovery::read(folder, fileManager);
        std::erase_if(items, [&](const CrashRecovery::Item& item) { return item.path == path; });
        // Starts without snapshot, offer mark or ack; refreshOpen later gives it the current
        // project.
        items.push_back({std::string(kind), std::string(path), std::nullopt, false, std::nullopt});
        CrashRecovery::write(folder, items, fileManager);
        (void)LibraryRules::noteRecovery(catalog, kind, path);
    }, LibraryScope::offers);
}

LibraryView LibraryDesk::finishRecovery(const LegacyPaths& paths, std::string_view path, FileManager& fileManager)
{
    return edit(
        paths, fileManager, [&] { clearOpen(paths, path, fileManager); },
        [&](nlohmann::json& catalog) { LibraryRules::finishRecovery(catalog, path); }, LibraryScope::offers);
}

static void clearAll(const LegacyPaths& paths, const std::vector<std::string>& cleared, FileManager& fileManager)
{
    // Each path is a separate read and write of the journal, and as clearOpen drops its errors,
    // one failure does not stop the rest.
    for (const auto& path : cleared)
        if (!path.empty())
            LibraryDesk::clearOpen(paths, path, fileManager);
}

LibraryRecovery LibraryDesk::acceptRecovery(const LegacyPaths& paths, std::string_view id, std::string_view path,
    FileManager& fileManager)
{
    LibraryRecovery result;
    // Filled by the catalog change and read by the clean-up callback through the same reference,
    // so the callback has paths to clear only once the change has run.
    std::vector<std::string> cleared;
    (void)edit(
        paths, fileManager, [&] { clearAll(paths, cleared, fileManager); },
        [&](nlohmann::json& catalog) {
            const std::string wanted = trimmed(path);
            try {
                result = LibraryRules::acceptRecovery(catalog, id);
                cleared = {result.path};
            } catch (const LibraryError& error) {
                // Only an unknown id with a path to fall back on is handled here; a damaged
                // catalog or another failure goes on to the caller. The rule throws before it
                // changes anything, so the fallback starts from the same catalog.
                if (error.message() != LibraryRecoveryBanner::nothingToRecover || wanted.empty())
                    throw;
                cleared = LibraryRules::dropRecovery(catalog, "", wanted);
                // dropRecovery returns paths without their kinds, so the fallback reports the
                // fixed kind "edit" with the id the caller passed.
                result = {std::string(id), "edit", wanted};
            }
        },
        LibraryScope::offers);
    return result;
}

LibraryView LibraryDesk::dismissRecovery(const LegacyPaths& paths, std::string_view id, std::string_view path,
    FileManager& fileManager)
{
    std::vector<std::string> cleared;
    return edit(
        paths, fileManager, [&] { clearAll(paths, cleared, fileManager); },
        [&](nlohmann::json& catalog) { cleared = LibraryRules::dropRecovery(catalog, id, path); }, LibraryScope::offers);
}

LibraryView LibraryDesk::reconcileRecovery(const LegacyPaths& paths, FileManager& fileManager, LibraryScope scope,
    const std::stop_token& stop)
{
    const auto url = catalogURL(paths, fileManager);
    const auto folder = url.parent_path();
    // A first look without the lock, so that an empty journal costs no locking. The list is read
    // again under the lock because it may have changed in between.
    if (CrashRecovery::read(folder, fileManager).empty())
        return load(paths, fileManager, scope, stop);
    const LibraryLock lock(folder, fileManager);
    const auto items = CrashRecovery::read(folder, fileManager);
    if (items.empty())
        return load(paths, fileManager, scope, stop);
    // Must be asked before refreshOpen, which rewrites the journal and so changes the date being
    // compared.
    const bool journalNewer = CrashRecovery::journalIsNewer(folder, url, fileManager);
    auto toEdit = catalogToEdit(url, fileManager);
    if (!toEdit)
        return load(paths, fileManager, scope, stop);
    nlohmann::json catalog = std::move(*toEdit);
    bringUpToDate(catalog);
    // When the journal adds nothing, the file is not written, and the upgrade done in memory by
    // bringUpToDate is dropped with it.
    if (!applyOpen(catalog, items, journalNewer))
        return load(paths, fileManager, scope, stop);
    try {
        refreshOpen(paths, catalog, fileManager);
    } catch (const std::exception&) {
        // The journal keeps its previous snapshots; the next transaction refreshes them.
    }
    // Comes between the two journal steps on purpose. Marking items offered before their rows are
    // on disk would let a failed write pass for a dismissal, and the offers would be retired.
    writeCatalog(catalog, url, fileManager);
    try {
        acknowledgeOpen(paths, catalog, fileManager);
    } catch (const std::exception&) {
        // Unacknowledged items are offered again, never lost.
    }
    return presented(paths, catalog, fileManager, scope, stop);
}

static bool projectInTrash(const nlohmann::json& catalog, std::string_view id)
{
    for (const nlohmann::json& entry : LibraryRules::objects(member(catalog, "trash"))) {
        if (text(entry, "kind") != "project")
            continue;
        const auto* project = member(entry, "project");
        if (project && project->is_object() && text(*project, "id") == id)
            return true;
    }
    return false;
}

// Puts the snapshot back where the journal wins; returns whether the catalog changed.
static bool restoreSnapshot(nlohmann::json& catalog, const nlohmann::json& snapshot)
{
    const std::string id = text(snapshot, "id");
    // A project in the trash was removed deliberately, so its snapshot must not bring it back; a
    // snapshot without an id cannot be matched to a row.
    if (id.empty() || projectInTrash(catalog, id))
        return false;
    // An existing row is replaced whole, not merged, so values that only the catalog row had are
    // lost. An equal row reports no change, which avoids a needless catalog write.
    if (auto* project = detail::firstRow(catalog, "projects", "id", id)) {
        if (LibraryDesk::sameJSON(*project, snapshot))
            return false;
        *project = snapshot;
        return true;
    }
    detail::listAt(catalog, "projects").push_back(snapshot);
    LibraryDesk::coverSequence(catalog, snapshot);
    // A restored project becomes current only if none is set, so the user's present choice stays.
    if (text(catalog, "current_project").empty())
        catalog["current_project"] = id;
    return true;
}

bool LibraryDesk::applyOpen(nlohmann::json& catalog, const std::vector<CrashRecovery::Item>& items, bool journalNewer)
{
    bool changed = false;
    for (const auto& item : items) {
        const bool rowFound = detail::firstRow(catalog, "recovery", "path", item.path) != nullptr;
        const bool ackDiffers = item.ack && *item.ack != CrashRecovery::token(item.project);
        // The journal wins if it is newer, if the item was never offered, or if its snapshot
        // changed since the stamp. In an older journal, an offered item with a matching ack
        // changes nothing: its missing row is a dismissal.
        const bool restore = journalNewer || !item.offered || ackDiffers;
        if (!rowFound && restore) {
            try {
                (void)LibraryRules::noteRecovery(catalog, item.kind, item.path);
                changed = true;
            } catch (const LibraryError&) {
                // A journal item the rules refuse (a path of blanks) is simply not offered.
            }
        }
        // Runs even when the row already exists, since the project may still need its snapshot.
        // The call stands before || so that an earlier change does not skip it.
        if (item.project && restore)
            changed = restoreSnapshot(catalog, *item.project) || changed;
    }
    return changed;
}

std::string LibraryRecoveryBanner::line(std::string_view kind, std::string_view path)
{
    return std::string(kind) + " · " + std::string(path);
}

std::vector<LibraryRecovery> LibraryRecoveryBanner::bannerOffers(const std::vector<LibraryRecovery>& offers)
{
    std::vector<LibraryRecovery> kept;
    // An offer needs both an id and a path to be shown; one with a blank in either place is left
    // out.
    for (const auto& offer : offers)
        if (!isBlank(offer.id) && !isBlank(offer.path))
            kept.push_back(offer);
    return kept;
}

std::vector<LibraryRecovery> LibraryRecoveryBanner::visible(const std::vector<LibraryRecovery>& offers,
    const std::optional<std::string>& reviewing)
{
    auto kept = bannerOffers(offers);
    // None, an empty text and blanks all mean that nothing is under review, so every banner offer
    // stays. Otherwise the offers with exactly the trimmed path are hidden.
    const std::string under = reviewing ? trimmed(*reviewing) : std::string();
    if (!under.empty())
        std::erase_if(kept, [&](const LibraryRecovery& offer) { return offer.path == under; });
    return kept;
}

std::string LibraryRecoveryBanner::bannerNote(std::string_view note)
{
    // Having nothing to recover is not worth a message, so that one note becomes empty and others
    // pass unchanged.
    return note == nothingToRecover ? std::string() : std::string(note);
}

} // namespace ostrel
