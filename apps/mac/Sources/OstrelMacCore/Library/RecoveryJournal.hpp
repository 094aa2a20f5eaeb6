// The upkeep of the crash-recovery journal that every catalog transaction runs under the catalog
// lock: before the catalog write the journal drops settled items and takes fresh project
// snapshots; after it, the items that have a recovery row are marked offered. Also clearing the
// items of one path, and following takes that the take layout moved on disk.
//
// refreshOpen and acknowledgeOpen throw the journal's write error (the transaction drops it);
// clearOpen and followRecovery never fail. Caller's thread.
#pragma once

#include "Takes/TakeLayout.hpp"
#include "Library/CrashRecovery.hpp"

#include "Library/LibraryTransaction.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

namespace LibraryDesk {

// Before the catalog write: retires settled items, gives every item the snapshot of its project
// in `catalog` (an item without one adopts the current project), and rewrites the journal.
void refreshOpen(const LegacyPaths& paths, const nlohmann::json& catalog, FileManager& fileManager);

// After the catalog write: marks the items with a recovery row offered, stamped with their
// snapshot's token, retires settled items, and writes only when that changed something.
void acknowledgeOpen(const LegacyPaths& paths, const nlohmann::json& catalog, FileManager& fileManager);

// Drops the items without a recovery row that are offered and whose ack is missing or matches
// their snapshot. Returns whether any was dropped.
bool retireDismissed(std::vector<CrashRecovery::Item>& items, const nlohmann::json& catalog);

// Removes the items of exactly `path`; a write error is dropped.
void clearOpen(const LegacyPaths& paths, std::string_view path, FileManager& fileManager);

// Carries the items' paths along the moves that really happened, under the catalog lock, keeping
// the journal's modification date so the rewrite never makes it look newer than the catalog.
void followRecovery(const LegacyPaths& paths, const std::vector<TakeLayout::Move>& moves, FileManager& fileManager);

} // namespace LibraryDesk
} // namespace ostrel
