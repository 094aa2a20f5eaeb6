/*
 * Maps each inspector section to its id, its heading and its opening default, and maps an id back
 * to its section. The lookup compares against the same id strings the forward mapping returns, so
 * the two directions cannot drift apart.
 */
#include "Studio/StudioFold.hpp"

namespace ostrel {

std::string_view StudioFolds::id(StudioFold fold)
{
    // These strings are keys in the saved fold state: after a change to one, an entry saved under
    // the old text is no longer found and the section falls back to its default.
    switch (fold) {
    case StudioFold::displays:
        return "displays";
    case StudioFold::windows:
        return "windows";
    case StudioFold::cameras:
        return "cameras";
    case StudioFold::microphones:
        return "microphones";
    case StudioFold::capture:
        return "capture";
    case StudioFold::layout:
        return "layout";
    case StudioFold::bubble:
        return "bubble";
    case StudioFold::output:
        return "output";
    case StudioFold::presets:
        return "presets";
    case StudioFold::record:
        return "record";
    }
    // Reached just for a value that is none of the enumerators, such as one cast from an integer.
    return "displays";
}

std::string_view StudioFolds::title(StudioFold fold)
{
    switch (fold) {
    case StudioFold::displays:
        return "Displays";
    case StudioFold::windows:
        return "Windows";
    case StudioFold::cameras:
        return "Cameras";
    case StudioFold::microphones:
        return "Microphones";
    case StudioFold::capture:
        return "Capture";
    case StudioFold::layout:
        return "Layout";
    case StudioFold::bubble:
        return "Bubble";
    case StudioFold::output:
        return "Output";
    case StudioFold::presets:
        return "Presets";
    case StudioFold::record:
        return "Record";
    }
    return "Displays";
}

bool StudioFolds::startsOpen(StudioFold fold)
{
    switch (fold) {
    case StudioFold::displays:
    case StudioFold::cameras:
    case StudioFold::layout:
    case StudioFold::record:
        return true;
    case StudioFold::windows:
    case StudioFold::microphones:
    case StudioFold::capture:
    case StudioFold::bubble:
    case StudioFold::output:
    case StudioFold::presets:
        return false;
    }
    return false;
}

std::optional<StudioFold> StudioFolds::fromID(std::string_view text)
{
    // A section is found here if allCases lists it, so a new enumerator must be added there too.
    // "Displays" finds nothing, since the id is "displays".
    for (const StudioFold fold : allCases) {
        if (id(fold) == text)
            return fold;
    }
    return std::nullopt;
}

} // namespace ostrel
