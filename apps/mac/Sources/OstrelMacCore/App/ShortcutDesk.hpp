// The in-app shortcut rules: whether a key press means a command on the page on screen, given the
// user's bindings, the focused page, a take under review, a running recording and whether the user
// is typing. Chords that the menu bar owns as key equivalents are left to the menu bar of a window
// that has one. Pure functions; safe from any thread; nothing throws.
#pragma once

#include "App/MenuKeys.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct ChordPress {
    std::string key; // "Space", "ArrowLeft", or the characters of the key (Shift applied)
    bool command = false;
    bool control = false;
    bool shift = false;
    bool option = false;
    bool repeating = false;
    bool typing = false; // a text field has the keyboard focus
    bool operator==(const ChordPress&) const = default;
};

namespace ShortcutDesk {

// The command a press means, or none. `section` is the focused page id ("editor", "library", ...).
// `menuBar` says whether the press's window shows the menu bar: a window without one (the
// prompter) has no menu to leave the menu's chords to, so they are matched here.
[[nodiscard]] std::optional<std::string> match(const ChordPress& press, const ShortcutBindings& bindings,
    std::string_view section, bool reviewing, bool recording, bool menuBar = true);
// J, K and L as shuttle commands in the editor, the library or a review, repeats included, unless
// the user bound the key to something else.
[[nodiscard]] std::optional<std::string> shuttle(const ChordPress& press, const ShortcutBindings& bindings,
    std::string_view section, bool reviewing, bool recording);
// "," and "." as frame steps, under the shuttle's rules but without Shift.
[[nodiscard]] std::optional<std::string> frameStep(const ChordPress& press, const ShortcutBindings& bindings,
    std::string_view section, bool reviewing, bool recording);
// Whether a press fits an accelerator text; a repeat never does. "CommandOrControl" accepts
// Command, Control or both.
[[nodiscard]] bool matches(std::string_view keys, const ChordPress& press);
// The commands that act on the take or sequence on screen; they are posted, not performed.
[[nodiscard]] bool editsTake(std::string_view commandID);
[[nodiscard]] bool menuEquivalent(const MenuKey& key);
// The catalog's default keys of a binding id (its first row), none for an unknown id.
[[nodiscard]] std::optional<std::string> defaultKeys(std::string_view bindingID);
// The keys in force for a binding id: the user's (trimmed) when not blank, else the default.
[[nodiscard]] std::optional<std::string> chord(std::string_view bindingID, const ShortcutBindings& bindings);

} // namespace ShortcutDesk
} // namespace ostrel
