// The settings page's permission rows as the platform reports them now. The input row is about
// keys that reach the studio from other applications: where the hot keys cannot (a Wayland desktop
// without global shortcuts), it reads unsupported whatever the platform says of the keys.
#pragma once

#include "App/ConsentMark.hpp"

#include <vector>

namespace ostrel {

class Permissions;

namespace PermissionProbe {

[[nodiscard]] std::vector<PermissionRow> rows(Permissions& permissions, bool hotKeysLimited = false);

} // namespace PermissionProbe
} // namespace ostrel
