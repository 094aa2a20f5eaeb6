// The shortcut table of the studio catalog ("shortcuts" -> "bindings": action name to chord
// text): the default table, the reader, the choice of a free chord and the repair that keeps
// "CommandOrControl+Shift+L" for Go live. Chords are stored and compared as exact texts; the shell
// parses them.
//
// Pure; nothing throws. Any thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

struct LibraryShortcut {
    std::string action;
    std::string keys;

    bool operator==(const LibraryShortcut&) const = default;
};

namespace LibraryDesk {
// The thirteen (action, chord) pairs of a new catalog, in their fixed order.
extern const std::vector<std::pair<std::string, std::string>> defaultShortcuts;
} // namespace LibraryDesk

namespace LibraryRules {

inline constexpr std::string_view goLiveChord = "CommandOrControl+Shift+L";

// The bindings of the catalog: the default table when "shortcuts" is not an object, an empty map
// when its "bindings" is not an object, else every binding whose chord is a text.
[[nodiscard]] std::map<std::string, std::string> shortcutMap(const nlohmann::json& catalog);

// A chord for `action` that no other action holds ("record" and "stop" may share): its default
// unless that is the Go live chord or taken, else the first free spare, else "Alt+Shift+<action>".
[[nodiscard]] std::string freeChord(const std::map<std::string, std::string>& map, std::string_view action);

// Moves every other action off the Go live chord, binds Go live to it, and stores the table
// under "shortcuts" (so the first transaction writes the defaults into an old catalog).
void reconcileGoLive(nlohmann::json& catalog);

} // namespace LibraryRules
} // namespace ostrel
