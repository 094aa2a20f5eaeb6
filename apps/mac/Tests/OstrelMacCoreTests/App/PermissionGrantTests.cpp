/*
 * Checks what each permission row offers and what the footer says about the rows together.
 * permissionRows builds five rows from five consent marks, action turns a row's id and state into
 * a prompt, a settings page, both or nothing, and buttonTitle names the button for it. The
 * footer's text and title depend on the states of all the rows passed in.
 */
#include "App/PermissionGrant.hpp"
#include "App/SettingsDesk.hpp"
#include "App/SettingsTab.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using PermissionGrant::Action;
constexpr ConsentMark granted = ConsentMark::granted;

TEST(PermissionGrantTests, AllGrantedAsksForNothing)
{
    const auto rows = SettingsDesk::permissionRows(granted, granted, granted, granted, granted);
    ASSERT_EQ(rows.size(), 5u);
    // The order of the rows matters as well as their names: a later test picks out the screen as
    // row 0 and the camera as row 1.
    const char* ids[] = {"screen", "camera", "microphone", "accessibility", "input"};
    const char* labels[] = {"Screen Recording", "Camera", "Microphone", "Accessibility", "Input Monitoring"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, ids[i]);
        EXPECT_EQ(rows[i].label, labels[i]);
        // A default Action means there is nothing to do, so a granted row offers no step.
        EXPECT_EQ(PermissionGrant::action(rows[i].id, rows[i].state), Action{});
    }
    EXPECT_FALSE(PermissionGrant::needsGrant(rows));
    EXPECT_EQ(PermissionGrant::footerTitle(rows), "Check again");
    EXPECT_FALSE(PermissionGrant::needsRelaunch(rows));
}

TEST(PermissionGrantTests, EachStateGetsItsActionAndButton)
{
    struct Case {
        const char* id;
        ConsentMark state;
        Action action;
        std::optional<std::string> button;
    };
    // An undecided permission can still be asked for; for the screen the settings page follows the
    // prompt. Denied and restricted both lead to the settings page, and unsupported gets no button
    // at all. An id without a page of its own goes to the general privacy page, as elsewhere does.
    const Case cases[] = {
        {"camera", ConsentMark::notDetermined, {Action::Kind::prompt, ""}, "Allow"},
        {"screen", ConsentMark::notDetermined,
            {Action::Kind::promptThenSettings, "privacy-settings:Privacy_ScreenCapture"}, "Allow"},
        {"input", ConsentMark::denied, {Action::Kind::settings, "privacy-settings:Privacy_ListenEvent"},
            "Open Settings"},
        {"microphone", ConsentMark::restricted, {Action::Kind::settings, "privacy-settings:Privacy_Microphone"},
            "Open Settings"},
        {"accessibility", ConsentMark::unsupported, {}, std::nullopt},
        {"elsewhere", ConsentMark::denied, {Action::Kind::settings, "privacy-settings:Privacy"}, "Open Settings"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.id);
        const Action action = PermissionGrant::action(entry.id, entry.state);
        EXPECT_EQ(action, entry.action);
        EXPECT_EQ(PermissionGrant::buttonTitle(action), entry.button);
    }
}

// The footer speaks of Open Settings only while a row shows that button.
TEST(PermissionGrantTests, TheFooterNamesOpenSettingsOnlyWhereARowOffersIt)
{
    // The undecided camera is answered with Allow and the granted microphone needs nothing, so no
    // row here leads to the settings. An empty list gets the same note.
    const std::vector<PermissionRow> allowing {{"camera", "Camera", ConsentMark::notDetermined, true},
        {"microphone", "Microphone", ConsentMark::granted, false}};
    EXPECT_EQ(PermissionGrant::footer(allowing), PermissionGrant::unchangedNote);
    EXPECT_EQ(PermissionGrant::footer({}), PermissionGrant::unchangedNote);
    std::vector<PermissionRow> refused = allowing;
    // One denied row is enough to switch the note for the whole list.
    refused.push_back({"input", "Input Monitoring", ConsentMark::denied, false});
    EXPECT_EQ(PermissionGrant::footer(refused), PermissionGrant::footerNote);
}

// A desktop that has not answered yet leaves the screen row unsettled, yet nothing on Linux waits
// for a relaunch, so the restart notice never shows.
TEST(PermissionGrantTests, NoRowNeedsARelaunch)
{
    auto rows = SettingsDesk::permissionRows(ConsentMark::notDetermined, ConsentMark::notDetermined, granted, granted,
        ConsentMark::notDetermined);
    EXPECT_TRUE(rows[1].canAsk);
    // Both rows are undecided, but only the camera's is marked as one that can be asked.
    EXPECT_FALSE(rows[0].canAsk);
    EXPECT_FALSE(PermissionGrant::needsRelaunch(rows));
    // With a permission still undecided the title offers to grant; with all of them granted it
    // reads "Check again".
    EXPECT_EQ(PermissionGrant::footerTitle(rows), "Grant permissions");

    rows = SettingsDesk::permissionRows(granted, ConsentMark::denied, granted, granted, ConsentMark::unsupported);
    EXPECT_FALSE(PermissionGrant::needsRelaunch(rows));
    // A denied permission still counts as one to grant, although the way there leads through the
    // settings.
    EXPECT_TRUE(PermissionGrant::needsGrant(rows));

    rows = SettingsDesk::permissionRows(ConsentMark::unsupported, granted, granted, ConsentMark::unsupported,
        ConsentMark::unsupported);
    // Unsupported rows do not count, since there is nothing the user could grant for them.
    EXPECT_FALSE(PermissionGrant::needsGrant(rows));
    EXPECT_FALSE(PermissionGrant::needsRelaunch("input"));
    EXPECT_FALSE(PermissionGrant::needsRelaunch("screen"));
}

TEST(PermissionGrantTests, MarksAndTabs)
{
    EXPECT_EQ(ConsentMarks::title(ConsentMark::notDetermined), "Not determined");
    EXPECT_EQ(SettingsTabs::title(SettingsTab::brand), "Brand");
}

} // namespace
} // namespace ostrel
