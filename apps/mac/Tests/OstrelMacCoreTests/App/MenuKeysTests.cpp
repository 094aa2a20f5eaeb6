/*
 * Checks how accelerator texts become menu keys with a character, modifier flags and a title of
 * symbols. binding picks the text for an action, either the user's or the default, parse reads
 * such a text, and resolve gives the finished key for an action.
 */
#include "App/MenuKeys.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct ParseCase {
    const char* text;
    // Empty where the text cannot serve as a menu key.
    std::optional<MenuKey> key;
};

MenuKey key(const char* character, bool command, bool shift, bool option, bool control, const char* title)
{
    return MenuKey{character, command, shift, option, control, title};
}

TEST(MenuKeysTests, ParsesTheAcceleratorGrammar)
{
    // The title follows the pieces in the order written. Modifier names must match in case, so
    // shift sets no flag and lands in the title as plain text. Empty pieces between plus signs are
    // skipped, but a last piece that is empty or longer than one character is refused. Nothing is
    // trimmed here, so the space in "Shift+ R" makes its key two characters long.
    const ParseCase cases[] = {
        {"CommandOrControl+Shift+R", key("R", true, true, false, false, "⌘⇧R")},
        {"C", key("C", false, false, false, false, "C")},
        {"c", key("C", false, false, false, false, "C")},
        {"Ctrl+Alt+D", key("D", false, false, true, true, "⌃⌥D")},
        {"Super+Option+Control+Shift+k", key("K", true, true, true, true, "⌘⌥⌃⇧K")},
        {"shift+r", key("R", false, false, false, false, "shiftR")},
        {"Cmd++X", key("X", true, false, false, false, "⌘X")},
        {"é", key("É", false, false, false, false, "É")},
        {"Space", std::nullopt},
        {"ArrowLeft", std::nullopt},
        {"F5", std::nullopt},
        {"KeyR", std::nullopt},
        {"Digit1", std::nullopt},
        {"CommandOrControl+", std::nullopt},
        {"+", std::nullopt},
        {"", std::nullopt},
        {"Ctrl+Alt+Delete", std::nullopt},
        {"Shift+ R", std::nullopt},
    };
    for (const ParseCase& entry : cases) {
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(MenuKeys::parse(entry.text), entry.key);
    }
}

TEST(MenuKeysTests, BlankUserBindingsFallBackAndFixedActionsIgnoreBindings)
{
    // record is blank and falls back to its default, and go_live loses its surrounding white
    // space. camera and fit are fixed, so X and Y have no effect.
    const ShortcutBindings bindings{{"record", "   "}, {"go_live", " Ctrl+G \n"}, {"camera", "X"}, {"fit", "Y"}};
    EXPECT_EQ(MenuKeys::binding(bindings, MenuKeys::Action::record), "CommandOrControl+Shift+R");
    EXPECT_EQ(MenuKeys::binding(bindings, MenuKeys::Action::goLive), "Ctrl+G");
    EXPECT_EQ(MenuKeys::binding(bindings, MenuKeys::Action::camera), "C");
    EXPECT_EQ(MenuKeys::binding(bindings, MenuKeys::Action::fit), "F");
    EXPECT_EQ(MenuKeys::binding({}, MenuKeys::Action::prompterPause), "CommandOrControl+Shift+P");
    EXPECT_EQ(MenuKeys::resolve({}, MenuKeys::Action::editor)->title, "⌘⇧E");
    EXPECT_EQ(MenuKeys::action("prompterPause"), MenuKeys::Action::prompterPause);
    EXPECT_FALSE(MenuKeys::action("pause"));
}

} // namespace
} // namespace ostrel
