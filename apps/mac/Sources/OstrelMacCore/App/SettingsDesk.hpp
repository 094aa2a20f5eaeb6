// Functions of the settings page that hold a rule of their own rather than only showing state.
// Pure; any thread; nothing throws.
#pragma once

#include "Project/BrandKit.hpp"

#include <set>
#include <string>

namespace ostrel::SettingsDesk {

// The duplicate of a kit: named after the trimmed name with " copy" ("New kit" for a blank name),
// its id the slug of that name made unique against `used` with "-2", "-3", ...; every other field
// copied unchanged.
[[nodiscard]] BrandKit copiedKit(const BrandKit& kit, const std::set<std::string>& used);

} // namespace ostrel::SettingsDesk
