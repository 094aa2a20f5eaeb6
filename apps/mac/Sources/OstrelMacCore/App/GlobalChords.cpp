/*
 * Turns the user's shortcut bindings into the chords to hold system-wide. resolve walks the fixed
 * action list and takes each accelerator text from ShortcutDesk; parse splits that text into
 * modifiers and a final key, which keyCode looks up in one shared table. An action without a text
 * or a usable chord drops out and the rest go on, so the result can be shorter than the list and
 * must not be matched to it by position.
 */
#include "App/GlobalChords.hpp"

#include "App/AcceleratorText.hpp"
#include "App/ShortcutDesk.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <initializer_list>
#include <map>

namespace ostrel {

namespace {

// Letters map to their lower-case keysym: that is the symbol of the unshifted key, which is what
// the keyboard map is searched for when the grab is made.
const std::map<std::string, std::uint32_t, std::less<>>& codes()
{
    // Built once, on first use, and never deleted, so the returned reference stays valid even
    // while other static objects are destroyed at exit.
    static const auto* table = [] {
        auto* map = new std::map<std::string, std::uint32_t, std::less<>>;
        for (char letter = 'A'; letter <= 'Z'; ++letter)
            (*map)[std::string(1, letter)] = static_cast<std::uint32_t>(letter - 'A' + 'a');
        for (char digit = '0'; digit <= '9'; ++digit)
            (*map)[std::string(1, digit)] = static_cast<std::uint32_t>(digit);
        // For these ASCII marks, as for the digits, the keysym equals the character code.
        for (char mark : std::string_view("=-][';,/.\\`"))
            (*map)[std::string(1, mark)] = static_cast<std::uint32_t>(static_cast<unsigned char>(mark));
        (*map)["Space"] = 0x20;
        for (const auto& [name, keysym] : std::initializer_list<std::pair<const char*, std::uint32_t>> {
                 {"Return", 0xff0d}, {"Enter", 0xff0d}, {"Tab", 0xff09}, {"Escape", 0xff1b}, {"Backspace", 0xff08},
                 {"Delete", 0xffff}, {"Insert", 0xff63}, {"Home", 0xff50}, {"End", 0xff57}, {"PageUp", 0xff55},
                 {"PageDown", 0xff56}, {"ArrowLeft", 0xff51}, {"ArrowUp", 0xff52}, {"ArrowRight", 0xff53},
                 {"ArrowDown", 0xff54}})
            (*map)[name] = keysym;
        // F1 is 0xffbe and the numbers run on without a gap, so F12 is 0xffbe + 11 = 0xffc9.
        for (std::uint32_t number = 1; number <= 12; ++number)
            (*map)["F" + std::to_string(number)] = 0xffbe + number - 1;
        return map;
    }();
    return *table;
}

} // namespace

bool GlobalChord::sameKeys(const GlobalChord& other) const
{
    return keyCode == other.keyCode && command == other.command && control == other.control && shift == other.shift
        && option == other.option;
}

std::optional<std::uint32_t> GlobalChords::keyCode(std::string_view name)
{
    std::string key(name);
    // The exact lengths allow one byte after the prefix: "KeyR" becomes "R" and "Digit1" becomes
    // "1", while longer names that merely start alike go to the lookup whole.
    if ((key.size() == 4 && key.starts_with("Key")) || (key.size() == 6 && key.starts_with("Digit")))
        key = key.substr(key.size() - 1);
    // Only a single character is folded, so "r" finds "R"; longer names are matched with their
    // case, and "space" finds nothing.
    if (graphemeCount(key) == 1)
        key = AcceleratorText::upperCased(key);
    const auto found = codes().find(key);
    if (found == codes().end())
        return std::nullopt;
    return found->second;
}

std::optional<GlobalChord> GlobalChords::parse(std::string_view keys, std::string_view perform)
{
    std::vector<std::string> words;
    for (const std::string& piece : AcceleratorText::pieces(keys)) {
        std::string word = trimmed(piece);
        if (!word.empty())
            words.push_back(std::move(word));
    }
    // The check must come before words.back() and words.end() - 1 below, which both need at least
    // one word.
    if (words.empty())
        return std::nullopt;
    // The last word is the key and the words before it are read as modifiers, so "R+Shift" gives
    // none: "Shift" is not a key name.
    const auto code = keyCode(words.back());
    if (!code)
        return std::nullopt;
    const AcceleratorText::Modifiers flags =
        AcceleratorText::modifiers(std::vector<std::string>(words.begin(), words.end() - 1));
    // A system-wide grab of a bare or shifted key would take it from ordinary typing in other
    // applications.
    if (!flags.command && !flags.control && !flags.option)
        return std::nullopt;
    return GlobalChord{std::string(perform), *code, flags.command, flags.control, flags.shift, flags.option};
}

std::vector<GlobalChord> GlobalChords::resolve(const ShortcutBindings& bindings)
{
    std::vector<GlobalChord> result;
    for (const auto& [binding, perform] : actions) {
        const auto keys = ShortcutDesk::chord(binding, bindings);
        if (!keys)
            continue;
        const auto chord = parse(*keys, perform);
        if (!chord)
            continue;
        // The earlier action wins: if "record" and "pause" have the same keys, "record" keeps them
        // and "pause" gets no chord.
        const bool taken = std::any_of(
            result.begin(), result.end(), [&chord](const GlobalChord& held) { return held.sameKeys(*chord); });
        if (!taken)
            result.push_back(*chord);
    }
    return result;
}

} // namespace ostrel
