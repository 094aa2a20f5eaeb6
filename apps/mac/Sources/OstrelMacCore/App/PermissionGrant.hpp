// What each permission row's button does, its title, the footer and whether a relaunch is needed.
// Pure functions and constants; safe from any thread; nothing throws.
#pragma once

#include "App/ConsentMark.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::PermissionGrant {

struct Action {
    enum class Kind { settings, promptThenSettings, prompt, none };
    Kind kind = Kind::none;
    std::string link; // the privacy pane, for settings and promptThenSettings
    bool operator==(const Action&) const = default;
};

inline constexpr std::string_view grantButton = "Grant permissions";
inline constexpr std::string_view checkAgain = "Check again";
inline constexpr std::string_view allow = "Allow";
inline constexpr std::string_view openSettings = "Open Settings";
inline constexpr std::string_view cameraUsage = "Ostrel uses the camera for the picture in the recording.";
inline constexpr std::string_view microphoneUsage = "Ostrel uses the microphone to record your voice with the screen.";
inline constexpr std::string_view screenUsage = "Ostrel records the screen you pick.";
inline constexpr std::string_view relaunchNote =
    "Screen Recording and Input Monitoring apply after you quit Ostrel and open it again.";
inline constexpr std::string_view footerNote =
    "Allow asks macOS. Open Settings opens that Privacy pane. Ostrel does not change the setting itself.";
// The footer where no row offers Open Settings: the rest would point at a button that is not there.
inline constexpr std::string_view unchangedNote = "Ostrel does not change the setting itself.";
static_assert(footerNote.ends_with(unchangedNote));
// The privacy pane of the system settings, to which a row's anchor is appended. The settings
// page resolves it: on Linux desktops there is no such pane, and it explains the device access.
inline constexpr std::string_view privacyPane = "privacy-settings:";

[[nodiscard]] Action action(std::string_view id, ConsentMark state);
// None for `none`: the row shows no button.
[[nodiscard]] std::optional<std::string> buttonTitle(const Action& action);
// The pane's link with the row's anchor; "Privacy" for an unknown id.
[[nodiscard]] std::string settingsURL(std::string_view id);
[[nodiscard]] bool needsGrant(const std::vector<PermissionRow>& rows);
[[nodiscard]] std::string footerTitle(const std::vector<PermissionRow>& rows);
// The footer for these rows: the whole note only while a row shows Open Settings.
[[nodiscard]] std::string_view footer(const std::vector<PermissionRow>& rows);
// Whether a grant applies only after a relaunch: never on Linux.
[[nodiscard]] bool needsRelaunch(std::string_view id);
[[nodiscard]] bool needsRelaunch(const std::vector<PermissionRow>& rows);

} // namespace ostrel::PermissionGrant
