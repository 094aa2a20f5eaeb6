/*
 * Builds the whole menu tree afresh from one state value, so equal states give equal menus.
 * `groups` assembles the short menus inline and leaves screens, presets and layouts to helpers,
 * all of which make their entries through `item`. Shortcut keys are looked up in the state's
 * bindings at each call, so a changed binding shows up in the next result. Labels that toggle name
 * what the command will do, while the ids stay the same.
 */
#include "App/AppMenu.hpp"

#include <algorithm>

namespace ostrel {

namespace {

AppMenuItem item(std::string id, std::string label, std::optional<MenuKey> key = std::nullopt,
    bool enabled = true, bool current = false)
{
    return AppMenuItem{std::move(id), std::move(label), std::move(key), enabled, current};
}

AppMenuGroup screensGroup(const AppMenuState& state)
{
    AppMenuGroup group{"screens", "Screens", {}};
    for (const auto& [id, label] : AppMenu::screens) {
        std::optional<MenuKey> key;
        if (id == "library")
            key = MenuKeys::resolve(state.bindings, MenuKeys::Action::library);
        if (id == "editor")
            key = MenuKeys::resolve(state.bindings, MenuKeys::Action::editor);
        // Reviewing overrides the section: with section "library" and reviewing on, only "review"
        // is marked. With reviewing off the review entry is never marked, whatever the section
        // says.
        const bool current = id == "review" ? state.reviewing : (state.section == id && !state.reviewing);
        group.items.push_back(item("screen-" + std::string(id), std::string(label), key, true, current));
    }
    return group;
}

AppMenuGroup presetsGroup(const AppMenuState& state)
{
    AppMenuGroup group{"presets", "Presets", {}};
    for (const AppMenuPreset& preset : state.presets) {
        // A preset without a name shows its id, so the entry is never blank unless the id is blank
        // too.
        group.items.push_back(item("preset-" + preset.id, preset.name.empty() ? preset.id : preset.name,
            std::nullopt, true, preset.id == state.activePresetID));
    }
    // With four presets the entry is enabled, with five it is disabled but still listed.
    group.items.push_back(item("add-preset", "Add preset", std::nullopt, state.presets.size() < AppMenu::presetLimit));
    const bool activeListed = std::any_of(state.presets.begin(), state.presets.end(),
        [&state](const AppMenuPreset& preset) { return preset.id == state.activePresetID; });
    // These three commands act on the active preset, so they are left out, not disabled, when the
    // active id matches no listed preset. Two presets with one active give 2 + 1 + 3 = 6 items,
    // and without an active one 3.
    if (activeListed) {
        group.items.push_back(item("update-preset", "Update"));
        group.items.push_back(item("rename-preset", "Rename"));
        group.items.push_back(item("delete-preset", "Delete"));
    }
    return group;
}

AppMenuGroup layoutsGroup(const AppMenuState& state)
{
    // One flag governs the fit command and every layout: recording or publishing alone is enough
    // to disable them all, though the current layout keeps its mark.
    const bool editable = state.layoutsEnabled && !state.recording && !state.publishing;
    AppMenuGroup group{"layouts", "Layout", {}};
    // The label is the opposite of the present state: a frame that now fits offers "Fill".
    group.items.push_back(item("fit", state.frameFit == FrameFit::fit ? "Fill" : "Fit",
        MenuKeys::resolve(state.bindings, MenuKeys::Action::fit), editable));
    for (const auto& [name, label] : AppMenu::layouts) {
        group.items.push_back(item("layout-" + std::string(name), std::string(label), std::nullopt, editable,
            state.layoutID == name));
    }
    return group;
}

} // namespace

std::vector<AppMenuGroup> AppMenu::groups(const AppMenuState& state)
{
    const ShortcutBindings& bindings = state.bindings;
    std::vector<AppMenuGroup> result;
    // Beside the picker's entries, which name the displays, the first entry says where it leads: the
    // Studio page showing the current screen.
    const std::string home = state.displays.empty() ? state.screenLabel : "Studio · " + state.screenLabel;
    AppMenuGroup displays {"displays", "Displays", {item("display-home", home)}};
    // The picker's entries: on a Wayland session the desktop's chooser beside each choice it shared.
    for (const AppMenuDisplay& display : state.displays)
        displays.items.push_back(
            item("display-" + std::to_string(display.id), display.label, std::nullopt, true, display.current));
    result.push_back(std::move(displays));
    result.push_back(screensGroup(state));
    // Recording can't be started while publishing, but a recording already under way can still be
    // stopped then, hence the `recording ||` in the enabled flag. Go Live has no such condition
    // and stays enabled in both states.
    result.push_back({"record", "Record",
        {item("record", state.recording ? "Stop" : "Record", MenuKeys::resolve(bindings, MenuKeys::Action::record),
             state.recording || !state.publishing),
            item("go-live", state.publishing ? "Stop live" : "Go Live",
                MenuKeys::resolve(bindings, MenuKeys::Action::goLive))}});
    result.push_back(presetsGroup(state));
    result.push_back(layoutsGroup(state));
    result.push_back({"camera", "Camera",
        {item("camera-home", "Camera · " + state.cameraLabel, MenuKeys::resolve(bindings, MenuKeys::Action::camera)),
            item("hide", state.cameraHidden ? "Show bubble" : "Hide bubble",
                MenuKeys::resolve(bindings, MenuKeys::Action::hide))}});
    result.push_back({"prompter", "Prompter",
        {item("open-prompter", "Open prompter"),
            item("pause-prompter", "Pause prompter", MenuKeys::resolve(bindings, MenuKeys::Action::prompterPause))}});
    return result;
}

} // namespace ostrel
