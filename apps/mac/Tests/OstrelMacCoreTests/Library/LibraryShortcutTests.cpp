/*
 * Checks that Go live ends up as the one holder of CommandOrControl+Shift+L and that an action
 * pushed off a chord lands on a free one. reconcileGoLive repairs the catalog in place, and
 * shortcutMap reads the bindings back for comparison. freeChord tries the action's default, then a
 * list of spares, then a chord made from the action's name.
 */
#include "Library/LibraryShortcut.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using Bindings = std::map<std::string, std::string>;

// Copying into a map makes the comparisons independent of the order of the default table.
Bindings defaultBindings()
{
    return {LibraryDesk::defaultShortcuts.begin(), LibraryDesk::defaultShortcuts.end()};
}

// Every catalog transaction runs the repair, so it must leave a sound table alone and move only
// what sits on the Go live chord.
TEST(LibraryShortcut, ReconcilingGoLiveMovesOnlyWhatHoldsItsChord)
{
    // In the spare case pause has to leave L, finds its default P held by library and takes Y, the
    // first spare. Record and stop may both go to R because those two can share a chord. Go live
    // is added even to tables that had no entry for it.
    const struct {
        const char* label;
        json shortcuts; // null: the catalog has none
        Bindings expected;
    } cases[] = {
        {"an old catalog gets the defaults", nullptr, defaultBindings()},
        {"a sound table is kept", json {{"bindings", defaultBindings()}}, defaultBindings()},
        {"Go live is given back its chord", json {{"bindings", {{"go_live", "CommandOrControl+Shift+G"}}}},
            {{"go_live", "CommandOrControl+Shift+L"}}},
        {"an action on the chord goes to its default",
            json {{"bindings", {{"editor", "CommandOrControl+Shift+L"}, {"go_live", "F1"}}}},
            {{"editor", "CommandOrControl+Shift+E"}, {"go_live", "CommandOrControl+Shift+L"}}},
        {"record and stop keep one chord between them",
            json {{"bindings", {{"record", "CommandOrControl+Shift+L"}, {"stop", "CommandOrControl+Shift+L"}}}},
            {{"record", "CommandOrControl+Shift+R"}, {"stop", "CommandOrControl+Shift+R"},
                {"go_live", "CommandOrControl+Shift+L"}}},
        {"a taken default falls to the first free spare",
            json {{"bindings", {{"pause", "CommandOrControl+Shift+L"}, {"library", "CommandOrControl+Shift+P"}}}},
            {{"pause", "CommandOrControl+Shift+Y"}, {"library", "CommandOrControl+Shift+P"},
                {"go_live", "CommandOrControl+Shift+L"}}},
        {"bindings that are no text are dropped", json {{"bindings", {{"editor", 3}, {"go_live", "CommandOrControl+Shift+L"}}}},
            {{"go_live", "CommandOrControl+Shift+L"}}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        // For a null case the key stays out of the catalog, which is not the same as storing a
        // null under it.
        json catalog = json::object();
        if (!each.shortcuts.is_null())
            catalog["shortcuts"] = each.shortcuts;
        LibraryRules::reconcileGoLive(catalog);
        EXPECT_EQ(LibraryRules::shortcutMap(catalog), each.expected);
        json again = catalog;
        LibraryRules::reconcileGoLive(again);
        EXPECT_EQ(again, catalog) << "a second pass changes nothing";
    }
}

TEST(LibraryShortcut, AFreeChordIsNeverTheGoLiveChordNorAnotherActions)
{
    Bindings every = defaultBindings();
    EXPECT_EQ(LibraryRules::freeChord(every, "editor"), "CommandOrControl+Shift+E") << "its own default is free to it";
    // Go live's own default is withheld, so the search goes on to the spares: Y is held by
    // library, which leaves B.
    EXPECT_EQ(LibraryRules::freeChord(every, "go_live"), "CommandOrControl+Shift+B")
        << "Go live's default is never handed out; the library holds the first spare";
    EXPECT_EQ(LibraryRules::freeChord({{"stop", "CommandOrControl+Shift+R"}}, "record"), "CommandOrControl+Shift+R")
        << "record may share with stop";
    EXPECT_EQ(LibraryRules::freeChord({{"stop", "CommandOrControl+Shift+R"}}, "library"), "CommandOrControl+Shift+Y");
    Bindings full;
    full["editor"] = "CommandOrControl+Shift+E";
    const char* spares[] = {"Y", "B", "G", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (const char* key : spares)
        full[std::string("taker-") + key] = std::string("CommandOrControl+Shift+") + key;
    // All thirteen spares are taken, but pause still gets its default P. Once another action holds
    // P as well, the answer is built from the action's name, so two different actions cannot be
    // given the same last resort.
    EXPECT_EQ(LibraryRules::freeChord(full, "pause"), "CommandOrControl+Shift+P");
    full["pauser"] = "CommandOrControl+Shift+P";
    EXPECT_EQ(LibraryRules::freeChord(full, "pause"), "Alt+Shift+pause") << "nothing free is left";
}

} // namespace
} // namespace ostrel
