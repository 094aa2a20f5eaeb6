/*
 * Finds the accelerator text in force for a menu action and turns it into a menu key. A constant
 * table gives each action its raw name, binding id and default; binding chooses between the user's
 * text and that default, and parse reads the modifiers, the key and the display title from the
 * chosen text. resolve joins the two steps.
 */
#include "App/MenuKeys.hpp"

#include "App/AcceleratorText.hpp"
#include "Support/Text.hpp"

#include <array>

namespace ostrel {

namespace {

struct ActionRow {
    MenuKeys::Action action;
    std::string_view raw;
    std::string_view bindingID; // empty: the action always uses its default
    std::string_view fallback;
};

// The rows must stay in the order of the Action enumerators, because row() uses the enumerator's
// value as the index.
constexpr std::array<ActionRow, 8> actionRows{{
    {MenuKeys::Action::record, "record", "record", "CommandOrControl+Shift+R"},
    {MenuKeys::Action::goLive, "goLive", "go_live", "CommandOrControl+Shift+L"},
    {MenuKeys::Action::camera, "camera", "", "C"},
    {MenuKeys::Action::hide, "hide", "bubble_hide", "CommandOrControl+Shift+H"},
    {MenuKeys::Action::fit, "fit", "", "F"},
    {MenuKeys::Action::prompterPause, "prompterPause", "pause", "CommandOrControl+Shift+P"},
    {MenuKeys::Action::library, "library", "library", "CommandOrControl+Shift+Y"},
    {MenuKeys::Action::editor, "editor", "editor", "CommandOrControl+Shift+E"},
}};

const ActionRow& row(MenuKeys::Action action)
{
    // For example, hide has the value 3 and finds the fourth row. A value without a row makes `at`
    // throw rather than read past the table.
    return actionRows.at(static_cast<std::size_t>(action));
}

// Modifiers become their symbols and a single character is upper-cased; longer words pass
// unchanged.
std::string symbol(const std::string& word)
{
    switch (AcceleratorText::modifier(word)) {
    case AcceleratorText::Modifier::command: return "⌘";
    case AcceleratorText::Modifier::control: return "⌃";
    case AcceleratorText::Modifier::shift: return "⇧";
    case AcceleratorText::Modifier::option: return "⌥";
    case AcceleratorText::Modifier::other: break;
    }
    return graphemeCount(word) == 1 ? AcceleratorText::upperCased(word) : word;
}

} // namespace

std::string_view MenuKeys::rawValue(Action action)
{
    return row(action).raw;
}

std::optional<MenuKeys::Action> MenuKeys::action(std::string_view raw)
{
    // The match is exact and case-sensitive: "goLive" is found, "golive" is not.
    for (const ActionRow& entry : actionRows) {
        if (entry.raw == raw)
            return entry.action;
    }
    return std::nullopt;
}

std::string MenuKeys::binding(const ShortcutBindings& bindings, Action action)
{
    const ActionRow& entry = row(action);
    if (!entry.bindingID.empty()) {
        const auto found = bindings.find(std::string(entry.bindingID));
        if (found != bindings.end()) {
            // A binding of blanks only counts as unset and falls through to the default, so
            // clearing the text does not leave the action without a key.
            std::string text = trimmed(found->second);
            if (!text.empty())
                return text;
        }
    }
    return std::string(entry.fallback);
}

std::optional<MenuKey> MenuKeys::parse(std::string_view text)
{
    std::vector<std::string> words = AcceleratorText::pieces(text);
    // The empty test must come first, since back() needs an element. Named keys such as "Space" or
    // "F5" are longer than one character and give none here, though GlobalChords accepts them.
    if (words.empty() || graphemeCount(words.back()) != 1)
        return std::nullopt;
    MenuKey key;
    key.character = AcceleratorText::firstScalar(AcceleratorText::upperCased(words.back()));
    const AcceleratorText::Modifiers flags =
        AcceleratorText::modifiers(std::vector<std::string>(words.begin(), words.end() - 1));
    key.command = flags.command;
    key.control = flags.control;
    key.option = flags.option;
    key.shift = flags.shift;
    // The title follows the order of the text, not a fixed order of modifiers:
    // "CommandOrControl+Shift+R" gives "⌘⇧R", and "Shift+CommandOrControl+R" gives "⇧⌘R".
    for (const std::string& word : words)
        key.title += symbol(word);
    return key;
}

std::optional<MenuKey> MenuKeys::resolve(const ShortcutBindings& bindings, Action action)
{
    // A user binding that does not parse gives none; the default replaces only a missing or blank
    // one.
    return parse(binding(bindings, action));
}

} // namespace ostrel
