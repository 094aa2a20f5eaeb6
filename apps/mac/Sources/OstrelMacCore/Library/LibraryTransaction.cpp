#include "Library/LibraryTransaction.hpp"

#include "Library/CrashRecovery.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Home/LibraryLock.hpp"
#include "Library/LibraryProjects.hpp"
#include "Library/LibraryShortcut.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/RecoveryOffers.hpp"

#include "Support/FileManager.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

void LibraryDesk::bringUpToDate(nlohmann::json& catalog)
{
    LibraryRules::migrateFolders(catalog);
    LibraryRules::reconcileProjectFolders(catalog);
    LibraryRules::reconcileGoLive(catalog);
}

LibraryView LibraryDesk::presented(const LegacyPaths& paths, const nlohmann::json& catalog, const FileManager& fileManager)
{
    const auto storage = storageFolder(paths, fileManager);
    return present(view(catalog, storage, ""), catalog, storage, fileManager);
}

LibraryView LibraryDesk::edit(const LegacyPaths& paths, FileManager& fileManager, const CatalogRule& afterWrite,
    const CatalogRule& rule)
{
    const auto url = catalogURL(paths, fileManager);
    const LibraryLock lock(url.parent_path(), fileManager);
    auto toEdit = catalogToEdit(url, fileManager);
    if (!toEdit)
        throw LibraryError(damagedCatalog);
    nlohmann::json catalog = std::move(*toEdit);
    bringUpToDate(catalog);
    const auto items = CrashRecovery::read(url.parent_path(), fileManager);
    if (!items.empty())
        (void)applyOpen(catalog, items, CrashRecovery::journalIsNewer(url.parent_path(), url, fileManager));
    rule(catalog);
    try {
        refreshOpen(paths, catalog, fileManager);
    } catch (const std::exception&) {
        // The journal keeps its previous snapshots; the next transaction refreshes them.
    }
    writeCatalog(catalog, url, fileManager);
    if (afterWrite)
        afterWrite(catalog);
    try {
        acknowledgeOpen(paths, catalog, fileManager);
    } catch (const std::exception&) {
        // Unacknowledged items are offered again by the next transaction, never lost.
    }
    return presented(paths, catalog, fileManager);
}

LibraryView LibraryDesk::load(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto storage = storageFolder(paths, fileManager);
    const auto read = readCatalog(catalogURL(paths, fileManager), fileManager);
    switch (read.kind) {
    case CatalogRead::Kind::missing: {
        const auto catalog = defaultCatalog();
        return present(view(catalog, storage, ""), catalog, storage, fileManager);
    }
    case CatalogRead::Kind::damaged: {
        auto empty = view(defaultCatalog(), storage, damagedCatalog);
        empty.folders.clear();
        empty.categories.clear();
        empty.takes.clear();
        empty.trash.clear();
        empty.kits.clear();
        empty.shortcuts.clear();
        return empty;
    }
    case CatalogRead::Kind::document:
        return present(view(read.document, storage, ""), read.document, storage, fileManager);
    }
    return {};
}

} // namespace ostrel
