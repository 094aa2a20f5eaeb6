// The tabs of the settings page, whose current value each shell window keeps.
#pragma once

#include <array>
#include <string_view>

namespace ostrel {

enum class SettingsTab { updates, recording, permissions, shortcuts, brand, about };

namespace SettingsTabs {

inline constexpr std::array<SettingsTab, 6> allCases{SettingsTab::updates, SettingsTab::recording,
    SettingsTab::permissions, SettingsTab::shortcuts, SettingsTab::brand, SettingsTab::about};

// "updates", "recording", ...; also the raw value.
[[nodiscard]] std::string_view id(SettingsTab tab);
// "Updates", "Recording", "Permissions", "Shortcuts", "Brand", "About".
[[nodiscard]] std::string_view title(SettingsTab tab);

} // namespace SettingsTabs
} // namespace ostrel
