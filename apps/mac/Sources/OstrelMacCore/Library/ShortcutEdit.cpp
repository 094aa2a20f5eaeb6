/*
 * Checks and replaces the shortcut bindings held in the catalog JSON. The rules read the current
 * map, change a copy and hand the whole of it to store(), so a binding refused by an exception
 * leaves the catalog as it was. The desk operations run the same rules inside edit().
 */
#include "Library/ShortcutEdit.hpp"

#include "Home/LibraryError.hpp"
#include "Library/LibraryShortcut.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/LibraryView.hpp"
#include "Support/Text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {

const std::vector<ReservedShortcut>& LibraryRules::reserved()
{
    static const std::vector<ReservedShortcut> table = {
        {"go_live", "CommandOrControl+Shift+L", "Command Shift L keeps Go live"},
        {"zoom_nearest", "Z", "Z keeps the zoom toggle"},
        {"seek_prev", "[", "[ keeps the previous click"},
        {"seek_next", "]", "] keeps the next click"},
        {"player_prev", "ArrowLeft", "ArrowLeft keeps the previous player step"},
        {"player_next", "ArrowRight", "ArrowRight keeps the next player step"},
    };
    return table;
}

static bool isDefaultAction(std::string_view action)
{
    const auto& table = LibraryDesk::defaultShortcuts;
    return std::any_of(table.begin(), table.end(), [&](const auto& entry) { return entry.first == action; });
}

// Replaces the whole "shortcuts" value, so the caller must pass the complete map; a binding left
// out of it is gone.
static void store(nlohmann::json& catalog, const std::map<std::string, std::string>& map)
{
    catalog["shortcuts"] = nlohmann::json{{"bindings", nlohmann::json(map)}};
}

void LibraryRules::setShortcut(nlohmann::json& catalog, std::string_view action, std::string_view keys)
{
    const std::string name = trimmed(action);
    const std::string chord = trimmed(keys);
    if (name.empty() || chord.empty())
        throw LibraryError("a shortcut needs an action and a key");
    if (!isDefaultAction(name))
        throw LibraryError("unknown shortcut: " + name);
    // The action's side of the fixed bindings: "zoom_nearest" with "Z" passes, with "X" it throws
    // its own sentence. Chords are compared exactly, so "z" is refused too.
    for (const auto& fixed : reserved())
        if (fixed.action == name && fixed.keys != chord)
            throw LibraryError(std::string(fixed.message));
    // The chord's side: "Z" asked for "record" finds "zoom_nearest" as its holder and throws "Z
    // keeps the zoom toggle".
    const auto& fixed = reserved();
    const auto holder = std::find_if(fixed.begin(), fixed.end(), [&](const ReservedShortcut& each) { return each.keys == chord; });
    if (holder != fixed.end() && holder->action != name)
        throw LibraryError(std::string(holder->message));

    auto map = shortcutMap(catalog);
    for (const auto& [other, otherKeys] : map) {
        // The exemption covers this one pair in either direction. An action's own entry is no
        // conflict either, so binding it again to the chord it has succeeds.
        const bool shared = (name == "record" && other == "stop") || (name == "stop" && other == "record");
        if (other != name && otherKeys == chord && !shared)
            throw LibraryError("that shortcut is already used by " + other);
    }
    map[name] = chord;
    store(catalog, map);
}

void LibraryRules::resetShortcuts(nlohmann::json& catalog)
{
    const auto& table = LibraryDesk::defaultShortcuts;
    store(catalog, std::map<std::string, std::string>(table.begin(), table.end()));
}

LibraryView LibraryDesk::setShortcut(const LegacyPaths& paths, std::string_view action, std::string_view keys,
    FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::setShortcut(catalog, action, keys); },
        LibraryScope::offers);
}

LibraryView LibraryDesk::resetShortcuts(const LegacyPaths& paths, FileManager& fileManager)
{
    return edit(paths, fileManager, {}, [&](nlohmann::json& catalog) { LibraryRules::resetShortcuts(catalog); },
        LibraryScope::offers);
}

} // namespace ostrel
