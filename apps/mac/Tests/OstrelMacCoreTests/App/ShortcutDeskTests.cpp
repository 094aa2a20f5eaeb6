/*
 * Runs tables of key presses through ShortcutDesk and compares the command that comes back, or its
 * absence, with the one each row expects. The small builders make a ChordPress, a Situation
 * supplies the page and the review and recording flags, and the bindings of a row stand for what
 * the user saved. The desk is asked through static calls that get their whole input as arguments,
 * so rows and tests do not depend on their order. Shuttle and frame-step keys have their own entry
 * points and are tested apart from match, including how a user binding on the same key affects
 * them.
 */
#include "App/ShortcutDesk.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// A row that writes {} gets these defaults: the studio page, no review, no recording. Rows fill
// the fields by position, so {"quick", true} is a review on the quick page and {"studio", false,
// true} is a recording on the studio page. Reordering the fields would silently change what the
// rows mean.
struct Situation {
    std::string section = "studio";
    bool reviewing = false;
    bool recording = false;
};

// The flags are positional: press("R", true, false, true) is Command+Shift+R and press("Y", false,
// true, true) is Control+Shift+Y. The key is stored as written; an upper-case letter does not set
// shift.
ChordPress press(std::string key, bool command = false, bool control = false, bool shift = false, bool option = false)
{
    ChordPress p;
    p.key = std::move(key);
    p.command = command;
    p.control = control;
    p.shift = shift;
    p.option = option;
    return p;
}

// Takes its press by value and returns the changed copy, so it can wrap another builder, as in
// typed(press("Space")).
ChordPress typed(ChordPress p)
{
    p.typing = true;
    return p;
}

// Marks the press as the automatic repeat of a key that is held down, not a first press.
ChordPress held(ChordPress p)
{
    p.repeating = true;
    return p;
}

// One table row. A command of std::nullopt means the desk must leave the press alone. Rows are
// filled by position, so the field order is part of every table.
struct MatchCase {
    const char* label;
    ChordPress press;
    Situation situation;
    ShortcutBindings bindings;
    std::optional<std::string> command;
};

// Leaves the last parameter of ShortcutDesk::match at its default, which acts as a window with a
// menu bar. The test for windows without one relies on this for its second check.
std::optional<std::string> match(const MatchCase& entry)
{
    return ShortcutDesk::match(entry.press, entry.bindings, entry.situation.section, entry.situation.reviewing,
        entry.situation.recording);
}

TEST(ShortcutDeskTests, MatchesTheDefaultBindingsOnTheirPages)
{
    // The first three rows press chords that do have default bindings, yet expect nothing, because
    // the menu bar runs them and the monitor must not claim the same press. Space and the other
    // player keys work in the editor and the library; on the quick page they need the reviewing
    // flag, as in the row with {"quick", true}.
    const MatchCase cases[] = {
        {"menu owns record and stop", press("R", true, false, true), {}, {}, std::nullopt},
        {"menu owns go live", press("L", true, false, true), {}, {}, std::nullopt},
        {"menu owns library with Control too", press("Y", false, true, true), {}, {}, std::nullopt},
        {"space plays in the editor", press("Space"), {"editor"}, {}, "player-play"},
        {"space plays in the library", press("Space"), {"library"}, {}, "player-play"},
        {"space on the studio page", press("Space"), {"studio"}, {}, std::nullopt},
        {"space while typing", typed(press("Space")), {"editor"}, {}, std::nullopt},
        {"space in a review", press("Space"), {"quick", true}, {}, "player-play"},
        {"z zooms in the editor", press("z"), {"editor"}, {}, "zoom"},
        {"z on the library page", press("z"), {"library"}, {}, std::nullopt},
        {"brackets seek", press("["), {"library"}, {}, "seek-prev"},
        {"arrow steps the player", press("ArrowRight"), {"editor"}, {}, "player-next"},
        {"arrow names ignore case", press("arrowleft"), {"editor"}, {}, "player-prev"},
        {"a repeat never matches", held(press("Space")), {"editor"}, {}, std::nullopt},
    };
    for (const MatchCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(match(entry), entry.command);
    }
}

