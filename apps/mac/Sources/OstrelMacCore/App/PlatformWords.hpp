// The few words in which this system differs from the platform the studio's texts name: keys
// written as Linux desktops write them ("Ctrl+Shift+R", not modifier symbols or the accelerator
// text "CommandOrControl+Shift+R"), and one table of platform words (the file manager for Finder,
// this computer for this Mac, the keyring for the Keychain, ...). The studio's texts stay as they
// are everywhere else; a page runs a text of its own through `said` where it shows it, never a
// person's own words (titles, chat, file names). Pure functions; safe from any thread; nothing
// throws.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace ostrel {

struct MenuKey;

namespace PlatformWords {

struct Word {
    std::string_view theirs; // as the studio's texts say it
    std::string_view ours;   // as this system says it
};

// The table, a longer phrase before any shorter one inside it; the phrases are matched with case.
[[nodiscard]] std::span<const Word> table();
// `text` with every phrase of the table replaced by this system's, left to right.
[[nodiscard]] std::string said(std::string_view text);

// A chord in Linux desktop words, modifiers in the order Ctrl, Alt, Shift, Super and then the key:
// the Command modifier is Ctrl, Control is Super and Option is Alt; a one-character key is upper
// case and the arrow keys are Left, Right, Up and Down. "F" stays "F".
[[nodiscard]] std::string keys(const MenuKey& key);
// An accelerator text as `keys` writes it ("CommandOrControl+Shift+R" reads "Ctrl+Shift+R"); a
// text that is not a chord (no pieces, or a word that is not a key) comes back as it is.
[[nodiscard]] std::string keys(std::string_view accelerator);
// A chord typed in those words, back in the words the shortcut store keeps: "Ctrl" and "Control"
// become "CommandOrControl", "Super" and "Meta" become "Control", a last piece "Left" becomes
// "ArrowLeft" (and so on); other pieces stay as typed.
[[nodiscard]] std::string storedKeys(std::string_view shown);

} // namespace PlatformWords
} // namespace ostrel
