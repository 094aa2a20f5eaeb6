// Which inspector sections the presenter opened or shut, kept under the user-defaults key
// "ostrel.studio.folds" as compact JSON text with sorted keys ({"bubble":true,"displays":false}).
// A section without an entry shows its default. Nothing here fails: a missing or damaged entry
// reads as no entries. Main thread.
#pragma once

#include "Studio/StudioFold.hpp"

#include <map>
#include <optional>
#include <string>

namespace ostrel {

class UserDefaults;

using StudioFoldMap = std::map<std::string, bool>;

namespace StudioFolds {

inline constexpr const char* storageKey = "ostrel.studio.folds";

[[nodiscard]] bool isOpen(StudioFold fold, const StudioFoldMap& stored);
[[nodiscard]] StudioFoldMap set(StudioFold fold, bool open, const StudioFoldMap& stored);
// Only the ten ids with JSON Boolean values are read; numbers are not flags.
[[nodiscard]] StudioFoldMap read(const std::optional<std::string>& data);
[[nodiscard]] std::string data(const StudioFoldMap& stored);
[[nodiscard]] StudioFoldMap load(const UserDefaults& defaults);
void save(const StudioFoldMap& stored, UserDefaults& defaults);

} // namespace StudioFolds
} // namespace ostrel
