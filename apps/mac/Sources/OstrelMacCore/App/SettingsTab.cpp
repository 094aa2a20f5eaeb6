/*
 * Turns a settings tab into its lower-case id or its display title. The views refer to string
 * literals, so they stay valid for the whole run. A value outside the enumeration reads as the
 * updates tab in both functions, which keeps id and title in step.
 */
#include "App/SettingsTab.hpp"

namespace ostrel {

std::string_view SettingsTabs::id(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::updates: return "updates";
    case SettingsTab::recording: return "recording";
    case SettingsTab::permissions: return "permissions";
    case SettingsTab::shortcuts: return "shortcuts";
    case SettingsTab::brand: return "brand";
    case SettingsTab::about: return "about";
    }
    return "updates";
}

std::string_view SettingsTabs::title(SettingsTab tab)
{
    switch (tab) {
    case SettingsTab::updates: return "Updates";
    case SettingsTab::recording: return "Recording";
    case SettingsTab::permissions: return "Permissions";
    case SettingsTab::shortcuts: return "Shortcuts";
    case SettingsTab::brand: return "Brand";
    case SettingsTab::about: return "About";
    }
    return "Updates";
}

} // namespace ostrel
