/*
 * Turns a key press into a command name, using the user's bindings first, then the defaults, then
 * a few fixed keys. match() walks the binding table, tests each chord against the press and asks
 * whether the page, typing and the menu bar permit it. The shuttle and frame-step lookups are
 * separate entry points that first run match() themselves, so a bound key keeps its command.
 * Nothing is stored between calls; page, review and recording state arrive as arguments.
 */
#include "App/ShortcutDesk.hpp"

#include "App/AcceleratorText.hpp"
#include "Library/LibraryShortcut.hpp"
#include "Support/Text.hpp"

#include <array>

namespace ostrel {

namespace {

// The binding is the key looked up in the user's shortcuts and the defaults; the command is what
// match() returns. They can differ, as in "pause" and "pause-prompter".
struct BindingRow {
    std::string_view binding;
    std::string_view command;
};

// In priority order: the first matching binding wins.
constexpr std::array<BindingRow, 13> bindingRows{{
    {"record", "record"},
    {"stop", "stop"},
    {"go_live", "go-live"},
    {"bubble_hide", "hide"},
    {"pause", "pause-prompter"},
    {"library", "screen-library"},
    {"editor", "screen-editor"},
    {"zoom_nearest", "zoom"},
    {"seek_prev", "seek-prev"},
    {"seek_next", "seek-next"},
    {"player_prev", "player-prev"},
    {"player_next", "player-next"},
    {"player_play", "player-play"},
}};

bool sameText(std::string_view a, std::string_view b)
{
    return AcceleratorText::lowerCased(a) == AcceleratorText::lowerCased(b);
}

// Accepts a plain key name in either letter case, the "KeyZ" form for a single letter, and "Space"
// and " " as the same key whichever side uses which.
bool keyMatches(std::string_view word, const ChordPress& press)
{
    if (sameText(word, press.key))
        return true;
    if (word.size() == 4 && word.starts_with("Key") && sameText(word.substr(3), press.key))
        return true;
    return (word == "Space" && press.key == " ") || (press.key == "Space" && word == " ");
}

bool sameChord(std::string_view a, std::string_view b)
{
    // Equal text counts as the same chord even when it does not parse; otherwise both must parse
    // to the same character and modifiers.
    if (a == b)
        return true;
    const auto left = MenuKeys::parse(a);
    const auto right = MenuKeys::parse(b);
    return left && right && left->character == right->character && left->command == right->command
        && left->shift == right->shift && left->option == right->option && left->control == right->control;
}

bool ownsMenuKey(std::string_view keys)
{
    const auto key = MenuKeys::parse(keys);
    return key && ShortcutDesk::menuEquivalent(*key);
}

bool menuOwns(std::string_view binding, std::string_view keys, const ShortcutBindings& bindings)
{
    if (binding == "record" || binding == "go_live" || binding == "bubble_hide" || binding == "pause"
        || binding == "library" || binding == "editor")
        return ownsMenuKey(keys);
    // A stop chord equal to the record chord is left to the menu, since that key already belongs
    // to the record item. A stop chord of its own is handled here.
    if (binding == "stop") {
        const auto recordKeys = ShortcutDesk::chord("record", bindings);
        return recordKeys && sameChord(keys, *recordKeys) && ownsMenuKey(keys);
    }
    return false;
}

bool onTakePage(std::string_view section, bool reviewing)
{
    return section == "editor" || section == "library" || reviewing;
}

bool allowed(std::string_view binding, const ChordPress& press, std::string_view section, bool reviewing)
{
    // While text is being typed, just these four bindings stay live, so a single-letter binding
    // for another command cannot swallow the letter.
    if (press.typing)
        return binding == "record" || binding == "stop" || binding == "go_live" || binding == "bubble_hide";
    // Narrower than the seek and player keys below: the library page without a review allows those
    // but not zoom.
    if (binding == "zoom_nearest")
        return section == "editor" || reviewing;
    if (binding == "seek_prev" || binding == "seek_next" || binding == "player_prev" || binding == "player_next"
        || binding == "player_play")
        return onTakePage(section, reviewing);
    return true;
}

bool plain(const ChordPress& press)
{
    return !press.command && !press.control && !press.option && !press.shift;
}

std::optional<std::string> builtIn(const ChordPress& press, std::string_view section, bool reviewing, bool recording)
{
    // A key name of several characters, such as "Enter", cannot be one of these letter keys.
    if (press.typing || graphemeCount(press.key) != 1)
        return std::nullopt;
    const std::string key = AcceleratorText::upperCased(press.key);
    if (key == "Z" && (press.command || press.control) && !press.shift && !press.option
        && (section == "editor" || reviewing))
        return "undo-zoom";
    if (key == "C" && plain(press) && !recording && (section == "quick" || section == "studio"))
        return "camera-home";
    if (key == "F" && plain(press) && section == "studio")
        return "fit";
    return std::nullopt;
}

// The shuttle and frame-step keys share one gate: the take pages, no typing, no Command, Control
// or Option, and a user binding of the same press wins.
bool transportOpen(const ChordPress& press, const ShortcutBindings& bindings, std::string_view section,
    bool reviewing, bool recording)
{
    if (press.typing || press.command || press.control || press.option || !onTakePage(section, reviewing))
        return false;
    ChordPress fresh = press;
    // match() refuses repeats, so a held key would look unbound and the shuttle could take over a
    // press the user bound. Clearing the flag on a copy asks about the key itself.
    fresh.repeating = false;
    // A binding that matches but is not allowed on this page does not close the gate: with
    // zoom_nearest on "j" in the library and no review, match() gives none and "j" still shuttles.
    return !ShortcutDesk::match(fresh, bindings, section, reviewing, recording);
}

} // namespace

std::optional<std::string> ShortcutDesk::defaultKeys(std::string_view bindingID)
{
    for (const auto& [action, keys] : LibraryDesk::defaultShortcuts) {
        if (action == bindingID)
            return keys;
    }
    return std::nullopt;
}

std::optional<std::string> ShortcutDesk::chord(std::string_view bindingID, const ShortcutBindings& bindings)
{
    const auto found = bindings.find(std::string(bindingID));
    if (found != bindings.end()) {
        std::string keys = trimmed(found->second);
        // A blank user entry falls back to the default keys, so clearing the text does not unbind
        // the action.
        if (!keys.empty())
            return keys;
    }
    return defaultKeys(bindingID);
}

bool ShortcutDesk::matches(std::string_view keys, const ChordPress& press)
{
    if (press.repeating)
        return false;
    const std::vector<std::string> words = AcceleratorText::pieces(keys);
    // The steps below take the last piece as the key and the ones before it as modifiers, which
    // needs at least one piece.
    if (words.empty())
        return false;
    const AcceleratorText::Modifiers wanted =
        AcceleratorText::modifiers(std::vector<std::string>(words.begin(), words.end() - 1));
    // Shift and Option must agree exactly in both directions; an extra one held down is a
    // different chord.
    if (press.shift != wanted.shift || press.option != wanted.option)
        return false;
    // A chord asking for Command is also met by Control, while one asking for Control alone
    // refuses Command. A chord with neither refuses both.
    if (wanted.command) {
        if (!press.command && !press.control)
            return false;
    } else if (wanted.control) {
        if (!press.control || press.command)
            return false;
    } else if (press.command || press.control) {
        return false;
    }
    return keyMatches(words.back(), press);
}

std::optional<std::string> ShortcutDesk::match(const ChordPress& press, const ShortcutBindings& bindings,
    std::string_view section, bool reviewing, bool recording, bool menuBar)
{
    if (press.repeating)
        return std::nullopt;
    bool anyCandidate = false;
    for (const BindingRow& row : bindingRows) {
        const auto keys = chord(row.binding, bindings);
        if (!keys || !matches(*keys, press))
            continue;
        // Noted before the permission test, so a bound chord that is refused here, or left to the
        // menu, still blocks the built-in keys below. The loop goes on, because a later row with
        // the same chord may be allowed.
        anyCandidate = true;
        if (!(menuBar && menuOwns(row.binding, *keys, bindings)) && allowed(row.binding, press, section, reviewing))
            return std::string(row.command);
    }
    if (anyCandidate)
        return std::nullopt;
    return builtIn(press, section, reviewing, recording);
}

std::optional<std::string> ShortcutDesk::shuttle(const ChordPress& press, const ShortcutBindings& bindings,
    std::string_view section, bool reviewing, bool recording)
{
    if (!transportOpen(press, bindings, section, reviewing, recording))
        return std::nullopt;
    // Shift is not tested by the gate, so "J" and "j" both shuttle; frameStep refuses Shift
    // itself. Repeats pass in both.
    const std::string key = AcceleratorText::lowerCased(press.key);
    if (key == "j")
        return "shuttle-reverse";
    if (key == "k")
        return "shuttle-pause";
    if (key == "l")
        return "shuttle-forward";
    return std::nullopt;
}

std::optional<std::string> ShortcutDesk::frameStep(const ChordPress& press, const ShortcutBindings& bindings,
    std::string_view section, bool reviewing, bool recording)
{
    if (press.shift || !transportOpen(press, bindings, section, reviewing, recording))
        return std::nullopt;
    if (press.key == ",")
        return "frame-back";
    if (press.key == ".")
        return "frame-forward";
    return std::nullopt;
}

bool ShortcutDesk::editsTake(std::string_view id)
{
    // These are command names as match() returns them, not binding ids: "zoom" is listed,
    // "zoom_nearest" would give false.
    return id == "zoom" || id == "undo-zoom" || id == "seek-prev" || id == "seek-next" || id == "player-prev"
        || id == "player-next" || id == "player-play";
}

bool ShortcutDesk::menuEquivalent(const MenuKey& key)
{
    // Shift alone is not enough, so a binding such as Shift with a letter stays with match() even
    // when the menu bar is in use.
    return key.command || key.control || key.option;
}

} // namespace ostrel
