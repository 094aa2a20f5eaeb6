// The key equivalents of the menu bar: for each of eight menu actions the user's binding or a
// built-in default, parsed from its accelerator text and titled with the usual modifier symbols.
// Pure functions; safe from any thread. Nothing fails loudly: a text that cannot serve as a menu
// key gives none.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct MenuKey {
    std::string character; // one character, upper case
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;
    std::string title; // the chord in display symbols, "⌘⇧R"
    bool operator==(const MenuKey&) const = default;
};

using ShortcutBindings = std::map<std::string, std::string>;

namespace MenuKeys {

enum class Action { record, goLive, camera, hide, fit, prompterPause, library, editor };

[[nodiscard]] std::string_view rawValue(Action action);
[[nodiscard]] std::optional<Action> action(std::string_view rawValue);
// The accelerator text in force: the user's binding (trimmed) when the action has a binding id and
// it is not blank, else the action's default. `camera` and `fit` always use their defaults.
[[nodiscard]] std::string binding(const ShortcutBindings& bindings, Action action);
// Absent when the text has no pieces or its last piece is not exactly one character.
[[nodiscard]] std::optional<MenuKey> parse(std::string_view text);
[[nodiscard]] std::optional<MenuKey> resolve(const ShortcutBindings& bindings, Action action);

} // namespace MenuKeys
} // namespace ostrel
