/*
 * Rewrites the studio's texts and key chords in Linux desktop words, and turns a typed chord back
 * into stored words. `said` scans a text against the phrase table, while both `keys` overloads end
 * in `chord`, which alone decides the modifier order. `storedKeys` runs the other way and reads
 * the same arrow-name pairs from right to left. The tables are constants, so calls share no
 * changing state.
 */
#include "App/PlatformWords.hpp"

#include "App/AcceleratorText.hpp"
#include "App/MenuKeys.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

// The array size must match the number of rows. A spare element would have an empty `theirs`,
// which matches at every position and moves `said` forward by nothing, so its loop would never
// end.
constexpr std::array<PlatformWords::Word, 11> words {{
    {"Reveal in Finder", "Show in Files"},
    {"Hide Finder windows", "Hide file manager windows"},
    {"Finder windows", "File manager windows"},
    {"this Mac", "this computer"},
    {"the Keychain", "the keyring"},
    {"Allow asks macOS. Open Settings opens that Privacy pane.",
        "Linux asks nobody: Open Settings says what to change, such as the video group or the sound server."},
    {"until macOS allows this app", "until this user has access (Settings › General says what to change)"},
    {"in Applications", "in its install folder"},
    {"Native Mac", "Native Linux"},
    {"Command-scroll", "Ctrl+scroll"},
    {"Command-click", "Ctrl+click"},
}};

// Key names of the accelerator texts that Linux desktops write differently.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> keyNames {{
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
}};

// Takes flags, not a list, so the order in which modifiers were written is lost on purpose: shift
// and control with "R" always give "Shift+Super+R".
std::string chord(bool command, bool option, bool shift, bool control, std::string_view key)
{
    std::string text;
    const auto add = [&text](std::string_view piece) {
        if (!text.empty())
            text += '+';
        text += piece;
    };
    if (command)
        add("Ctrl");
    if (option)
        add("Alt");
    if (shift)
        add("Shift");
    if (control)
        add("Super");
    add(key);
    return text;
}

} // namespace

std::span<const PlatformWords::Word> PlatformWords::table()
{
    return words;
}

std::string PlatformWords::said(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const Word* found = nullptr;
        for (const Word& word : words) {
            // The first matching row wins, so of two phrases with the same beginning the longer
            // has to stand first. In "on this Mac" three bytes are copied singly, then the match
            // at 3 adds "this computer" and moves `at` by 8 to the end. Replacements are not
            // scanned again.
            if (text.substr(at).starts_with(word.theirs)) {
                found = &word;
                break;
            }
        }
        if (!found) {
            out += text[at++];
            continue;
        }
        out += found->ours;
        at += found->theirs.size();
    }
    return out;
}

std::string PlatformWords::keys(const MenuKey& key)
{
    return chord(key.command, key.option, key.shift, key.control, key.character);
}

std::string PlatformWords::keys(std::string_view accelerator)
{
    const std::vector<std::string> pieces = AcceleratorText::pieces(accelerator);
    // Has to come before `pieces.end() - 1` below, which is invalid for an empty vector.
    if (pieces.empty())
        return std::string(accelerator);
    const std::vector<std::string> modifiers(pieces.begin(), pieces.end() - 1);
    const bool modifiersOnly = std::all_of(modifiers.begin(), modifiers.end(),
        [](const std::string& piece) { return AcceleratorText::modifier(piece) != AcceleratorText::Modifier::other; });
    if (!modifiersOnly)
        return std::string(accelerator);
    const AcceleratorText::Modifiers flags = AcceleratorText::modifiers(modifiers);
    // Only a key of one grapheme is raised, so "r" becomes "R" while a longer key name keeps its
    // spelling and can still match `keyNames`.
    std::string key = graphemeCount(pieces.back()) == 1 ? AcceleratorText::upperCased(pieces.back()) : pieces.back();
    for (const auto& [theirs, ours] : keyNames) {
        if (key == theirs)
            key = ours;
    }
    return chord(flags.command, flags.option, flags.shift, flags.control, key);
}

std::string PlatformWords::storedKeys(std::string_view shown)
{
    const std::vector<std::string> pieces = AcceleratorText::pieces(shown);
    std::string text;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        std::string piece = pieces[index];
        // The last piece is the key and is never read as a modifier. Each piece is translated
        // once, from what was typed: Super, Ctrl, Left gives "Control+CommandOrControl+ArrowLeft",
        // and the "Control" made from Super is not translated a second time.
        if (index + 1 < pieces.size()) {
            if (piece == "Ctrl" || piece == "Control")
                piece = "CommandOrControl";
            else if (piece == "Super" || piece == "Meta")
                piece = "Control";
        }
        for (const auto& [theirs, ours] : keyNames) {
            if (index + 1 == pieces.size() && piece == ours)
                piece = theirs;
        }
        if (!text.empty())
            text += '+';
        text += piece;
    }
    return text;
}

} // namespace ostrel
