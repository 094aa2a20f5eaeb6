// The words of an accelerator text such as "CommandOrControl+Shift+R", shared by the menu keys,
// the in-app matcher and the global hot keys so that the three read the modifier words alike.
// Pure functions; safe from any thread; nothing throws.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::AcceleratorText {

enum class Modifier { command, control, shift, option, other };

// Split at every "+", dropping empty pieces; the pieces are not trimmed.
[[nodiscard]] std::vector<std::string> pieces(std::string_view text);
// Exact, with case: "CommandOrControl", "Command", "Cmd" and "Super" are the command word;
// "Control"/"Ctrl", "Shift", "Alt"/"Option" the others; any other word is `other`.
[[nodiscard]] Modifier modifier(std::string_view word);
// Unicode upper and lower case (full mappings, through ICU); invalid UTF-8 comes back unchanged.
[[nodiscard]] std::string upperCased(std::string_view text);
[[nodiscard]] std::string lowerCased(std::string_view text);
// The first code point of `text`, or "" for the empty text.
[[nodiscard]] std::string firstScalar(std::string_view text);

struct Modifiers {
    bool command = false;
    bool control = false;
    bool shift = false;
    bool option = false;
};
// The flags named by the modifier words among `words`; other words are ignored.
[[nodiscard]] Modifiers modifiers(const std::vector<std::string>& words);

} // namespace ostrel::AcceleratorText
