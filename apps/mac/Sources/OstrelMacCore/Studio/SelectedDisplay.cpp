/*
 * Resolves a capture choice to the id of a display that is listed now, or none.
 */
#include "Studio/SelectedDisplay.hpp"

#include <algorithm>

namespace ostrel {

std::optional<std::uint32_t> SelectedDisplay::id(const CaptureChoice::Picture& picture,
    const std::vector<std::uint32_t>& available, std::uint32_t mainID)
{
    const auto listed = [&](std::uint32_t displayID) {
        return std::find(available.begin(), available.end(), displayID) != available.end();
    };
    switch (picture.kind) {
    case CaptureChoice::Picture::Kind::display:
        if (listed(picture.id))
            return picture.id;
        // A picked display that is no longer listed gives none, without falling back to the main
        // one, so another screen is not captured in its place.
        return std::nullopt;
    case CaptureChoice::Picture::Kind::automatic:
        if (listed(mainID))
            return mainID;
        // The list's order matters here: its first entry stands in when the main display is not
        // listed.
        if (!available.empty())
            return available.front();
        return std::nullopt;
    case CaptureChoice::Picture::Kind::window:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ostrel
