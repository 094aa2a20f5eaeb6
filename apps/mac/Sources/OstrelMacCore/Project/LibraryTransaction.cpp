/*
 * Runs every change to the catalog as one locked sequence of read, upgrade, change and write, and
 * also loads the catalog for display. An edit that fails before the write leaves the stored
 * catalog as it was, because the work is done on a copy in memory. Loading takes no lock here and
 * skips the upgrade step.
 */
#include "Project/LibraryTransaction.hpp"

#include "Project/LegacyPaths.hpp"
#include "Project/LibraryDesk.hpp"
#include "Project/LibraryError.hpp"
#include "Project/LibraryLock.hpp"
#include "Project/LibraryProjects.hpp"
#include "Project/LibraryShortcut.hpp"
#include "Project/LibraryView.hpp"

#include "Support/FileManager.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

// Migration must come before the reconcile. If p1 lists "Demos" and its takes sit in an unowned
// "Demos", p1 can claim that folder and the reconcile finds it present; the other way round a
// second row would be added first and the takes would move to a new folder id.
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
    // Held until return, so the write, afterWrite and the view all belong to the same locked step.
    const LibraryLock lock(url.parent_path(), fileManager);
    auto read = readCatalog(url, fileManager);
    nlohmann::json catalog;
    switch (read.kind) {
    case CatalogRead::Kind::damaged:
        // Stops before writeCatalog, so a damaged file is not replaced by defaults.
        throw LibraryError(damagedCatalog);
    case CatalogRead::Kind::missing:
        catalog = defaultCatalog();
        break;
    case CatalogRead::Kind::document:
        catalog = std::move(read.document);
        break;
    }
    bringUpToDate(catalog);
    rule(catalog);
    writeCatalog(catalog, url, fileManager);
    // Runs only after the write went through. If it throws, the caller gets the error but the
    // change is already stored.
    if (afterWrite)
        afterWrite(catalog);
    return presented(paths, catalog, fileManager);
}

LibraryView LibraryDesk::load(const LegacyPaths& paths, const FileManager& fileManager)
{
    const auto storage = storageFolder(paths, fileManager);
    const auto read = readCatalog(catalogURL(paths, fileManager), fileManager);
    switch (read.kind) {
    // Shows the defaults without storing them; the file is first written by an edit.
    case CatalogRead::Kind::missing: {
        const auto catalog = defaultCatalog();
        return present(view(catalog, storage, ""), catalog, storage, fileManager);
    }
    case CatalogRead::Kind::damaged: {
        // The lists are emptied so that default entries are not taken for the user's own library
        // while the message reports the damage.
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
