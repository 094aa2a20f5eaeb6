/*
 * Builds the texts and numbers a take shows while it runs and the notes it leaves when it ends,
 * fails or is kept in part. The notes share two helpers: writerReason() supplies the cause and
 * savedEnd() closes the sentence, with the library's failure if there was one. Reasons are placed
 * inside sentences that bring their own full stop. Each result depends on the arguments alone.
 */
#include "Studio/RecordDeck.hpp"

#include "Support/Text.hpp"
#include "Support/WordList.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ostrel {

std::string RecordDeck::clock(std::optional<std::uint64_t> milliseconds)
{
    // Division drops the part of a second: 3,723,999 ms is 3,723 s, which reads 01:02:03.
    const std::uint64_t seconds = milliseconds.value_or(0) / 1000;
    const std::uint64_t hours = seconds / 3600;
    const std::uint64_t minutes = (seconds - hours * 3600) / 60;
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds % 60);
}

double RecordDeck::percent(float peak)
{
    // Must come before the clamp, which would pass a NaN through and turn positive infinity into a
    // full 100.
    if (!std::isfinite(peak))
        return 0;
    return std::clamp(std::round(static_cast<double>(peak) * 100.0), 0.0, 100.0);
}

double RecordDeck::cameraPercent(std::int64_t framesPerSecond, bool enabled)
{
    if (!enabled || framesPerSecond < 1)
        return 0;
    // 24 frames a second give 80; 60 would give 200 and are held at 100.
    return std::min(static_cast<double>(framesPerSecond) / 30.0 * 100.0, 100.0);
}

std::string RecordDeck::status(bool recording, bool saving, std::string_view failure, std::string_view note)
{
    // Saving is tested first, so it wins when both flags are set.
    if (saving)
        return "Saving";
    // A failure is looked at only while the recording flag is set; otherwise the note decides.
    if (recording)
        return failure.empty() ? "Recording" : "Recording did not start.";
    std::string shown = trimmed(note);
    // The idle note "Not recording." counts as no note, so the line reads "Ready".
    if (shown.empty() || shown == "Not recording.")
        return "Ready";
    return shown;
}

namespace {

// The reason of a writer's error, or that the movie could not be written when it gives none.
std::string writerReason(std::string_view writerError)
{
    // Never empty, so a caller that wants to leave the reason out has to test the writer's error
    // itself.
    std::string reason = errorReason(writerError);
    return reason.empty() ? std::string("the movie could not be written") : reason;
}


// What follows the word that the movie is saved: the full stop, or what the library could not do.
std::string savedEnd(std::string_view catalogFailure)
{
    // Closing stops go first because the sentence adds its own; otherwise it would end in two.
    const std::string reason = withoutClosingStops(catalogFailure);
    return reason.empty() ? std::string(".") : fmt::format(", but the library could not note it: {}.", reason);
}

} // namespace

std::string RecordDeck::savedNote(std::string_view catalogFailure)
{
    return "Saved the recording" + savedEnd(catalogFailure);
}

std::string RecordDeck::writeFailureNote(std::string_view writerError, bool kept, std::string_view catalogFailure)
{
    // The library's failure is mentioned only for a kept movie; with nothing kept it is ignored.
    return fmt::format("Recording stopped: {}. {}", writerReason(writerError),
        kept ? "What was recorded until then is saved" + savedEnd(catalogFailure) : "Recording did not save.");
}

std::string RecordDeck::unfinishedSessionNote(std::string_view writerError, const std::vector<std::string>& kept)
{
    // An empty or blank error leaves the sentence out. Asking writerReason() instead would blame a
    // requested stop on a movie that could not be written.
    std::string note = trimmed(writerError).empty() ? std::string()
                                                    : fmt::format("Recording stopped: {}. ", writerReason(writerError));
    note += kept.empty() ? std::string("The session's list of tracks could not be written")
                         : fmt::format("The session kept {}, but its list of tracks could not be written", listedInWords(kept));
    return note + "; the next start completes it.";
}

std::string RecordDeck::keptPartNote(std::string_view writerError, std::string_view part)
{
    return fmt::format("Recording kept as {}: {}. It is finished once its folder can be written again.", part,
        writerReason(writerError));
}

std::string RecordDeck::keptPartFinishedNote(std::string_view movie)
{
    return fmt::format("Saved the recording: {} was finished once its folder could be written again.", movie);
}

std::string RecordDeck::endedLine(std::string_view movie, std::optional<std::uint64_t> clockMilliseconds)
{
    if (!clockMilliseconds)
        return fmt::format("Recording: {} ended before its first picture.", movie);
    // The remainder is padded to three digits: 4033 ms reads 4.033, where an unpadded one would
    // read 4.33.
    return fmt::format("Recording: {} ended at {}.{:03} s.", movie, *clockMilliseconds / 1000, *clockMilliseconds % 1000);
}

std::string RecordDeck::startFailureNote(std::string_view reason)
{
    const std::string shown = withoutClosingStops(reason);
    return shown.empty() ? std::string("Recording did not start.") : fmt::format("Recording did not start: {}.", shown);
}

} // namespace ostrel
