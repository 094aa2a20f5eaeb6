// The settings page's permission rows as the platform reports them now.
#pragma once

#include "App/ConsentMark.hpp"

#include <vector>

namespace ostrel {

class Permissions;

namespace PermissionProbe {

[[nodiscard]] std::vector<PermissionRow> rows(Permissions& permissions);

} // namespace PermissionProbe
} // namespace ostrel
