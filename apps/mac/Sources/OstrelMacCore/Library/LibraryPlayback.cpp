/*
 * Decides whether a picked take may play and where playback goes on after its file has moved. The
 * caller supplies the file check, the old position and the move report; a refusal comes back as a
 * value.
 */
#include "Library/LibraryPlayback.hpp"

#include "Takes/TakeLayout.hpp"
#include "Library/LibraryTags.hpp"
#include "Library/LibraryView.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

LibraryPlayback::Resume LibraryPlayback::Resume::afterMove(double seconds, float rate, bool valid)
{
    // Infinity would pass the sign test alone, so the position must be finite too. A refused
    // position still keeps the rate.
    if (valid && std::isfinite(seconds) && seconds >= 0)
        return {seconds, rate, true};
    return {0, rate, false};
}

std::variant<LibraryPlayback::Opened, LibraryError> LibraryPlayback::open(std::string_view path,
    const std::vector<LibraryTake>& takes, bool fileExists)
{
    const std::string wanted = trimmed(path);
    // A trashed take is passed over, so it gets the same answer as an unknown path, whether or not
    // its file exists.
    const auto take = std::find_if(takes.begin(), takes.end(),
        [&](const LibraryTake& each) { return each.path == wanted && !each.trashed; });
    if (take == takes.end())
        return LibraryError("That take is not in the library.");
    if (!fileExists)
        return LibraryError("That take is not on disk. It was left in the library.");
    return Opened{wanted, LibraryRename::shownTitle(take->path, take->title, TimeZone::current())};
}

bool LibraryPlayback::beginsPlaying(const Opened& opened)
{
    return !opened.path.empty();
}

std::optional<std::string> LibraryPlayback::recoveredPath(std::string_view path, const TakeLayout::Report& report)
{
    std::string take = trimmed(path);
    if (take.empty())
        return std::nullopt;
    if (auto destination = report.destination(take))
        return destination;
    return take;
}

} // namespace ostrel
