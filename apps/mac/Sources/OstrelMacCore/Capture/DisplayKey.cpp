/*
 * Prefers the system's key and falls back to the display number only when that key is empty.
 */
#include "Capture/DisplayKey.hpp"

namespace ostrel {

std::string DisplayKey::stable(std::uint32_t displayID, std::string_view systemKey)
{
    if (!systemKey.empty())
        return std::string(systemKey);
    return "display:" + std::to_string(displayID);
}

} // namespace ostrel
