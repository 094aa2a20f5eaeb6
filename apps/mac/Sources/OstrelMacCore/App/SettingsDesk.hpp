// The settings page's rules that need no window: the permission rows built from the platform's
// states with their explanations and what to change on this system, and the colour of a brand
// kit's swatch. Pure functions; safe from any thread; nothing throws.
#pragma once

#include "App/ConsentMark.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

namespace ostrel::SettingsDesk {

// Always five rows: screen, camera, microphone, accessibility, input; only camera and microphone
// can still ask, and only while not determined.
[[nodiscard]] std::vector<PermissionRow> permissionRows(ConsentMark screen, ConsentMark camera,
    ConsentMark microphone, ConsentMark accessibility, ConsentMark input);
// The line under a row's title ("Needed to capture displays and windows", ...); empty for an
// unknown id.
[[nodiscard]] std::string permissionDetail(std::string_view id);
// What "Open Settings" says to change for a row: no system page grants these on Linux, so the
// sentence names what does (the video group for cameras, the sound server for microphones, an X11
// session for the screen, keys and pointer).
[[nodiscard]] std::string permissionHelp(std::string_view id);
// A swatch's colour as 0xRRGGBB: the text trimmed, every "#" removed, then exactly six hexadecimal
// digits; none for anything else (the swatch then shows the raised fill).
[[nodiscard]] std::optional<std::uint32_t> swatchRGB(std::string_view text);

} // namespace ostrel::SettingsDesk
