// The studio catalog document `studio-catalog.json` in the recording folder: where it lives, how
// it is read (and when it counts as damaged), written and created, and the whole-value helpers the
// recovery journal uses. The transaction that wraps every change is in LibraryTransaction.hpp;
// LibraryDesk is a namespace that the library's other files reopen for their own operations.
//
// readCatalog never throws; writeCatalog throws std::filesystem::filesystem_error. Reading and
// writing are safe only under the catalog lock (LibraryLock). Any thread.
#pragma once

#include "Home/HomeFiles.hpp"

#include <nlohmann/json.hpp> // CatalogRead holds a document

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;

// The result of reading the catalog file: no file, a damaged one, or the document (an object).
struct CatalogRead {
    enum class Kind { missing, damaged, document };
    Kind kind = Kind::missing;
    nlohmann::json document;
};

// As CatalogRead, with the document shared with other readers: to look at, never to change.
struct SharedCatalogRead {
    CatalogRead::Kind kind = CatalogRead::Kind::missing;
    std::shared_ptr<const nlohmann::json> document; // set when kind is document
    std::string damage; // when kind is damaged: why, as StoredFile words it for the file
};

namespace LibraryDesk {

inline constexpr std::string_view catalogFileName = HomeFiles::catalog;
inline constexpr const char* damagedCatalog = "could not read the studio catalog";
// The refusal of an edit of a project the catalog has no row for (also when there is no current one).
inline constexpr const char* missingProject = "that project is not in the list";
// The library's note for a damaged catalog: the message above, `damage` (the file, its folder and
// why, as SharedCatalogRead has it), and that the takes on disk are shown read-only.
[[nodiscard]] std::string damagedCatalogNote(std::string_view damage);

// A Boolean, or the truth of any number (zero is false); false for everything else and absent.
[[nodiscard]] bool flag(const nlohmann::json* value);

// Parsed JSON as plain values. Our parser already yields objects with text keys only, so this is
// a copy; it stays the one named place where every reader's values come from.
[[nodiscard]] nlohmann::json deepValue(nlohmann::json value);

// The catalog file of the recording folder that settings.json names now. Never fails.
[[nodiscard]] std::filesystem::path catalogURL(const LegacyPaths& paths, const FileManager& fileManager);

// Damaged: unreadable, over StoredFile::largestLibraryFile, not a plain file, not JSON (an empty
// file included), not an object, a "seq" that is neither a non-negative integer nor null, or one
// of the row lists present but not a list. Never throws.
// Bytes that did not change since the last read or write are not parsed again (CatalogMemo).
[[nodiscard]] CatalogRead readCatalog(const std::filesystem::path& url, const FileManager& fileManager);
// As readCatalog, without a copy of the document. Never throws.
[[nodiscard]] SharedCatalogRead readSharedCatalog(const std::filesystem::path& url, const FileManager& fileManager);

// The document an edit starts from: the file's catalog, the default catalog when there is no file,
// none when the file is damaged. Never throws.
[[nodiscard]] std::optional<nlohmann::json> catalogToEdit(const std::filesystem::path& url, const FileManager& fileManager);

// Pretty-printed with sorted keys, atomically; a failed write is tried once more at once, and the
// second failure is thrown. The previous file stays whole on failure. Answers the bytes written.
std::string writeCatalog(const nlohmann::json& catalog, const std::filesystem::path& url, FileManager& fileManager);

// The document of a new library: the fifteen top-level keys with their first values.
[[nodiscard]] nlohmann::json defaultCatalog();

// Equal as compact JSON with sorted keys; false when either cannot be serialised.
[[nodiscard]] bool sameJSON(const nlohmann::json& one, const nlohmann::json& other);

// Appends every non-empty "id" text found in the value, depth first.
void collectIDs(const nlohmann::json& value, std::vector<std::string>& ids);

// Raises "seq" to the largest number after the last "-" of an id inside the project row, so ids
// drawn later never collide with ids that came back with a restored row. Suffixes that are not
// ASCII digits, or do not fit 64 bits, are ignored.
void coverSequence(nlohmann::json& catalog, const nlohmann::json& project);

} // namespace LibraryDesk
} // namespace ostrel
