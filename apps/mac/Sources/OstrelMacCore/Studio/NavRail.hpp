// Which row of the navigation rail a window's page selects and which row owns a running
// recording, as row positions. Pure; safe from any thread; nothing throws.
#pragma once

#include "App/ShellModel.hpp"
#include "Capture/CapturePhase.hpp"

#include <array>
#include <optional>

namespace ostrel {

struct NavRailReading {
    double section = 0; // row position of the page
    double recordingSection = -1; // row position of the section that owns a recording, -1 for none
    bool live = false;
    bool operator==(const NavRailReading&) const = default;
};

namespace NavRail {

// The rail's rows, top to bottom; the quick and project pages count as the studio row.
inline constexpr std::array<ShellSection, 6> rows{ShellSection::studio, ShellSection::looks, ShellSection::library,
    ShellSection::editor, ShellSection::goLive, ShellSection::settings};

// While starting, counting or recording the capture owns the studio row; in review or idle the
// studio row only while the compositor still records (the live program take), else none.
[[nodiscard]] NavRailReading reading(ShellSection section, const CapturePhase& capture, bool compositorRecording,
    bool publishing);
// The row at a position, rounded to the nearest whole number; none when not finite or outside 0 to 5.
[[nodiscard]] std::optional<ShellSection> section(double position);

} // namespace NavRail
} // namespace ostrel
