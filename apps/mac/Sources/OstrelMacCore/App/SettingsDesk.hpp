// The settings page's rules that need no window: the permission rows built from the platform's
// states. Pure functions; safe from any thread; nothing throws.
#pragma once

#include "App/ConsentMark.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::SettingsDesk {

// Always five rows: screen, camera, microphone, accessibility, input; only camera and microphone
// can still ask, and only while not determined.
[[nodiscard]] std::vector<PermissionRow> permissionRows(ConsentMark screen, ConsentMark camera,
    ConsentMark microphone, ConsentMark accessibility, ConsentMark input);
// The mark of an input-monitoring access value: 0 granted, 1 denied, anything else undecided.
[[nodiscard]] ConsentMark inputMark(std::uint32_t access);

} // namespace ostrel::SettingsDesk
