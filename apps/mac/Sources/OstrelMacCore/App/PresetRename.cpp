/*
 * Ties an inline rename to the preset it began on: `begin` stores the id, `noteActive` resets
 * everything when another becomes active, and `commitID` compares once more.
 */
#include "App/PresetRename.hpp"

namespace ostrel {

void PresetRename::begin(const std::string& id, const std::string& name)
{
    targetID = id;
    draft = name;
    open = !id.empty();
}

void PresetRename::noteActive(const std::string& id)
{
    if (open && id != targetID)
        *this = PresetRename{};
}

std::optional<std::string> PresetRename::commitID(const std::string& activeID) const
{
    if (open && targetID == activeID && !targetID.empty())
        return targetID;
    return std::nullopt;
}

} // namespace ostrel
