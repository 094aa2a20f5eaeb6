// The panes of the settings page and how they meet the window's settings tab: the tab a window
// keeps opens its pane, and a chosen pane writes its tab back, except "Cloud & sharing" and
// "Transcription", which have no tab and leave the window's tab as it was. Pure; any thread.
#pragma once

#include "App/SettingsTab.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace ostrel {

enum class SettingsPane { general, recording, shortcuts, brand, cloud, transcription, about };

namespace SettingsPanes {

// In the navigation column's order.
inline constexpr std::array<SettingsPane, 7> allCases {SettingsPane::general, SettingsPane::recording,
    SettingsPane::shortcuts, SettingsPane::brand, SettingsPane::cloud, SettingsPane::transcription,
    SettingsPane::about};

// "General", "Recording", "Shortcuts", "Brand kits", "Cloud & sharing", "Transcription", "About".
[[nodiscard]] std::string_view title(SettingsPane pane);
// "general", "recording", ...: the pane's name in object names and logs.
[[nodiscard]] std::string_view id(SettingsPane pane);
// Updates and Permissions both open the general pane.
[[nodiscard]] SettingsPane forTab(SettingsTab tab);
// None for the cloud and transcription panes.
[[nodiscard]] std::optional<SettingsTab> tabFor(SettingsPane pane);

} // namespace SettingsPanes
} // namespace ostrel
