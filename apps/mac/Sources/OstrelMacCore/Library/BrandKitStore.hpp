// Saving brand kits into the studio catalog and picking one for a project: the rules and the desk
// operations of the settings page, one catalog transaction each. The record and its row live in
// BrandKit.hpp.
//
// Throws LibraryError ("a brand kit needs a name", "a brand kit needs an id", "that brand kit is
// not saved", "that project is not in the list") and the transaction's own failures. Caller's
// thread.
#pragma once

#include "Library/BrandKit.hpp"

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

namespace LibraryRules {

// Replaces the row whose id equals the kit's exactly, or appends one; the name is checked first.
void saveBrand(nlohmann::json& catalog, const BrandKit& kit);

// Records the kit on the project row; returns "<kit name> brand kit".
[[nodiscard]] std::string pickBrand(nlohmann::json& catalog, std::string_view projectID, std::string_view kitID);

} // namespace LibraryRules

namespace LibraryDesk {

// Returns the catalog's offers as written (LibraryScope::offers): the kits, no take.
LibraryView saveBrand(const LegacyPaths& paths, const BrandKit& kit, FileManager& fileManager);

// Saves a copy under a name and an id of its own, made against the ids the catalog holds under
// the same lock; returns the copy as saved.
BrandKit saveCopiedBrand(const LegacyPaths& paths, const BrandKit& kit, FileManager& fileManager);

// The note of the pick ("Ostrel brand kit").
std::string pickBrand(const LegacyPaths& paths, std::string_view projectID, std::string_view kitID,
    FileManager& fileManager);

} // namespace LibraryDesk
} // namespace ostrel
