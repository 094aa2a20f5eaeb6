// The identity and frame format of the virtual camera that the studio and the OstrelCamera service
// must agree on. Both programs compile this one definition; no value here is copied by hand into
// either side. Constants only; any thread.
#pragma once

#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::CameraDefinition {

inline constexpr std::string_view name = "Ostrel Camera";
inline constexpr std::string_view model = "Ostrel Program Camera";
inline constexpr std::string_view manufacturer = "Corvane LLC";
inline constexpr std::string_view teamID = "Q4VHN8TRXM";
inline constexpr std::string_view appGroup = "Q4VHN8TRXM.com.ostrel.desktop";
inline constexpr std::string_view extensionBundleID = "com.ostrel.desktop.CameraExtension";
inline constexpr std::string_view machServiceName = "Q4VHN8TRXM.com.ostrel.desktop.CameraExtension";
// The identifiers in their upper-case canonical text form; the device's text form is also its
// legacy identifier.
inline constexpr std::string_view deviceID = "76CC4AB1-747D-46F6-9973-EE697B357ED9";
inline constexpr std::string_view sourceStreamID = "31C26C03-E902-45DA-8256-A0B222243C80";
inline constexpr std::string_view sinkStreamID = "E331B07C-A49B-4A5E-BA95-210BFDB95324";
inline constexpr std::int64_t width = 1920;
inline constexpr std::int64_t height = 1080;
inline constexpr std::int64_t framesPerSecond = 30;
inline constexpr MediaTime frameDuration{1, 30};
// The order gives the format indices that clients read and set: 0 '420v', 1 'BGRA'.
inline constexpr std::array<PixelFormat, 2> pixelFormats{pixelFormat420v, pixelFormatBGRA};
inline constexpr std::string_view idleMessage = "Ostrel Camera is waiting for Ostrel";
// The service's version, printed by `OstrelCamera --version` as "Ostrel Camera <short> (<build>)"
// and written into its systemd unit, so the studio can tell an installed service of another
// version from the one beside it.
inline constexpr std::string_view shortVersion = "1.0";
inline constexpr std::string_view buildVersion = "1";

// True when a camera's unique identifier names this virtual camera, in any letter case; the
// studio leaves it out of its camera list and finds its own output device by it.
[[nodiscard]] bool isDeviceID(std::string_view uniqueID);

// Whether the idle picture must be shown instead of the last sink frame, both times in host-clock
// seconds: when no frame came, a time is not finite, the clock reads backwards, or the frame is
// 1.0 s old or older.
[[nodiscard]] bool shouldShowIdle(std::optional<double> lastSinkFrame, double now);

} // namespace ostrel::CameraDefinition
