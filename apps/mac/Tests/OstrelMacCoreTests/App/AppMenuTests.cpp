/*
 * Checks how a plain AppMenuState turns into the groups and items of the app menu: their order,
 * labels, keys, ticks and enabled flags. Each test starts from the state that studio() builds,
 * changes a few fields, passes it to AppMenu::groups and looks up the results by id. The lookups
 * return references into the vector of groups, whereas the id lists are copies. No state is shared
 * between tests, and a changed state shows up only after AppMenu::groups is called again.
 */
#include "App/AppMenu.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using ::testing::ElementsAre;

// The reference points into `groups`, so it must not outlive that vector; a test that keeps one
// holds the groups in a local first.
const AppMenuGroup& group(const std::vector<AppMenuGroup>& groups, std::string_view id)
{
    const auto found = std::find_if(groups.begin(), groups.end(), [id](const AppMenuGroup& g) { return g.id == id; });
    EXPECT_NE(found, groups.end()) << id;
    return *found;
}

// Searches across every group, so a test need not say which group holds the item; if an id
// occurred twice, the first in menu order would win.
const AppMenuItem& item(const std::vector<AppMenuGroup>& groups, std::string_view id)
{
    for (const AppMenuGroup& g : groups) {
        for (const AppMenuItem& entry : g.items) {
            if (entry.id == id)
                return entry;
        }
    }
    ADD_FAILURE() << "no item " << id;
    // Static, so that the reference returned after a failed lookup stays valid once the function
    // has returned.
    static const AppMenuItem none;
    return none;
}

std::vector<std::string> ids(const AppMenuGroup& g)
{
    std::vector<std::string> out;
    for (const AppMenuItem& entry : g.items)
        out.push_back(entry.id);
    return out;
}

// Returns a list rather than a single id, so that a test also notices a second tick or none at
// all.
std::vector<std::string> currentIDs(const AppMenuGroup& g)
{
    std::vector<std::string> out;
    for (const AppMenuItem& entry : g.items) {
        if (entry.current)
            out.push_back(entry.id);
    }
    return out;
}

// Fields not set here keep their defaults: the idle test relies on that for no recording, no
// displays and no presets.
AppMenuState studio()
{
    AppMenuState state;
    state.section = "studio";
    state.screenLabel = "Built-in display";
    state.cameraLabel = "FaceCam";
    state.layoutID = "pip";
    return state;
}

TEST(AppMenuTests, TheDisplaysMenuListsThePickersEntriesWithTheCurrentOneTicked)
{
    AppMenuState state = studio();
    state.screenLabel = "Display 1920 × 1080";
    // The first id is 4294967280 in decimal, which the item id below must show unsigned. The
    // second display has the same label as the studio's screen, yet only its own entry may be
    // ticked, not display-home.
    state.displays = {{0xFFFFFFF0u, "Display chosen on the desktop", false}, {7, "Display 1920 × 1080", true}};
    const std::vector<AppMenuGroup> groups = AppMenu::groups(state);
    const AppMenuGroup& displays = group(groups, "displays");
    ASSERT_EQ(displays.items.size(), 3u);
    EXPECT_EQ(displays.items[0].id, "display-home");
    EXPECT_EQ(displays.items[0].label, "Studio · Display 1920 × 1080") << "apart from the pick of the same display";
    EXPECT_EQ(displays.items[1].id, "display-4294967280");
    EXPECT_EQ(displays.items[1].label, "Display chosen on the desktop");
    EXPECT_EQ(displays.items[2].label, "Display 1920 × 1080");
    EXPECT_THAT(currentIDs(displays), ElementsAre("display-7"));
}

TEST(AppMenuTests, IdleStudioGivesSevenGroupsWithTheirKeys)
{
    const auto groups = AppMenu::groups(studio());
    std::vector<std::string> groupIDs;
    for (const AppMenuGroup& g : groups)
        groupIDs.push_back(g.id + "/" + g.label);
    EXPECT_THAT(groupIDs, ElementsAre("displays/Displays", "screens/Screens", "record/Record", "presets/Presets",
                              "layouts/Layout", "camera/Camera", "prompter/Prompter"));
    EXPECT_EQ(item(groups, "display-home").label, "Built-in display");
    EXPECT_THAT(currentIDs(group(groups, "screens")), ElementsAre("screen-studio"));
    EXPECT_EQ(item(groups, "screen-library").key->title, "⌘⇧Y");
    EXPECT_FALSE(item(groups, "screen-quick").key);
    EXPECT_EQ(item(groups, "record").label, "Record");
    EXPECT_EQ(item(groups, "record").key->title, "⌘⇧R");
    EXPECT_EQ(item(groups, "go-live").label, "Go Live");
    EXPECT_EQ(item(groups, "camera-home").label, "Camera · FaceCam");
    EXPECT_EQ(item(groups, "camera-home").key->title, "C");
    EXPECT_EQ(item(groups, "hide").label, "Hide bubble");
    EXPECT_EQ(item(groups, "pause-prompter").key->title, "⌘⇧P");
    EXPECT_FALSE(item(groups, "open-prompter").key);
    // ElementsAre also pins the order, with the fit item ahead of the layouts.
    EXPECT_THAT(ids(group(groups, "layouts")),
        ElementsAre("fit", "layout-pip", "layout-side_by_side", "layout-full", "layout-full_camera",
            "layout-three_way", "layout-grid", "layout-presenter_slides", "layout-smart", "layout-custom"));
    EXPECT_THAT(currentIDs(group(groups, "layouts")), ElementsAre("layout-pip"));
    EXPECT_EQ(item(groups, "fit").label, "Fit");
    EXPECT_EQ(item(groups, "fit").key->title, "F");
}

