// What the studio chrome shows: the level meters, the status pill, the go-live button and the
// navigation rail, as small readings computed afresh on every redraw. The meters and the pill
// state the record deck's rules (RecordDeck), so both places always agree. Pure; any thread.
#pragma once

#include "App/ShellModel.hpp"
#include "Takes/CapturePhase.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

struct LevelMeterReading {
    double micLevel = 0;
    double systemLevel = 0;
    double cameraLevel = 0;
    bool operator==(const LevelMeterReading&) const = default;
};

struct StatusPillReading {
    std::string status;
    bool recording = false;
    bool operator==(const StatusPillReading&) const = default;
};

enum class GoLivePhase { idle = 0, starting = 1, live = 2 };
enum class GoLiveAction { start, stop };

struct GoLiveReading {
    double phase = 0;
    bool enabled = false;
    std::string label;

    // The phase rounded half away from zero: 2 live, 1 starting, anything else idle.
    [[nodiscard]] GoLivePhase resolved() const;

    bool operator==(const GoLiveReading&) const = default;
};

struct NavRailReading {
    double section = 0;
    double recordingSection = -1; // -1: nothing records
    bool live = false;
    bool operator==(const NavRailReading&) const = default;
};

namespace LevelMeters {
[[nodiscard]] LevelMeterReading reading(float microphonePeak, float systemPeak, std::int64_t cameraFramesPerSecond,
    bool cameraOn);
// Bars lit by a percent level: rounded up, at most `bars`.
[[nodiscard]] std::int64_t litBars(double level, std::int64_t bars);
} // namespace LevelMeters

namespace StatusPill {
[[nodiscard]] StatusPillReading reading(bool recording, bool saving, std::string_view failure, std::string_view note);
} // namespace StatusPill

namespace GoLiveChrome {
[[nodiscard]] GoLivePhase phase(bool starting, bool publishing);
// "Go live", "Starting", "Live".
[[nodiscard]] std::string_view label(GoLivePhase phase);
[[nodiscard]] bool enabled(GoLivePhase phase, bool canStart);
// None while starting or disabled.
[[nodiscard]] std::optional<GoLiveAction> action(GoLivePhase phase, bool enabled);
[[nodiscard]] GoLiveReading reading(bool starting, bool publishing, bool canStart);
} // namespace GoLiveChrome

namespace NavRail {
inline constexpr std::array<ShellSection, 6> rows{ShellSection::studio, ShellSection::looks, ShellSection::library,
    ShellSection::editor, ShellSection::goLive, ShellSection::settings};
// The capture pages share the studio entry.
[[nodiscard]] ShellSection railSection(ShellSection section);
[[nodiscard]] double row(ShellSection section);
// The entry at a row, rounded half away from zero; none outside 0 … 5 or when not finite.
[[nodiscard]] std::optional<ShellSection> section(double row);
[[nodiscard]] std::optional<ShellSection> recordingSection(const CapturePhase& capture, bool compositorRecording);
[[nodiscard]] NavRailReading reading(ShellSection section, const CapturePhase& capture, bool compositorRecording,
    bool publishing);
} // namespace NavRail

} // namespace ostrel