TEST(ShortcutDeskTests, FixedKeysApplyOnlyWithoutACandidate)
{
    // Fixed keys are not in the bindings and come second to them. In the last row C is bound to
    // zoom_nearest, which does not apply on the studio page; the result is still nothing, not
    // camera-home. A binding that fits the key therefore blocks the fixed key even where its own
    // command is not allowed.
    const MatchCase cases[] = {
        {"command z undoes a zoom in the editor", press("z", true), {"editor"}, {}, "undo-zoom"},
        {"control z too", press("Z", false, true), {"quick", true}, {}, "undo-zoom"},
        {"command z in the library without review", press("z", true), {"library"}, {}, std::nullopt},
        {"command shift z", press("Z", true, false, true), {"editor"}, {}, std::nullopt},
        {"c opens the camera on quick", press("c"), {"quick"}, {}, "camera-home"},
        {"c opens the camera on studio", press("C"), {"studio"}, {}, "camera-home"},
        {"c while recording", press("c"), {"studio", false, true}, {}, std::nullopt},
        {"shift c", press("C", false, false, true), {"studio"}, {}, std::nullopt},
        {"c in the editor", press("c"), {"editor"}, {}, std::nullopt},
        {"f fits on studio", press("f"), {"studio"}, {}, "fit"},
        {"f on quick", press("f"), {"quick"}, {}, std::nullopt},
        {"shift f", press("F", false, false, true), {"studio"}, {}, std::nullopt},
        {"f while typing", typed(press("f")), {"studio"}, {}, std::nullopt},
        {"a bound c hides the fixed camera key", press("c"), {"studio"}, {{"zoom_nearest", "C"}}, std::nullopt},
    };
    for (const MatchCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(match(entry), entry.command);
    }
}

TEST(ShortcutDeskTests, UserBindingsWithoutModifiersRunThroughTheMonitor)
{
    // The blanks around the R are deliberate input: the binding must still match a plain r.
    const ShortcutBindings plainRecord{{"record", " R "}};
    // Record and stop share one default chord. Once record moves to R, Command+Shift+R is no
    // longer the menu's and match returns stop for it. Typing blocks pause but not record, even on
    // a plain key. "KeyZ" is understood as Z, while "Digit1" does not match the key 1. When
    // seek_next and player_play are both bound to X, one press gives one command, seek-next.
    const MatchCase cases[] = {
        {"plain r records anywhere", press("r"), {"library"}, plainRecord, "record"},
        {"plain r records while typing", typed(press("r")), {"settings"}, plainRecord, "record"},
        {"stop keeps its chord, no longer the menu's", press("R", true, false, true), {}, plainRecord, "stop"},
        {"control fits CommandOrControl and the menu owns it", press("H", false, true, true), {}, {{"bubble_hide", "CommandOrControl+Shift+H"}, {"record", "H"}}, std::nullopt},
        {"pause bound to a plain key", press("p"), {}, {{"pause", "P"}}, "pause-prompter"},
        {"pause is not allowed while typing", typed(press("p")), {}, {{"pause", "P"}}, std::nullopt},
        {"key form", press("z"), {"editor"}, {{"zoom_nearest", "KeyZ"}}, "zoom"},
        {"digit form never matches in the app", press("1"), {"editor"}, {{"zoom_nearest", "Digit1"}}, std::nullopt},
        {"the better priority wins", press("x"), {"editor"}, {{"seek_next", "X"}, {"player_play", "X"}}, "seek-next"},
    };
    for (const MatchCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(match(entry), entry.command);
    }
}

TEST(ShortcutDeskTests, AWindowWithoutAMenuBarMatchesTheMenusChordsItself)
{
    // The prompter has no menu bar of its own: there the menu's chords are the monitor's to run.
    const ShortcutBindings savedPause{{"pause", "CommandOrControl+Shift+J"}};
    // A saved chord replaces the default instead of adding to it: with pause on J, Command+Shift+P
    // gives nothing. Record and stop both fit Command+Shift+R here, and record is the one
    // returned.
    const MatchCase cases[] = {
        {"the saved pause chord", press("J", true, false, true), {}, savedPause, "pause-prompter"},
        {"the saved pause chord with Control", press("J", false, true, true), {}, savedPause, "pause-prompter"},
        {"the default pause chord no longer counts", press("P", true, false, true), {}, savedPause, std::nullopt},
        {"record before stop", press("R", true, false, true), {}, {}, "record"},
        {"go live", press("L", true, false, true), {}, {}, "go-live"},
        {"the library page", press("Y", true, false, true), {}, {}, "screen-library"},
        {"pause is not for a text field", typed(press("J", true, false, true)), {}, savedPause, std::nullopt},
        {"record is, even while typing", typed(press("R", true, false, true)), {}, {}, "record"},
        {"a repeat is nothing", held(press("J", true, false, true)), {}, savedPause, std::nullopt},
    };
    for (const MatchCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        // Each row is asked twice. Without a menu bar the expected command comes back; the second
        // check then needs nothing for the same press, so that a chord has one owner per kind of
        // window.
        EXPECT_EQ(ShortcutDesk::match(entry.press, entry.bindings, entry.situation.section, entry.situation.reviewing,
                      entry.situation.recording, /*menuBar=*/false),
            entry.command);
        EXPECT_EQ(match(entry), std::nullopt) << "a main window leaves it to its menu bar";
    }
}

