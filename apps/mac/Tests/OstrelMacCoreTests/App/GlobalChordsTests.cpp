/*
 * Checks how shortcut texts become chords of one X11 keysym and four modifier flags. keyCode
 * translates the name of the key, parse adds the modifiers and the command to perform, and resolve
 * lays the user's bindings over three defaults and drops chords that clash.
 */
#include "App/GlobalChords.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ::testing::ElementsAre;

GlobalChord chord(const char* perform, std::uint32_t keysym, bool command, bool control, bool shift, bool option)
{
    return GlobalChord{perform, keysym, command, control, shift, option};
}

TEST(GlobalChordsTests, KeyNamesBecomeKeysyms)
{
    // Letters give the lower-case keysym whatever their case. Function keys count up from F1, so
    // F5 is 0xffbe + 4 = 0xffc2, and they end at F12. Named keys must match in case: Space is
    // known, space is not.
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"A", 0x61}, {"r", 0x72}, {"KeyR", 0x72}, {"Digit1", 0x31}, {"1", 0x31}, {"0", 0x30}, {"`", 0x60},
        {"\\", 0x5c}, {"=", 0x3d}, {"Space", 0x20}, {"F1", 0xffbe}, {"F5", 0xffc2}, {"F12", 0xffc9},
        {"space", std::nullopt}, {"F13", std::nullopt}, {"Keyr", 0x72}, {"", std::nullopt}, {"é", std::nullopt},
        // The keys beyond the printable ones that the shortcut editor takes.
        {"Return", 0xff0d}, {"Enter", 0xff0d}, {"Tab", 0xff09}, {"Escape", 0xff1b}, {"Backspace", 0xff08},
        {"Delete", 0xffff}, {"Insert", 0xff63}, {"Home", 0xff50}, {"End", 0xff57}, {"PageUp", 0xff55},
        {"PageDown", 0xff56}, {"ArrowLeft", 0xff51}, {"ArrowUp", 0xff52}, {"ArrowRight", 0xff53}, {"ArrowDown", 0xff54},
        {"Left", std::nullopt}, {"return", std::nullopt},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GlobalChords::keyCode(name), code);
    }
}

TEST(GlobalChordsTests, ParsesTrimmedPiecesAndNeedsAModifier)
{
    EXPECT_EQ(GlobalChords::parse(" Ctrl + Shift + R ", "record"), chord("record", 0x72, false, true, true, false));
    EXPECT_EQ(GlobalChords::parse("Option+F5", "hide"), chord("hide", 0xffc2, false, false, false, true));
    EXPECT_EQ(GlobalChords::parse("CommandOrControl+Shift+Digit1", "x"),
        GlobalChords::parse("CommandOrControl+Shift+1", "x"));
    EXPECT_FALSE(GlobalChords::parse("R", "record"));
    // Shift does not count as the modifier a chord needs, since Shift+H is just a typed capital H.
    EXPECT_FALSE(GlobalChords::parse("Shift+H", "hide"));
    EXPECT_EQ(GlobalChords::parse("Ctrl+ArrowLeft", "hide"), chord("hide", 0xff51, false, true, false, false));
    EXPECT_FALSE(GlobalChords::parse(" + ", "hide"));
}

TEST(GlobalChordsTests, ResolvesThreeDefaultsAndRefusesConflictingChords)
{
    EXPECT_THAT(GlobalChords::resolve({}),
        ElementsAre(chord("record", 0x72, true, false, true, false), chord("hide", 0x68, true, false, true, false),
            chord("pause-prompter", 0x70, true, false, true, false)));

    // The new record chord takes the keys of hide's default. The earlier command keeps them and
    // hide is left out, so two chords remain.
    EXPECT_THAT(GlobalChords::resolve({{"record", "CommandOrControl+Shift+H"}}),
        ElementsAre(chord("record", 0x68, true, false, true, false),
            chord("pause-prompter", 0x70, true, false, true, false)));

    // A binding that cannot be parsed removes its command without going back to the default, as
    // for record and hide. A blank binding counts as unset, so the prompter keeps its default.
    EXPECT_THAT(GlobalChords::resolve({{"record", "R"}, {"bubble_hide", "Shift+H"}, {"pause", "  "}}),
        ElementsAre(chord("pause-prompter", 0x70, true, false, true, false)));
    // The commands differ, and sameKeys compares only the keysym and the modifiers.
    EXPECT_TRUE(chord("a", 1, true, false, false, false).sameKeys(chord("b", 1, true, false, false, false)));
}

} // namespace
} // namespace ostrel