// The three flags after the label go into the state; the remaining fields are what the menu must
// then show.
struct StateCase {
    const char* label;
    bool recording;
    bool publishing;
    bool layoutsEnabled;
    const char* recordLabel;
    bool recordEnabled;
    const char* liveLabel;
    bool layoutsEditable;
};

// The record item is disabled only when publishing without recording, so a recording made while
// live can still be stopped. Layouts are editable only when neither is running and layoutsEnabled
// is set: "live only" and "layouts locked" each break one condition.
TEST(AppMenuTests, RecordingAndPublishingGateRecordAndLayouts)
{
    const StateCase cases[] = {
        {"idle", false, false, true, "Record", true, "Go Live", true},
        {"recording", true, false, true, "Stop", true, "Go Live", false},
        {"recording while live", true, true, true, "Stop", true, "Stop live", false},
        {"live only", false, true, true, "Record", false, "Stop live", false},
        {"layouts locked", false, false, false, "Record", true, "Go Live", false},
    };
    for (const StateCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        AppMenuState state = studio();
        state.recording = entry.recording;
        state.publishing = entry.publishing;
        state.layoutsEnabled = entry.layoutsEnabled;
        const auto groups = AppMenu::groups(state);
        EXPECT_EQ(item(groups, "record").label, entry.recordLabel);
        EXPECT_EQ(item(groups, "record").enabled, entry.recordEnabled);
        EXPECT_EQ(item(groups, "go-live").label, entry.liveLabel);
        EXPECT_TRUE(item(groups, "go-live").enabled);
        // This group includes the fit item, so it is locked together with the layouts.
        for (const AppMenuItem& entryItem : group(groups, "layouts").items)
            EXPECT_EQ(entryItem.enabled, entry.layoutsEditable) << entryItem.id;
    }
}

// The section stays "library" while reviewing, which shows that the review flag overrides it. A
// section without a screen item, here "project", ticks nothing.
TEST(AppMenuTests, ReviewIsTheOnlyCurrentScreenWhileReviewing)
{
    AppMenuState state = studio();
    state.section = "library";
    state.reviewing = true;
    // The temporary groups live until the end of this statement, long enough for currentIDs to
    // copy the ids out.
    EXPECT_THAT(currentIDs(group(AppMenu::groups(state), "screens")), ElementsAre("screen-review"));
    state.reviewing = false;
    state.section = "project";
    EXPECT_TRUE(currentIDs(group(AppMenu::groups(state), "screens")).empty());
    state.section = "live";
    EXPECT_THAT(currentIDs(group(AppMenu::groups(state), "screens")), ElementsAre("screen-live"));
}

TEST(AppMenuTests, PresetGroupFollowsTheListAndTheActivePreset)
{
    AppMenuState state = studio();
    EXPECT_THAT(ids(group(AppMenu::groups(state), "presets")), ElementsAre("add-preset"));
    EXPECT_TRUE(item(AppMenu::groups(state), "add-preset").enabled);

    // Four presets still leave room to add one; the fifth, pushed below, disables add-preset.
    // Preset "b" has an empty name, so its label falls back to its id.
    state.presets = {{"a", "Talk"}, {"b", ""}, {"c", "Demo"}, {"d", "Four"}};
    state.activePresetID = "b";
    auto groups = AppMenu::groups(state);
    EXPECT_THAT(ids(group(groups, "presets")), ElementsAre("preset-a", "preset-b", "preset-c", "preset-d",
                                                   "add-preset", "update-preset", "rename-preset", "delete-preset"));
    EXPECT_EQ(item(groups, "preset-b").label, "b");
    EXPECT_THAT(currentIDs(group(groups, "presets")), ElementsAre("preset-b"));
    EXPECT_TRUE(item(groups, "add-preset").enabled);

    state.presets.push_back({"e", "Five"});
    // An active id that matches no preset ticks nothing and also removes the update, rename and
    // delete items, leaving add-preset last.
    state.activePresetID = "gone";
    groups = AppMenu::groups(state);
    EXPECT_FALSE(item(groups, "add-preset").enabled);
    EXPECT_TRUE(currentIDs(group(groups, "presets")).empty());
    EXPECT_EQ(ids(group(groups, "presets")).back(), "add-preset");
}

TEST(AppMenuTests, LabelsFollowFitAndHiddenCameraAndBadBindingsDropKeys)
{
    AppMenuState state = studio();
    state.frameFit = FrameFit::fit;
    state.cameraHidden = true;
    // "Space" yields no key at all, not the default ⌘⇧R, while the item itself keeps its label.
    // The valid binding becomes ⌃⌥G.
    state.bindings = {{"record", "Space"}, {"go_live", "Ctrl+Alt+G"}};
    auto groups = AppMenu::groups(state);
    EXPECT_EQ(item(groups, "fit").label, "Fill");
    EXPECT_EQ(item(groups, "hide").label, "Show bubble");
    EXPECT_FALSE(item(groups, "record").key);
    EXPECT_EQ(item(groups, "record").label, "Record");
    EXPECT_EQ(item(groups, "go-live").key->title, "⌃⌥G");
    // Only FrameFit::fit turns the label into "Fill"; stretch gives "Fit" again.
    state.frameFit = FrameFit::stretch;
    EXPECT_EQ(item(AppMenu::groups(state), "fit").label, "Fit");
}

} // namespace
} // namespace ostrel
