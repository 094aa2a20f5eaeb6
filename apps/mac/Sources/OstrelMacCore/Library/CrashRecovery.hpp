// The crash-recovery journal `recovery-open.json` beside the studio catalog: every recording and
// every edit open right now, each with a copy of its project row (the snapshot), so that after a
// crash the next catalog transaction can put back the recovery rows and project rows that a lost
// catalog write would have held.
//
// A damaged journal reads as empty, and the next noted entry replaces it, once its bytes are kept
// beside it (recovery-open.json.damaged). read() and journalIsNewer() never throw; write() throws
// the file-system error (the previous file then stays whole). All journal writes happen under the
// catalog lock. Caller's thread.
#pragma once

#include "Home/HomeFiles.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace CrashRecovery {

inline constexpr std::string_view fileName = HomeFiles::recoveryOpen;

struct Item {
    std::string kind; // "recording" or "edit"
    std::string path; // compared as exact text everywhere
    std::optional<nlohmann::json> project; // the project snapshot, an object
    bool offered = false;
    std::optional<std::string> ack; // none: the file had no "ack", or never written

    bool operator==(const Item&) const = default;
};

// The open items of the journal in `folder`, in file order. Missing, unreadable or damaged files,
// and items without a path or with another kind, read as nothing.
[[nodiscard]] std::vector<Item> read(const std::filesystem::path& folder, const FileManager& fileManager);

// A journal stands in `folder` but read() cannot use it (unreadable, too large, not JSON, or no
// "open" list). Never throws.
[[nodiscard]] bool isDamaged(const std::filesystem::path& folder, const FileManager& fileManager);

// Replaces the journal with `items`; an empty list deletes the file. A damaged file is first kept
// as DamagedCopy::of(file) (the copy failing, nothing is written). The write is retried once.
void write(const std::filesystem::path& folder, const std::vector<Item>& items, FileManager& fileManager);

// Whether the journal was modified strictly later than `other` (the catalog): false without a
// journal, true with a journal but no catalog.
[[nodiscard]] bool journalIsNewer(const std::filesystem::path& folder, const std::filesystem::path& other,
    const FileManager& fileManager);

// The SHA-256 (64 lower-case hex digits) of the snapshot as compact JSON with sorted keys; the
// empty text for no snapshot, or one that is not an object or cannot be serialised.
[[nodiscard]] std::string token(const std::optional<nlohmann::json>& project);

} // namespace CrashRecovery
} // namespace ostrel
