/*
 * Supplies the settings page with its permission rows, their texts and a parsed swatch colour. The
 * row ids made in permissionRows are the keys the two text lookups compare against, so an id
 * changed in one place must change in all three. Lookups are exact and case-sensitive.
 */
#include "App/SettingsDesk.hpp"

#include "Support/Text.hpp"

#include <algorithm>
#include <charconv>

namespace ostrel {

std::vector<PermissionRow> SettingsDesk::permissionRows(ConsentMark screen, ConsentMark camera,
    ConsentMark microphone, ConsentMark accessibility, ConsentMark input)
{
    // The last field tells whether the row can still ask; it is computed for camera and microphone
    // and fixed to false for the rest.
    return {
        {"screen", "Screen Recording", screen, false},
        {"camera", "Camera", camera, camera == ConsentMark::notDetermined},
        {"microphone", "Microphone", microphone, microphone == ConsentMark::notDetermined},
        {"accessibility", "Accessibility", accessibility, false},
        {"input", "Input Monitoring", input, false},
    };
}

std::string SettingsDesk::permissionDetail(std::string_view id)
{
    if (id == "screen")
        return "Needed to capture displays and windows";
    if (id == "camera")
        return "For the bubble";
    if (id == "microphone")
        return "For the voice track";
    if (id == "accessibility")
        return "Records clicks and keys for auto-zoom";
    if (id == "input")
        return "Reads keys for the shortcut overlay";
    return {};
}

std::string SettingsDesk::permissionHelp(std::string_view id)
{
    if (id == "camera")
        return "Camera: Ostrel cannot open the video devices. Add your user to the video group "
               "(sudo usermod -aG video $USER), then sign out and in again.";
    if (id == "microphone")
        return "Microphone: the sound server refuses Ostrel. Start PulseAudio or PipeWire for your user "
               "(systemctl --user start pipewire-pulse, or pulseaudio --start), then check again.";
    if (id == "screen" || id == "accessibility" || id == "input")
        return "Screen, clicks and keys come from the X server: sign in to an X11 (Xorg) session, then open "
               "Ostrel again.";
    // Reached for an id outside the five rows, so this lookup, unlike permissionDetail, still
    // answers with a sentence.
    return "Ostrel reads these rights from the system; change them there, then check again.";
}

std::optional<std::uint32_t> SettingsDesk::swatchRGB(std::string_view text)
{
    std::string digits = trimmed(text);
    // Trimming comes first, so a blank between "#" and the digits stays and makes the length check
    // fail.
    std::erase(digits, '#');
    if (digits.size() != 6)
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    // from_chars reports success when it stops early: "12345G" yields 0x12345 with the end before
    // "G". Requiring the end to be reached rejects that, and "0x12AB" too, since no prefix is
    // accepted. "#FF8000" gives 0xFF8000.
    if (error != std::errc {} || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

} // namespace ostrel
