/*
 * Checks that panes and stored tabs map to each other, although two panes have no tab and one tab
 * has no pane of its own.
 */
#include "App/SettingsPane.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(SettingsPaneTests, EveryTabOpensItsPaneAndOnlyPanesWithATabWriteOne)
{
    struct Case {
        SettingsPane pane;
        const char* title;
        std::optional<SettingsTab> tab;
    };
    // The rows stand in navigation order, since the loop compares them with allCases by position;
    // a new pane needs its row at the same place.
    const Case cases[] = {
        {SettingsPane::general, "General", SettingsTab::updates},
        {SettingsPane::recording, "Recording", SettingsTab::recording},
        {SettingsPane::shortcuts, "Shortcuts", SettingsTab::shortcuts},
        {SettingsPane::brand, "Brand kits", SettingsTab::brand},
        {SettingsPane::cloud, "Cloud & sharing", std::nullopt},
        {SettingsPane::transcription, "Transcription", std::nullopt},
        {SettingsPane::about, "About", SettingsTab::about},
    };
    // Equal lengths must be settled first, because the loop indexes allCases with the size of this
    // table.
    ASSERT_EQ(std::size(cases), SettingsPanes::allCases.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& entry = cases[i];
        SCOPED_TRACE(entry.title);
        EXPECT_EQ(SettingsPanes::allCases[i], entry.pane) << "the navigation order";
        EXPECT_EQ(SettingsPanes::title(entry.pane), entry.title);
        EXPECT_EQ(SettingsPanes::tabFor(entry.pane), entry.tab);
        if (entry.tab) {
            EXPECT_EQ(SettingsPanes::forTab(*entry.tab), entry.pane) << "a written tab leads back to its pane";
        }
    }
    // No pane writes this tab, but a stored one must still open something, so it leads to the
    // general pane, which itself writes updates.
    EXPECT_EQ(SettingsPanes::forTab(SettingsTab::permissions), SettingsPane::general);
}

} // namespace
} // namespace ostrel
