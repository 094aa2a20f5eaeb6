/*
 * Checks which sections of the studio are folded open, first as plain functions over a map of
 * flags and its JSON text, then through a desk that keeps the text in a defaults store. The map
 * holds explicit choices alone, so a section without an entry falls back to its own default.
 */
#include "Studio/StudioFoldDesk.hpp"

#include "Platform/UserDefaults/FakeUserDefaults.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

TEST(StudioFolds, DefaultsAndIDs)
{
    const StudioFoldMap none;
    std::vector<StudioFold> open;
    for (const StudioFold fold : StudioFolds::allCases) {
        if (StudioFolds::isOpen(fold, none))
            open.push_back(fold);
    }
    EXPECT_EQ(open, (std::vector {StudioFold::displays, StudioFold::cameras, StudioFold::layout, StudioFold::record}));
    EXPECT_EQ(StudioFolds::fromID("Displays"), std::nullopt);
    EXPECT_EQ(StudioFolds::fromID("presets"), StudioFold::presets);
    EXPECT_EQ(StudioFolds::title(StudioFold::microphones), "Microphones");
}

TEST(StudioFolds, ReadsOnlyBooleanFlagsOfKnownSections)
{
    const StudioFoldMap read = StudioFolds::read(R"({"windows": 1, "layout": false, "sidebar": true})");
    // The number 1 is not taken as true and sidebar is not a known section, so one of the three
    // entries survives.
    EXPECT_EQ(read, (StudioFoldMap {{"layout", false}}));
    EXPECT_FALSE(StudioFolds::isOpen(StudioFold::windows, read));
    EXPECT_FALSE(StudioFolds::isOpen(StudioFold::layout, read));
    for (const char* damaged : {"[true]", "not json", ""}) {
        SCOPED_TRACE(damaged);
        EXPECT_TRUE(StudioFolds::read(std::string(damaged)).empty());
    }
    EXPECT_TRUE(StudioFolds::read(std::nullopt).empty());
    EXPECT_EQ(StudioFolds::data({{"displays", false}, {"bubble", true}}), R"({"bubble":true,"displays":false})");
}

TEST(StudioFoldDesk, KeepsExplicitFlagsAndNotifiesOnlyOnChange)
{
    FakeUserDefaults defaults;
    defaults.setValue(StudioFolds::storageKey, R"({"bubble": true, "old": false})");
    StudioFoldDesk desk(defaults);
    EXPECT_TRUE(desk.isOpen(StudioFold::bubble));
    int changes = 0;
    desk.setOnChange([&] { ++changes; });
    desk.set(StudioFold::record, false);
    desk.set(StudioFold::record, true);
    // Record already has a stored true, so this call changes nothing: three calls, two notices.
    desk.set(StudioFold::record, true);
    EXPECT_EQ(changes, 2);
    // The store holds JSON text as a string, and the unknown key old is gone after the rewrite.
    EXPECT_EQ(defaults.value(StudioFolds::storageKey), nlohmann::json(R"({"bubble":true,"record":true})"));
    EXPECT_EQ(StudioFoldDesk(defaults).stored(), desk.stored()) << "survives a relaunch";
}

} // namespace
} // namespace ostrel
