// Which cameras take part in one layout (the members, in the user's order), which of them is shown
// in the camera slot (active) and which in the three-way layout's second slot (second).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ostrel {

struct CameraSeat {
    std::string active;
    std::vector<std::string> members;
    std::string second;

    CameraSeat() = default;
    // Without a second, the first member other than the active camera is the second.
    CameraSeat(std::string active, std::vector<std::string> members, std::optional<std::string> second = std::nullopt);

    bool operator==(const CameraSeat&) const = default;
};

} // namespace ostrel
