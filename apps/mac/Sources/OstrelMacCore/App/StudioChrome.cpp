/*
 * Reduces recorder, publishing and page state to the plain values the chrome draws, with nothing
 * remembered between calls. The go-live path runs from two flags to a phase, then to the label and
 * the enabled flag; the reading carries the phase as a number, which resolved turns back into the
 * enum. The rail path maps a page to its entry and the entry to its index in rows, and section
 * goes the other way. Meter levels and the status sentence are taken from RecordDeck.
 */
#include "App/StudioChrome.hpp"

#include "Studio/RecordDeck.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

GoLivePhase GoLiveReading::resolved() const
{
    if (!std::isfinite(phase))
        return GoLivePhase::idle;
    // A phase of 1.5 rounds to 2 and reads as live, 0.4 rounds to idle, and 2.5 rounds to 3, which
    // is idle too.
    const double rounded = std::round(phase);
    if (rounded == 2)
        return GoLivePhase::live;
    if (rounded == 1)
        return GoLivePhase::starting;
    return GoLivePhase::idle;
}

LevelMeterReading LevelMeters::reading(float microphonePeak, float systemPeak, std::int64_t cameraFramesPerSecond,
    bool cameraOn)
{
    return {RecordDeck::percent(microphonePeak), RecordDeck::percent(systemPeak),
        RecordDeck::cameraPercent(cameraFramesPerSecond, cameraOn)};
}

std::int64_t LevelMeters::litBars(double level, std::int64_t bars)
{
    if (!std::isfinite(level) || level <= 0 || bars < 1)
        return 0;
    // With 10 bars each covers 10 percent, so a level of 41 gives 4.1 and lights 5; the smallest
    // positive level lights one.
    const double lit = std::ceil(level / (100.0 / static_cast<double>(bars)));
    // The cap is compared as a double before the cast, so a huge level can't overflow the integer.
    return lit >= static_cast<double>(bars) ? bars : static_cast<std::int64_t>(lit);
}

StatusPillReading StatusPill::reading(bool recording, bool saving, std::string_view failure, std::string_view note)
{
    // The recording flag drops as soon as saving begins, even if recording is still reported.
    return {RecordDeck::status(recording, saving, failure, note), recording && !saving};
}

GoLivePhase GoLiveChrome::phase(bool starting, bool publishing)
{
    // Publishing wins when both flags are set.
    if (publishing)
        return GoLivePhase::live;
    return starting ? GoLivePhase::starting : GoLivePhase::idle;
}

std::string_view GoLiveChrome::label(GoLivePhase phase)
{
    switch (phase) {
    case GoLivePhase::idle:
        return "Go live";
    case GoLivePhase::starting:
        return "Starting";
    case GoLivePhase::live:
        return "Live";
    }
    return "Go live";
}

bool GoLiveChrome::enabled(GoLivePhase phase, bool canStart)
{
    switch (phase) {
    case GoLivePhase::idle:
        return canStart;
    case GoLivePhase::starting:
    // A live stream must stay stoppable when a new one could not start, so canStart counts only
    // while idle.
    case GoLivePhase::live:
        return true;
    }
    return false;
}

std::optional<GoLiveAction> GoLiveChrome::action(GoLivePhase phase, bool enabled)
{
    if (!enabled)
        return std::nullopt;
    switch (phase) {
    case GoLivePhase::idle:
        return GoLiveAction::start;
    case GoLivePhase::live:
        return GoLiveAction::stop;
    case GoLivePhase::starting:
        return std::nullopt;
    }
    return std::nullopt;
}

GoLiveReading GoLiveChrome::reading(bool starting, bool publishing, bool canStart)
{
    const GoLivePhase shown = phase(starting, publishing);
    // The cast relies on the enum's values 0, 1 and 2, which resolved expects back.
    return {static_cast<double>(static_cast<int>(shown)), enabled(shown, canStart), std::string(label(shown))};
}

ShellSection NavRail::railSection(ShellSection section)
{
    switch (section) {
    case ShellSection::quick:
    case ShellSection::studio:
    case ShellSection::project:
        return ShellSection::studio;
    case ShellSection::library:
    case ShellSection::editor:
    case ShellSection::goLive:
    case ShellSection::looks:
    case ShellSection::settings:
        return section;
    }
    return section;
}

double NavRail::row(ShellSection section)
{
    // Mapping through railSection first matters: quick and project are not in rows themselves and
    // land on studio's row 0.
    const auto found = std::find(rows.begin(), rows.end(), railSection(section));
    return found == rows.end() ? 0 : static_cast<double>(found - rows.begin());
}

std::optional<ShellSection> NavRail::section(double row)
{
    if (!std::isfinite(row))
        return std::nullopt;
    const double rounded = std::round(row);
    // The 5 is the last index of rows and must change with that array. 5.4 still selects settings,
    // while 5.5 rounds to 6 and gives none.
    if (rounded < 0 || rounded > 5)
        return std::nullopt;
    return rows[static_cast<std::size_t>(rounded)];
}

std::optional<ShellSection> NavRail::recordingSection(const CapturePhase& capture, bool compositorRecording)
{
    // An active capture takes precedence over the compositor's flag.
    if (const auto kind = activeKind(capture)) {
        switch (*kind) {
        case CaptureKind::quick:
            return ShellSection::quick;
        case CaptureKind::project:
            return ShellSection::project;
        }
    }
    if (compositorRecording)
        return ShellSection::studio;
    return std::nullopt;
}

NavRailReading NavRail::reading(ShellSection section, const CapturePhase& capture, bool compositorRecording,
    bool publishing)
{
    const auto recording = recordingSection(capture, compositorRecording);
    // Quick, project and studio recordings all map to row 0, so the recording row is either 0 or
    // -1; callers needing the exact page use recordingSection.
    return {row(section), recording ? row(*recording) : -1.0, publishing};
}

} // namespace ostrel
