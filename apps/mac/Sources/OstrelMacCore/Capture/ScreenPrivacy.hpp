// The privacy rules handed to every screen capture of a project session: the applications kept
// out of the picture, whether this application's own windows are left out, and the overlay
// windows of this application (the live bubble, the prompter) that stay in the picture.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

struct ScreenPrivacy {
    std::vector<std::string> hiddenAppNames;
    bool hidesSelf = false;
    std::set<std::uint32_t> overlayWindowIDs;
    bool operator==(const ScreenPrivacy&) const = default;
};

} // namespace ostrel
