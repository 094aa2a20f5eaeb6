/*
 * Keeps the crash-recovery journal, which lies in the catalog's folder, in step with the catalog.
 * Items and recovery rows are matched by path: an item with a row is still on offer, and one
 * without a row is retired once it was offered and its snapshot still fits its stamp. Most steps
 * read the list, change it in memory and write it back whole. clearOpen and followRecovery swallow
 * their errors, so a journal failure does not undo the work of their callers.
 */
#include "Library/RecoveryJournal.hpp"

#include "Library/LibraryDesk.hpp"
#include "Home/LibraryLock.hpp"
#include "Library/LibraryRules.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace ostrel {

static std::filesystem::path journalFolder(const LegacyPaths& paths, const FileManager& fileManager)
{
    return LibraryDesk::catalogURL(paths, fileManager).parent_path();
}

// The paths of the catalog's recovery rows; rows whose path is not a text or number are ignored.
static std::set<std::string> offeredPaths(const nlohmann::json& catalog)
{
    std::set<std::string> paths;
    for (const nlohmann::json& row : LibraryRules::objects(member(catalog, "recovery")))
        if (auto path = LibraryRules::string(member(row, "path")))
            paths.insert(std::move(*path));
    return paths;
}

bool LibraryDesk::retireDismissed(std::vector<CrashRecovery::Item>& items, const nlohmann::json& catalog)
{
    const auto open = offeredPaths(catalog);
    const auto before = items.size();
    // A missing row means a settled offer only if the item was offered before; a fresh item has no
    // row simply because none was made yet. An ack that differs from the token means the snapshot
    // changed after the stamp, so that item stays.
    std::erase_if(items, [&](const CrashRecovery::Item& item) {
        return !open.contains(item.path) && item.offered && (!item.ack || *item.ack == CrashRecovery::token(item.project));
    });
    return items.size() != before;
}

void LibraryDesk::refreshOpen(const LegacyPaths& paths, const nlohmann::json& catalog, FileManager& fileManager)
{
    const auto folder = journalFolder(paths, fileManager);
    auto items = CrashRecovery::read(folder, fileManager);
    if (items.empty())
        return;
    // Must run before the snapshots are replaced below. A fresh snapshot of an edited project can
    // have another token than the ack, and the settled item would then be kept.
    retireDismissed(items, catalog);
    const auto projects = LibraryRules::array(member(catalog, "projects"));
    const std::string current = LibraryRules::text(catalog, "current_project");
    for (auto& item : items) {
        const std::string own = item.project ? LibraryRules::text(*item.project, "id") : std::string();
        const std::string& wanted = own.empty() ? current : own;
        const auto found = std::find_if(projects.begin(), projects.end(), [&](const nlohmann::json& project) {
            const auto id = LibraryRules::string(member(project, "id"));
            return id && *id == wanted;
        });
        // A project found in the catalog renews the snapshot. If the item names a project that is
        // no longer listed, the snapshot is dropped so that applyOpen cannot put the removed
        // project back. An item with no project of its own stays as it is when the current one is
        // not found.
        if (found != projects.end())
            item.project = *found;
        else if (!own.empty())
            item.project.reset();
    }
    // Written even when the list is now empty, or the retired items would return with the next
    // read.
    CrashRecovery::write(folder, items, fileManager);
}

void LibraryDesk::acknowledgeOpen(const LegacyPaths& paths, const nlohmann::json& catalog, FileManager& fileManager)
{
    const auto folder = journalFolder(paths, fileManager);
    auto items = CrashRecovery::read(folder, fileManager);
    if (items.empty())
        return;
    const auto open = offeredPaths(catalog);
    bool changed = false;
    for (auto& item : items) {
        if (!open.contains(item.path))
            continue;
        const std::string token = CrashRecovery::token(item.project);
        // An item already stamped for this snapshot does not count as a change, which spares the
        // journal a rewrite and a new modification date.
        if (item.offered && item.ack && *item.ack == token)
            continue;
        item.offered = true;
        item.ack = token;
        changed = true;
    }
    // The call stands on the left so that it runs even when changed is already true; the other way
    // round, || would skip the retiring.
    changed = retireDismissed(items, catalog) || changed;
    if (changed)
        CrashRecovery::write(folder, items, fileManager);
}

void LibraryDesk::clearOpen(const LegacyPaths& paths, std::string_view path, FileManager& fileManager)
{
    try {
        const auto folder = journalFolder(paths, fileManager);
        auto items = CrashRecovery::read(folder, fileManager);
        if (std::erase_if(items, [&](const CrashRecovery::Item& item) { return item.path == path; }) > 0)
            CrashRecovery::write(folder, items, fileManager);
    } catch (const std::exception&) {
        // The next transaction retires or re-offers the item; nothing is lost by dropping this.
    }
}

void LibraryDesk::followRecovery(const LegacyPaths& paths, const std::vector<TakeLayout::Move>& moves,
    FileManager& fileManager)
{
    std::vector<TakeLayout::MovePair> pairs;
    for (const auto& move : moves)
        if (move.status == "moved" && !move.from.empty() && !move.to.empty())
            pairs.emplace_back(move.from, move.to);
    // Leaves before the lock is taken when no file really moved.
    if (pairs.empty())
        return;
    try {
        const auto folder = journalFolder(paths, fileManager);
        const LibraryLock lock(folder, fileManager);
        auto items = CrashRecovery::read(folder, fileManager);
        bool changed = false;
        for (auto& item : items) {
            auto mapped = TakeLayout::map(item.path, pairs);
            if (mapped != item.path) {
                item.path = std::move(mapped);
                changed = true;
            }
        }
        if (!changed)
            return;
        const auto file = folder / CrashRecovery::fileName;
        // Taken before the write, which sets a new date. applyOpen lets a newer journal override
        // project rows, so a mere path change must not make old snapshots win over the catalog.
        const auto date = fileManager.modificationTime(file);
        CrashRecovery::write(folder, items, fileManager);
        if (date)
            fileManager.setModificationTime(file, *date);
    } catch (const std::exception&) {
        // Following is best effort: a journal that keeps an old path only offers that path again.
    }
}

} // namespace ostrel
