// The settings page's rules that need no window: the permission rows built from the platform's
// states, and the copy of a brand kit. Pure functions; safe from any thread; nothing throws.
#pragma once

#include "App/ConsentMark.hpp"
#include "Library/BrandKit.hpp"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ostrel::SettingsDesk {

// Always five rows: screen, camera, microphone, accessibility, input; only camera and microphone
// can still ask, and only while not determined.
[[nodiscard]] std::vector<PermissionRow> permissionRows(ConsentMark screen, ConsentMark camera,
    ConsentMark microphone, ConsentMark accessibility, ConsentMark input);
// The mark of an input-monitoring access value: 0 granted, 1 denied, anything else undecided.
[[nodiscard]] ConsentMark inputMark(std::uint32_t access);

// The duplicate of a kit: named after the trimmed name with " copy" ("New kit" for a blank name),
// its id the slug of that name made unique against `used` with "-2", "-3", ...; every other field
// copied unchanged.
[[nodiscard]] BrandKit copiedKit(const BrandKit& kit, const std::set<std::string>& used);

} // namespace ostrel::SettingsDesk
