/*
 * Derives the record page's texts, tones and ring angle from values passed in on each call,
 * keeping nothing between calls. The status sentence and the clock come from RecordDeck, and the
 * chip goes through StatusPill, so the control and the chip word the same state alike. A caller
 * picks the note with shownNote and the saving flag with saving, then hands both to control and
 * chip.
 */
#include "App/StageReadings.hpp"

#include "App/StudioChrome.hpp"
#include "Studio/RecordDeck.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>

#include <cmath>

namespace ostrel {

bool StageReadings::saving(std::string_view note, bool finishing)
{
    return note == savingNote || finishing;
}

// The result views either the note or the text inside missingPicture, so both must outlive it.
std::string_view StageReadings::shownNote(std::string_view note, const std::optional<std::string>& missingPicture)
{
    if (!missingPicture || note == savingNote)
        return note;
    // A refusal for the reason that still holds stays; any other note (ready, a refusal for an
    // earlier reason, the last take's outcome) is older than the screen's state.
    return trimmed(note).ends_with(*missingPicture) ? note : std::string_view(*missingPicture);
}

StageReadings::ControlReading StageReadings::control(bool recording, std::optional<int> counting,
    std::string_view caption, std::string_view note, bool saving, std::string_view failure,
    std::optional<std::uint64_t> milliseconds)
{
    ControlReading reading;
    reading.status = RecordDeck::status(recording, saving, failure, note);
    // Only an idle "Ready" gives way to the caption; a failure or any other note stays visible.
    if (!saving && !recording && reading.status == "Ready")
        reading.status = std::string(caption);
    // The single pad zero fits counts 0 to 9 only: 3 gives 00:00:03.
    reading.clock = counting ? fmt::format("00:00:0{}", *counting) : RecordDeck::clock(milliseconds);
    // Saving outranks recording, so the tone is amber when both flags are set.
    reading.tone = saving ? Tone::amber : recording ? Tone::tally : Tone::muted;
    return reading;
}

double StageReadings::ringAngle(double seconds)
{
    if (!std::isfinite(seconds))
        return 0;
    // At 5 seconds the remainder is 1, which gives 90 degrees; negative seconds give a negative
    // angle.
    return std::fmod(seconds, 4.0) * 90.0;
}

StageReadings::ChipReading StageReadings::chip(bool recording, bool saving, std::string_view failure,
    std::string_view note, std::optional<std::uint64_t> milliseconds)
{
    const StatusPillReading pill = StatusPill::reading(recording, saving, failure, note);
    ChipReading reading;
    // The pill's flag is already false while saving, so a take being written out shows its status
    // sentence and not the clock.
    if (pill.recording) {
        const std::string clock = RecordDeck::clock(milliseconds);
        reading.state = ChipState::recording;
        reading.text = clock;
        reading.accessibleName = "Recording " + clock;
        return reading;
    }
    reading.state = saving ? ChipState::saving : pill.status == "Ready" ? ChipState::ready : ChipState::noted;
    reading.text = pill.status;
    reading.accessibleName = pill.status;
    return reading;
}

std::string StageReadings::badgeTitle(std::string_view title)
{
    return title.empty() ? std::string("Program") : std::string(title);
}

std::string StageReadings::badgeSize(std::int64_t width, std::int64_t height, std::string_view detail)
{
    // A detail replaces the size even when the width or height is unusable.
    if (!detail.empty())
        return std::string(detail);
    if (width < 1 || height < 1)
        return {};
    return fmt::format("{}\u00D7{}", width, height);
}

} // namespace ostrel
