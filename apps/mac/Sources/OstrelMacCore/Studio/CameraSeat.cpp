/*
 * Builds a seat and fills in its second camera when the caller names none.
 */
#include "Studio/CameraSeat.hpp"

namespace ostrel {

CameraSeat::CameraSeat(std::string active, std::vector<std::string> members, std::optional<std::string> second)
    : active(std::move(active))
    , members(std::move(members))
{
    // A given second is taken as it is; an empty string therefore means no second and skips the
    // search.
    if (second) {
        this->second = std::move(*second);
        return;
    }
    // Reads the fields, since the parameters of the same names have been moved from.
    for (const auto& member : this->members) {
        if (member != this->active) {
            this->second = member;
            return;
        }
    }
}

} // namespace ostrel
