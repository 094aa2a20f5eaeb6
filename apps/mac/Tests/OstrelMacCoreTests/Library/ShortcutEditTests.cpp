#include "Library/ShortcutEdit.hpp"

#include "Library/LibraryDesk.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryShortcut.hpp"

#include "ErrorMatchers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

using nlohmann::json;
using testing::ThrowsError;

TEST(ShortcutEdit, RefusesUnknownActionsFixedBindingsAndTakenChords)
{
    const struct {
        const char* action;
        const char* keys;
        const char* sentence;
    } cases[] = {
        {" ", "Z", "a shortcut needs an action and a key"},
        {"record", "\n", "a shortcut needs an action and a key"},
        {"Record", "X", "unknown shortcut: Record"},
        {"go_live", "CommandOrControl+Shift+G", "Command Shift L keeps Go live"},
        {"editor", "Z", "Z keeps the zoom toggle"},
        {"library", "ArrowRight", "ArrowRight keeps the next player step"},
        {"library", "CommandOrControl+Shift+R", "that shortcut is already used by record"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.action) + " " + each.keys);
        json catalog = json::object();
        LibraryRules::resetShortcuts(catalog);
        const auto before = catalog;
        EXPECT_THAT([&] { LibraryRules::setShortcut(catalog, each.action, each.keys); }, ThrowsError<LibraryError>(each.sentence));
        EXPECT_EQ(catalog, before);
    }
}

TEST(ShortcutEdit, RecordAndStopMayShareAndBindingsAreStoredTrimmed)
{
    json catalog = {{"shortcuts", {{"bindings", {{"record", "F1"}, {"stop", "CommandOrControl+Shift+R"}}}, {"other", 1}}}};
    LibraryRules::setShortcut(catalog, "record", "CommandOrControl+Shift+R");
    LibraryRules::setShortcut(catalog, " library ", " Alt+L ");
    EXPECT_EQ(catalog["shortcuts"], (json{{"bindings", {{"record", "CommandOrControl+Shift+R"},
                                                         {"stop", "CommandOrControl+Shift+R"}, {"library", "Alt+L"}}}}));
    LibraryRules::setShortcut(catalog, "zoom_nearest", "Z");
    LibraryRules::resetShortcuts(catalog);
    EXPECT_EQ(LibraryRules::shortcutMap(catalog).size(), LibraryDesk::defaultShortcuts.size());
}

} // namespace
} // namespace ostrel
