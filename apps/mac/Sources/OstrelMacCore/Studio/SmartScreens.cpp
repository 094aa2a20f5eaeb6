/*
 * Expands a saved display list into the displays in use, and reduces an edited list to the form
 * that is saved. Both directions filter the cleaned attached list, so results follow attached
 * order whatever order the other list had. A toggle expands first, changes one id, then reduces
 * again.
 */
#include "Studio/SmartScreens.hpp"

#include "Studio/SmartFollow.hpp"

#include <algorithm>

namespace ostrel {

namespace {

bool contains(const std::vector<std::uint32_t>& ids, std::uint32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::vector<std::uint32_t> membersIn(const std::vector<std::uint32_t>& attached, const std::vector<std::uint32_t>& chosen)
{
    std::vector<std::uint32_t> members;
    for (const std::uint32_t id : attached) {
        if (contains(chosen, id))
            members.push_back(id);
    }
    return members;
}

} // namespace

std::vector<std::uint32_t> SmartScreens::selection(const std::vector<std::uint32_t>& saved,
    const std::vector<std::uint32_t>& attached)
{
    const auto all = SmartFollow::eligible(attached);
    const auto named = SmartFollow::eligible(saved);
    if (named.empty())
        return all;
    // Attached {1, 2, 3} with saved {3, 9, 1} gives {1, 3}: the detached 9 drops out.
    auto members = membersIn(all, named);
    return members.empty() ? all : members;
}

bool SmartScreens::included(std::uint32_t id, const std::vector<std::uint32_t>& saved,
    const std::vector<std::uint32_t>& attached)
{
    return contains(selection(saved, attached), id);
}

std::vector<std::uint32_t> SmartScreens::stored(const std::vector<std::uint32_t>& selection,
    const std::vector<std::uint32_t>& attached)
{
    const auto all = SmartFollow::eligible(attached);
    auto members = membersIn(all, selection);
    // A full selection is saved as the empty list, so a display attached later is included as
    // well.
    if (members.empty() || members.size() >= all.size())
        return {};
    return members;
}

SmartScreenChoice SmartScreens::toggle(std::uint32_t id, bool on, const std::vector<std::uint32_t>& saved,
    const std::vector<std::uint32_t>& attached)
{
    const auto all = SmartFollow::eligible(attached);
    auto chosen = selection(saved, all);
    if (!contains(all, id))
        return {SmartScreenChoice::Saved {stored(chosen, all)}};
    if (on) {
        if (!contains(chosen, id))
            chosen.push_back(id);
    } else {
        // Erasing the last id would leave an empty list, which is saved in the same form as "all
        // displays", so switching off the last display would switch on all of them.
        if (chosen.size() == 1 && chosen.front() == id)
            return {SmartScreenChoice::NeedsOne {}};
        std::erase(chosen, id);
    }
    return {SmartScreenChoice::Saved {stored(chosen, all)}};
}

} // namespace ostrel
