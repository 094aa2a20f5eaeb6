/*
 * Derives what the record page's inspector tabs show from plain state, keeping nothing between
 * calls. The functions that test or change the hidden list compare names by their lowercased form,
 * so toggling agrees with what the menu marks. The prompter texts are read straight from the
 * script passed in.
 */
#include "App/RecordTabRules.hpp"

#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

RecordTabRules::Enablement RecordTabRules::enablement(bool recording, bool publishing, bool captureRecording)
{
    // The two flags overlap only in recording. Publishing alone gives {false, true, true}, so just
    // the look is locked; captureRecording alone gives {true, false, false}.
    const bool busy = recording || publishing;
    const bool capturing = recording || captureRecording;
    return {!busy, !capturing, !capturing};
}

bool RecordTabRules::isHidden(const std::vector<std::string>& hidden, std::string_view app)
{
    const std::string folded = lowercased(app);
    return std::any_of(hidden.begin(), hidden.end(), [&](const std::string& name) { return lowercased(name) == folded; });
}

std::vector<std::string> RecordTabRules::toggled(const std::vector<std::string>& hidden, std::string_view app)
{
    // An added name keeps its own letter case and goes last, because only comparisons fold case.
    if (!isHidden(hidden, app)) {
        std::vector<std::string> more = hidden;
        more.emplace_back(app);
        return more;
    }
    // Dropping every match matters when the list holds one name in two spellings: toggling "zoom"
    // on {"Zoom", "Mail", "ZOOM"} leaves {"Mail"}, where removing one entry would leave the
    // application hidden.
    const std::string folded = lowercased(app);
    std::vector<std::string> kept;
    for (const std::string& name : hidden) {
        if (lowercased(name) != folded)
            kept.push_back(name);
    }
    return kept;
}

std::string RecordTabRules::hiddenValue(const std::vector<std::string>& hidden)
{
    if (hidden.empty())
        return "None";
    std::string joined;
    for (const std::string& name : hidden)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

RecordTabRules::PrompterButtons RecordTabRules::prompterButtons(bool windowOpen, bool paused)
{
    return {windowOpen ? "Prompter is open" : "Open prompter", !windowOpen, paused ? "Resume" : "Pause", windowOpen};
}

std::string RecordTabRules::speedText(const PrompterScript& script)
{
    return fmt::format("{} wpm", script.speed);
}

std::string RecordTabRules::textSizeText(const PrompterScript& script)
{
    return fmt::format("{} pt", script.fontSize);
}

std::string RecordTabRules::mirroredText(const PrompterScript& script)
{
    return script.mirror ? "On" : "Off";
}

std::string RecordTabRules::scriptPreview(const PrompterScript& script)
{
    // The end of the 14th line is the 14th line break.
    std::size_t breaks = 0;
    // The cut leaves out the 14th break itself; a text with 13 breaks or fewer comes back whole.
    for (std::size_t at = 0; at < script.text.size(); ++at) {
        if (script.text[at] == '\n' && ++breaks == 14)
            return script.text.substr(0, at);
    }
    return script.text;
}

} // namespace ostrel