TEST(ShortcutDeskTests, ModifierRulesOfAcceleratorTexts)
{
    struct Case {
        const char* keys;
        ChordPress press;
        bool matches;
    };
    // CommandOrControl accepts either key or both together, but a plain Control refuses a press
    // that also holds Command. Modifiers must fit exactly in both directions: X fails with Command
    // or Shift held, and Shift+X fails for an upper-case X whose shift flag is off. The name Space
    // and a blank character are equal, whichever side uses which.
    const Case cases[] = {
        {"CommandOrControl+X", press("x", true), true},
        {"CommandOrControl+X", press("x", false, true), true},
        {"CommandOrControl+X", press("x", true, true), true},
        {"CommandOrControl+X", press("x"), false},
        {"Control+X", press("x", false, true), true},
        {"Control+X", press("x", true, true), false},
        {"Control+X", press("x", true), false},
        {"X", press("x", true), false},
        {"Shift+X", press("X"), false},
        {"X", press("X", false, false, true), false},
        {"Alt+X", press("x", false, false, false, true), true},
        {"Space", press(" "), true},
        {" ", press("Space"), true},
        {"", press(""), false},
        {"X", held(press("x")), false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(std::string(entry.keys) + " / " + entry.press.key);
        EXPECT_EQ(ShortcutDesk::matches(entry.keys, entry.press), entry.matches);
    }
}

TEST(ShortcutDeskTests, ShuttleAndFrameStepOnTheTakePages)
{
    // Unlike match, shuttle accepts a repeating press and one with Shift. Command or typing rules
    // it out, and the quick page needs the reviewing flag, passed as true here.
    EXPECT_EQ(ShortcutDesk::shuttle(press("j"), {}, "library", false, false), "shuttle-reverse");
    EXPECT_EQ(ShortcutDesk::shuttle(held(press("K")), {}, "editor", false, false), "shuttle-pause");
    EXPECT_EQ(ShortcutDesk::shuttle(press("L", false, false, true), {}, "quick", true, false), "shuttle-forward");
    EXPECT_FALSE(ShortcutDesk::shuttle(press("j"), {}, "studio", false, false));
    EXPECT_FALSE(ShortcutDesk::shuttle(press("j", true), {}, "editor", false, false));
    EXPECT_FALSE(ShortcutDesk::shuttle(typed(press("j")), {}, "editor", false, false));

    // With J bound to seek_prev, the first press seeks and its repeats give nothing from match.
    // Shuttle must refuse those repeats too, or holding J would seek once and then start to run in
    // reverse.
    const ShortcutBindings boundJ{{"seek_prev", "J"}};
    EXPECT_EQ(ShortcutDesk::match(press("j"), boundJ, "editor", false, false), "seek-prev");
    EXPECT_FALSE(ShortcutDesk::match(held(press("j")), boundJ, "editor", false, false));
    EXPECT_FALSE(ShortcutDesk::shuttle(held(press("j")), boundJ, "editor", false, false));

    // Repeats count here as well, so a held key keeps stepping. Shift rules a frame step out,
    // although it does not rule out shuttle.
    EXPECT_EQ(ShortcutDesk::frameStep(press(","), {}, "editor", false, false), "frame-back");
    EXPECT_EQ(ShortcutDesk::frameStep(held(press(".")), {}, "library", false, false), "frame-forward");
    EXPECT_FALSE(ShortcutDesk::frameStep(press(".", false, false, true), {}, "editor", false, false));
    EXPECT_FALSE(ShortcutDesk::frameStep(press("."), {}, "settings", false, false));
}

TEST(ShortcutDeskTests, ThirteenDefaultsAndTheTakeCommands)
{
    const std::pair<const char*, const char*> defaults[] = {{"record", "CommandOrControl+Shift+R"},
        {"stop", "CommandOrControl+Shift+R"}, {"bubble_hide", "CommandOrControl+Shift+H"}, {"zoom_nearest", "Z"},
        {"seek_prev", "["}, {"seek_next", "]"}, {"player_prev", "ArrowLeft"}, {"player_next", "ArrowRight"},
        {"player_play", "Space"}, {"library", "CommandOrControl+Shift+Y"}, {"go_live", "CommandOrControl+Shift+L"},
        {"editor", "CommandOrControl+Shift+E"}, {"pause", "CommandOrControl+Shift+P"}};
    for (const auto& [id, keys] : defaults) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ShortcutDesk::defaultKeys(id), keys);
    }
    EXPECT_FALSE(ShortcutDesk::defaultKeys("camera"));
    // A saved binding of nothing but white space counts as not set, so the default Z applies.
    EXPECT_EQ(ShortcutDesk::chord("zoom_nearest", {{"zoom_nearest", " \t"}}), "Z");
    // These are command names, not binding ids: the id zoom_nearest leads to the command zoom.
    // Playing and seeking count as editing the take, shuttle does not.
    for (const char* id : {"zoom", "undo-zoom", "seek-prev", "seek-next", "player-prev", "player-next", "player-play"})
        EXPECT_TRUE(ShortcutDesk::editsTake(id)) << id;
    EXPECT_FALSE(ShortcutDesk::editsTake("record"));
    EXPECT_FALSE(ShortcutDesk::editsTake("shuttle-pause"));
}

} // namespace
} // namespace ostrel
