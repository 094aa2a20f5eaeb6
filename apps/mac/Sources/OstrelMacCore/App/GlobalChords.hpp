// Which bindings become system-wide hot keys and how their accelerator texts become key chords.
// Keys are named by X keysyms (the key's unshifted symbol), the form the hot-key layer grabs;
// "Command" and "CommandOrControl" are the Ctrl key and "Control" is the Super key there. Pure
// functions; safe from any thread; nothing throws.
#pragma once

#include "App/MenuKeys.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

struct GlobalChord {
    std::string perform; // the command id to run
    std::uint32_t keyCode = 0; // X keysym
    bool command = false;
    bool control = false;
    bool shift = false;
    bool option = false;

    // Same key and modifiers; the command id is not compared.
    [[nodiscard]] bool sameKeys(const GlobalChord& other) const;
    bool operator==(const GlobalChord&) const = default;
};

namespace GlobalChords {

// (binding id, command id) of the bindings that become hot keys, in order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> actions{
    {{"record", "record"}, {"bubble_hide", "hide"}, {"pause", "pause-prompter"}}};

// The keysym of a key name: "KeyR" and "Digit1" are reduced to their last character, one
// character is upper-cased; then the 75 known names (letters, digits, punctuation, "Space",
// "F1" to "F12", "Return" or "Enter", "Tab", "Escape", "Backspace", "Delete", "Insert", "Home",
// "End", "PageUp", "PageDown" and the four "Arrow…" keys), exactly; none for any other name.
[[nodiscard]] std::optional<std::uint32_t> keyCode(std::string_view name);
// Pieces are trimmed; a chord needs Command, Control or Option, so a key alone or with Shift
// only gives none.
[[nodiscard]] std::optional<GlobalChord> parse(std::string_view keys, std::string_view perform);
// One chord per action whose keys parse; a chord whose keys an earlier one already holds is left
// out.
[[nodiscard]] std::vector<GlobalChord> resolve(const ShortcutBindings& bindings);

} // namespace GlobalChords
} // namespace ostrel
