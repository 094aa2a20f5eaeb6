/*
 * Maps settings panes to their texts and to the window's stored tabs, in both directions. The two
 * mappings are not inverses: two tabs share the general pane, and two panes have no tab. The
 * switches have no default case, so a compiler that warns about unhandled enumerators can point at
 * each place a new pane or tab needs. The returns after them answer for values outside the
 * enumeration.
 */
#include "App/SettingsPane.hpp"

namespace ostrel {

std::string_view SettingsPanes::title(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return "General";
    case SettingsPane::recording:
        return "Recording";
    case SettingsPane::shortcuts:
        return "Shortcuts";
    case SettingsPane::brand:
        return "Brand kits";
    case SettingsPane::cloud:
        return "Cloud & sharing";
    case SettingsPane::transcription:
        return "Transcription";
    case SettingsPane::about:
        return "About";
    }
    return "General";
}

std::string_view SettingsPanes::id(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return "general";
    case SettingsPane::recording:
        return "recording";
    case SettingsPane::shortcuts:
        return "shortcuts";
    case SettingsPane::brand:
        return "brand";
    case SettingsPane::cloud:
        return "cloud";
    case SettingsPane::transcription:
        return "transcription";
    case SettingsPane::about:
        return "about";
    }
    return "general";
}

// Going through a pane and back can change the tab: permissions opens general, and tabFor(general)
// answers updates. A caller that must keep permissions selected cannot rely on the round trip.
SettingsPane SettingsPanes::forTab(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::updates:
    case SettingsTab::permissions:
        return SettingsPane::general;
    case SettingsTab::recording:
        return SettingsPane::recording;
    case SettingsTab::shortcuts:
        return SettingsPane::shortcuts;
    case SettingsTab::brand:
        return SettingsPane::brand;
    case SettingsTab::about:
        return SettingsPane::about;
    }
    return SettingsPane::general;
}

std::optional<SettingsTab> SettingsPanes::tabFor(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return SettingsTab::updates;
    case SettingsPane::recording:
        return SettingsTab::recording;
    case SettingsPane::shortcuts:
        return SettingsTab::shortcuts;
    case SettingsPane::brand:
        return SettingsTab::brand;
    case SettingsPane::about:
        return SettingsTab::about;
    // An empty answer means there is no tab to store, which differs from the fallback in forTab,
    // where a real pane is always given.
    case SettingsPane::cloud:
    case SettingsPane::transcription:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ostrel
