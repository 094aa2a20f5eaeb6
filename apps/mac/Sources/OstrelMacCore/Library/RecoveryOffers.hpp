// Recovery offers: the catalog's recovery rows (one per movie that is being recorded or is open
// for review), the rules that add and remove them, the library operations the studio calls at
// the start and end of a recording or a review, the reconciliation that puts lost rows and project
// rows back from the crash-recovery journal, and the texts and filters of the recovery banner.
//
// The rules and operations throw LibraryError: "recovery is a recording or an edit", "recovery
// needs a path", "nothing to recover", "could not read the studio catalog", and the transaction's
// own failures. The banner functions are pure. Caller's thread.
#pragma once

#include "Library/CrashRecovery.hpp"
#include "Library/LibraryRecovery.hpp"
#include "Library/LibraryTransaction.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

namespace LibraryRules {

// Replaces the rows of `path` with one new row and ensures its take row; returns the new id.
std::string noteRecovery(nlohmann::json& catalog, std::string_view kind, std::string_view path);

// Removes every row of exactly `path`; a path without a row is fine.
void finishRecovery(nlohmann::json& catalog, std::string_view path);

// Takes the row with exactly `id` out and ensures the take row of its path.
LibraryRecovery acceptRecovery(nlohmann::json& catalog, std::string_view id);

// Removes the rows with `id` or with the trimmed `path`; returns the paths to clear from the
// journal (the trimmed path included even without a row).
std::vector<std::string> dropRecovery(nlohmann::json& catalog, std::string_view id, std::string_view path);

} // namespace LibraryRules

namespace LibraryDesk {

// Notes a journal item (written before the catalog, so a crash from here on still offers the
// movie) and the recovery row, in one transaction. The offers change, not the takes on disk: the
// note, the finish, the accept and the dismiss answer with the catalog's view alone, so the
// recording flow never lists the take folders.
LibraryView noteRecovery(const LegacyPaths& paths, std::string_view kind, std::string_view path,
    FileManager& fileManager);
LibraryView finishRecovery(const LegacyPaths& paths, std::string_view path, FileManager& fileManager);

// The entry to open. An id without a row, given a path, clears that path and answers kind "edit".
LibraryRecovery acceptRecovery(const LegacyPaths& paths, std::string_view id, std::string_view path,
    FileManager& fileManager);
LibraryView dismissRecovery(const LegacyPaths& paths, std::string_view id, std::string_view path,
    FileManager& fileManager);

// The start-up reconciliation: without journal items (or when they change nothing) the read-only
// view, unlocked and unwritten; otherwise a locked write of the reconciled catalog. An unreadable
// catalog gives the read-only view, not an error. A `stop` asked meanwhile leaves the view
// incomplete, as load() does; a reconciliation it finds written stays written.
LibraryView reconcileRecovery(const LegacyPaths& paths, FileManager& fileManager,
    LibraryScope scope = LibraryScope::disk, const std::stop_token& stop = {});

// Folds the journal into the catalog: notes lost rows again and puts project snapshots back where
// the journal wins. Returns whether the catalog changed.
bool applyOpen(nlohmann::json& catalog, const std::vector<CrashRecovery::Item>& items, bool journalNewer);

} // namespace LibraryDesk

// The texts and filters of the recovery banner.
namespace LibraryRecoveryBanner {

inline constexpr std::string_view nothingToRecover = "nothing to recover";
inline constexpr std::string_view dismissNote = "Dismiss keeps the file in the library.";

// kind + " · " + path.
[[nodiscard]] std::string line(std::string_view kind, std::string_view path);

// The offers whose trimmed id and trimmed path are both non-empty, in order.
[[nodiscard]] std::vector<LibraryRecovery> bannerOffers(const std::vector<LibraryRecovery>& offers);

// bannerOffers without the take under review (its trimmed path, compared exactly).
[[nodiscard]] std::vector<LibraryRecovery> visible(const std::vector<LibraryRecovery>& offers,
    const std::optional<std::string>& reviewing);

// Nothing for "nothing to recover", the note itself otherwise.
[[nodiscard]] std::string bannerNote(std::string_view note);

} // namespace LibraryRecoveryBanner
} // namespace ostrel
