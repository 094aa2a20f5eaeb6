/*
 * Reads the shortcut bindings of a catalog and makes sure "go_live" holds goLiveChord.
 * reconcileGoLive moves each other action off that chord, asking freeChord for a replacement, and
 * writes the bindings back. Record and stop are the one pair that may share a chord, and they stay
 * together when both have to give way.
 */
#include "Library/LibraryShortcut.hpp"

#include "Support/JSONFile.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace ostrel {

const std::vector<std::pair<std::string, std::string>> LibraryDesk::defaultShortcuts = {
    {"record", "CommandOrControl+Shift+R"},
    {"stop", "CommandOrControl+Shift+R"},
    {"bubble_hide", "CommandOrControl+Shift+H"},
    {"zoom_nearest", "Z"},
    {"seek_prev", "["},
    {"seek_next", "]"},
    {"player_prev", "ArrowLeft"},
    {"player_next", "ArrowRight"},
    {"player_play", "Space"},
    {"library", "CommandOrControl+Shift+Y"},
    {"go_live", "CommandOrControl+Shift+L"},
    {"editor", "CommandOrControl+Shift+E"},
    {"pause", "CommandOrControl+Shift+P"},
};

// Tried in this order. The first is also the default of "library", so while that binding stands,
// another action gets CommandOrControl+Shift+B at the earliest.
static constexpr std::array<std::string_view, 13> spareChords = {
    "CommandOrControl+Shift+Y",
    "CommandOrControl+Shift+B",
    "CommandOrControl+Shift+G",
    "CommandOrControl+Shift+1",
    "CommandOrControl+Shift+2",
    "CommandOrControl+Shift+3",
    "CommandOrControl+Shift+4",
    "CommandOrControl+Shift+5",
    "CommandOrControl+Shift+6",
    "CommandOrControl+Shift+7",
    "CommandOrControl+Shift+8",
    "CommandOrControl+Shift+9",
    "CommandOrControl+Shift+0",
};

std::map<std::string, std::string> LibraryRules::shortcutMap(const nlohmann::json& catalog)
{
    const auto* shortcuts = member(catalog, "shortcuts");
    if (!shortcuts || !shortcuts->is_object())
        return {LibraryDesk::defaultShortcuts.begin(), LibraryDesk::defaultShortcuts.end()};
    // From here the section exists and speaks for itself: without a bindings object the result is
    // empty, not the defaults.
    std::map<std::string, std::string> map;
    const auto* bindings = member(*shortcuts, "bindings");
    if (!bindings || !bindings->is_object())
        return map;
    for (const auto& [action, chord] : bindings->items()) {
        if (chord.is_string())
            map.emplace(action, chord.get<std::string>());
    }
    return map;
}

static bool mayShare(std::string_view one, std::string_view other)
{
    return (one == "record" && other == "stop") || (one == "stop" && other == "record");
}

static bool isFree(const std::map<std::string, std::string>& map, std::string_view chord, std::string_view action)
{
    for (const auto& [other, keys] : map) {
        if (other != action && keys == chord && !mayShare(action, other))
            return false;
    }
    return true;
}

std::string LibraryRules::freeChord(const std::map<std::string, std::string>& map, std::string_view action)
{
    for (const auto& [name, chord] : LibraryDesk::defaultShortcuts) {
        if (name != action)
            continue;
        // The action's own default wins unless it is taken or is the go-live chord. Otherwise the
        // break leads on to the spares, since each name is listed once.
        if (chord != goLiveChord && isFree(map, chord, action))
            return chord;
        break;
    }
    for (const auto spare : spareChords) {
        if (isFree(map, spare, action))
            return std::string(spare);
    }
    // Built from the action's name, so two actions that get this far receive different texts.
    return "Alt+Shift+" + std::string(action);
}

void LibraryRules::reconcileGoLive(nlohmann::json& catalog)
{
    auto map = shortcutMap(catalog);
    std::vector<std::string> collected; // in ascending order, as the map is
    for (const auto& [action, chord] : map) {
        if (action != "go_live" && chord == goLiveChord)
            collected.push_back(action);
    }
    const auto holds = [&collected](std::string_view action) {
        return std::find(collected.begin(), collected.end(), action) != collected.end();
    };
    const bool recordAndStop = holds("record") && holds("stop");
    for (const auto& action : collected) {
        // Record sorts before stop, so its turn has already given stop the same new chord.
        if (recordAndStop && action == "stop")
            continue;
        const auto chord = freeChord(map, action);
        // Stored at once, so the next action in the loop sees this chord as taken.
        map[action] = chord;
        if (recordAndStop && action == "record")
            map["stop"] = chord;
    }
    const auto goLive = map.find("go_live");
    if (goLive == map.end() || goLive->second != goLiveChord)
        map["go_live"] = std::string(goLiveChord);
    // The whole section is replaced; where the catalog had none, the defaults are now written out
    // in it.
    catalog["shortcuts"] = {{"bindings", map}};
}

} // namespace ostrel
