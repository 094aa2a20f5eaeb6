// The key under which custom display names are stored: the system's stable identity of the
// display (on Linux the RandR output's EDID or name, see Platform/ShareableContent), else
// "display:<id>". Pure; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::DisplayKey {

[[nodiscard]] std::string stable(std::uint32_t displayID, std::string_view systemKey);

} // namespace ostrel::DisplayKey
