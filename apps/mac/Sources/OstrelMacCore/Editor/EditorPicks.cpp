/*
 * Tells whether a picked clip still counts for the take asked about, and where a picked line's
 * take stands among those shown. Both clip questions share one ownership test, so they cannot
 * disagree about a pick left over from another take.
 */
#include "Editor/EditorPicks.hpp"

namespace ostrel {

static bool belongsTo(const ClipPick& pick, const std::optional<std::filesystem::path>& take)
{
    // An empty id belongs to no take, even when the paths match.
    return pick.take && take && !pick.id.empty() && EditSequence::isSameTake(*pick.take, *take);
}

ClipPick ClipPick::focused(const std::optional<std::filesystem::path>& focusedTake) const
{
    return belongsTo(*this, focusedTake) ? *this : none();
}

std::string ClipPick::idFor(const std::optional<std::filesystem::path>& forTake) const
{
    return belongsTo(*this, forTake) ? id : std::string();
}

std::optional<std::size_t> LinePick::takeIndex(const std::optional<EditSequence>& sequence,
    const std::optional<std::filesystem::path>& open) const
{
    // A sequence of one take falls through to the open-take test, where the only possible place is
    // 0.
    if (sequence && sequence->takes.size() > 1)
        return sequence->index(take);
    if (open && EditSequence::isSameTake(*open, take))
        return 0;
    return std::nullopt;
}

} // namespace ostrel
