// The edit transaction that every change of the studio catalog runs, and the read-only load.
//
// edit(): lock `catalog.lock` in the recording folder, read the catalog (a missing one starts as
// the default catalog, a damaged one is refused and left untouched), bring it up to date, fold in
// the crash-recovery journal, run the rule on the document in place, refresh the journal, write
// the whole document back, run `afterWrite`, acknowledge the journal, and build the library view,
// all before the lock is let go. The journal's refresh and acknowledgement never fail the edit. A rule that throws commits nothing and its error is
// what edit() throws. Keys a rule does not touch are written back unchanged. A rule, a migration
// or a view builder must never call a locking operation (the lock is not re-entrant).
//
// Throws LibraryError ("could not save: …", "could not read the studio catalog", or the rule's
// sentence) or the file-system error of a failed write. load() never throws. Caller's thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <stop_token>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

// How much a returned view holds. `offers`: the catalog's offers, shortcuts, prompter, folders
// and kits with the journal's note, no take and no trash, for an edit whose caller shows only
// those; `catalog`: what the catalog alone says, its own take rows too, listing no folder, so it
// stays cheap in a library of any size; `disk`: completed from the disk (movies only there, every
// take's words).
enum class LibraryScope { offers, catalog, disk };

namespace LibraryDesk {

// A rule works on the whole catalog document in place.
using CatalogRule = std::function<void(nlohmann::json& catalog)>;
// Work that must follow the write while the lock still holds (the journal's side of an edit).
using AfterWrite = std::function<void()>;

// Runs one locked read-modify-write of the catalog with `rule`. `afterWrite` (may be empty) runs
// once the file holds the edit.
LibraryView edit(const LegacyPaths& paths, FileManager& fileManager, const AfterWrite& afterWrite,
    const CatalogRule& rule, LibraryScope scope = LibraryScope::disk);

// The view of the catalog as it is on disk, without the lock and without writing. A damaged
// catalog gives an empty library whose note says so. A `stop` asked meanwhile leaves the disk
// scope's view incomplete (present()), for a caller that drops it.
[[nodiscard]] LibraryView load(const LegacyPaths& paths, const FileManager& fileManager,
    LibraryScope scope = LibraryScope::disk, const std::stop_token& stop = {});

// The steps that bring every catalog to today's shape before a rule sees it, in their order:
// the folder migrations, then the Go live shortcut repair. Throws the migrations' LibraryError.
void bringUpToDate(nlohmann::json& catalog);

// The view a transaction returns for the document it wrote: storage folder, view, and within
// the disk scope the disk scan.
[[nodiscard]] LibraryView presented(const LegacyPaths& paths, const nlohmann::json& catalog,
    const FileManager& fileManager, LibraryScope scope = LibraryScope::disk, const std::stop_token& stop = {});

} // namespace LibraryDesk
} // namespace ostrel
