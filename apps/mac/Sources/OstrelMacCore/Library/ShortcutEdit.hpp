// Changing the shortcut table: the six fixed bindings, the rule that binds a chord to an action
// with its conflict checks, the reset to the defaults, and the desk operations of the settings
// page that run them in one catalog transaction each. The table itself, its defaults and the
// go-live repair live in LibraryShortcut.hpp.
//
// setShortcut throws LibraryError; the reset never fails; the desk operations pass on the
// transaction's own failures. Caller's thread.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;
struct LegacyPaths;
struct LibraryView;

struct ReservedShortcut {
    std::string_view action;
    std::string_view keys;
    std::string_view message; // the sentence that refuses moving it, or taking its chord
};

namespace LibraryRules {

[[nodiscard]] const std::vector<ReservedShortcut>& reserved();

// Binds the trimmed chord to the trimmed action. Throws "a shortcut needs an action and a key",
// "unknown shortcut: <action>", a fixed binding's sentence, or "that shortcut is already used by
// <action>" ("record" and "stop" may share).
void setShortcut(nlohmann::json& catalog, std::string_view action, std::string_view keys);

void resetShortcuts(nlohmann::json& catalog);

} // namespace LibraryRules

namespace LibraryDesk {
// Each returns the catalog's offers as written (LibraryScope::offers): the shortcuts, no take.
LibraryView setShortcut(const LegacyPaths& paths, std::string_view action, std::string_view keys,
    FileManager& fileManager);
LibraryView resetShortcuts(const LegacyPaths& paths, FileManager& fileManager);
} // namespace LibraryDesk

} // namespace ostrel
