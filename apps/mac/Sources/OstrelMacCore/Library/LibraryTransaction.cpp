#include "Library/LibraryTransaction.hpp"

#include "Library/CatalogMemo.hpp"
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

#include "Support/BackgroundTasks.hpp"
#include "Support/DamagedCopy.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/StoredFile.hpp"

#include <nlohmann/json.hpp>

namespace ostrel {

void LibraryDesk::bringUpToDate(nlohmann::json& catalog)
{
    LibraryRules::migrateFolders(catalog);
    LibraryRules::reconcileProjectFolders(catalog);
    LibraryRules::reconcileGoLive(catalog);
}

// A damaged recovery journal is replaced by the next noted entry (its bytes kept beside it), so the
// page says so while it can.
static LibraryView withJournalNote(LibraryView shown, const std::filesystem::path& folder, const FileManager& fileManager)
{
    if (!CrashRecovery::isDamaged(folder, fileManager))
        return shown;
    if (!shown.note.empty())
        shown.note += "\n";
    const auto journal = folder / CrashRecovery::fileName;
    shown.note += StoredFile::damaged(journal)
        + ": takes that a crash cut off cannot be offered for recovery from it, and the next recording replaces it,"
          " keeping its bytes as " + DamagedCopy::of(journal).filename().string() + ". Everything else works as usual.";
    return shown;
}

std::string LibraryDesk::damagedCatalogNote(std::string_view damage)
{
    return std::string(damagedCatalog) + ": " + std::string(damage)
        + ". The takes found on disk are shown, read-only, until it is mended or moved aside.";
}

// The catalog's view, completed from the disk within that scope.
static LibraryView completed(LibraryView shown, const nlohmann::json& catalog, std::string_view storage,
    const FileManager& fileManager, LibraryScope scope, const std::stop_token& stop)
{
    if (scope != LibraryScope::disk)
        return shown;
    return LibraryDesk::present(std::move(shown), catalog, storage, fileManager, stop);
}

// What the catalog says within that scope: the offers alone pass over no take row.
static LibraryView scoped(const nlohmann::json& catalog, std::string_view storage, std::string_view note,
    const FileManager& fileManager, LibraryScope scope, const std::stop_token& stop)
{
    if (scope == LibraryScope::offers)
        return LibraryDesk::offers(catalog, storage, note);
    return completed(LibraryDesk::view(catalog, storage, note), catalog, storage, fileManager, scope, stop);
}

LibraryView LibraryDesk::presented(const LegacyPaths& paths, const nlohmann::json& catalog, const FileManager& fileManager,
    LibraryScope scope, const std::stop_token& stop)
{
    const auto storage = storageFolder(paths, fileManager);
    const auto folder = catalogURL(paths, fileManager).parent_path();
    return withJournalNote(scoped(catalog, storage, "", fileManager, scope, stop), folder, fileManager);
}

LibraryView LibraryDesk::edit(const LegacyPaths& paths, FileManager& fileManager, const AfterWrite& afterWrite,
    const CatalogRule& rule, LibraryScope scope)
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
    // Kept as soon as the file holds it, while the lock still does: a read meanwhile (a page of
    // the main thread, beside an edit written off it) takes it rather than parsing the catalog.
    // The file's stamp, taken under the lock, is that of what was just written: the lock keeps the
    // studio's other writers out, and each of them puts a new file in its place rather than writing
    // in this one.
    std::string written = writeCatalog(catalog, url, fileManager);
    const std::optional<FileStamp> stamp = ListedFiles::readsTheDisk(fileManager) ? FileStamp::of(url) : std::nullopt;
    const std::shared_ptr<const nlohmann::json> kept = CatalogMemo::keep(url, std::move(written), std::move(catalog), stamp);
    if (afterWrite)
        afterWrite();
    try {
        acknowledgeOpen(paths, *kept, fileManager);
    } catch (const std::exception&) {
        // Unacknowledged items are offered again by the next transaction, never lost.
    }
    return presented(paths, *kept, fileManager, scope);
}

LibraryView LibraryDesk::load(const LegacyPaths& paths, const FileManager& fileManager, LibraryScope scope,
    const std::stop_token& stop)
{
    const auto storage = storageFolder(paths, fileManager);
    const auto url = catalogURL(paths, fileManager);
    auto read = readSharedCatalog(url, fileManager);
    switch (read.kind) {
    case CatalogRead::Kind::missing: {
        const auto catalog = defaultCatalog();
        return withJournalNote(scoped(catalog, storage, "", fileManager, scope, stop), url.parent_path(), fileManager);
    }
    case CatalogRead::Kind::damaged: {
        // The takes are on disk whatever the catalog says: show those, and nothing the catalog
        // alone knows (folders, categories, the trash, kits, shortcuts).
        const auto catalog = defaultCatalog();
        auto found = view(catalog, storage, damagedCatalogNote(read.damage));
        found.folders.clear();
        found.categories.clear();
        found.takes.clear();
        found.trash.clear();
        found.kits.clear();
        found.shortcuts.clear();
        found = completed(std::move(found), catalog, storage, fileManager, scope, stop);
        found.readOnly = true;
        return withJournalNote(std::move(found), url.parent_path(), fileManager);
    }
    case CatalogRead::Kind::document: {
        auto shown = withJournalNote(scoped(*read.document, storage, "", fileManager, scope, stop), url.parent_path(), fileManager);
        // A load stopped for the exit lets go of the catalog it read as the pages' takes are let go of.
        if (stop.stop_requested())
            BackgroundTasks::release(std::move(read.document));
        return shown;
    }
    }
    return {};
}

} // namespace ostrel
