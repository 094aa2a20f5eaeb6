/*
 * Checks the texts and states that the recording controls, the status chip, the program badge and
 * the source cards show for given inputs. The functions are called with plain values and keep no
 * state between calls, so each expectation stands alone. The one chain is in the record control:
 * StageReadings::saving first decides from the note and the finishing flag whether a take is being
 * saved, and its answer is passed to StageReadings::control.
 */
#include "App/SourceCards.hpp"
#include "App/StageReadings.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ostrel {
namespace {

using StageReadings::ChipState;
using StageReadings::Tone;

TEST(StageReadingsTests, RecordControlPicksItsStatusByPrecedence)
{
    // Filled by position. A missing counting means no count-down is running, and missing
    // milliseconds mean there is no clock to show, which reads 00:00:00.
    struct Case {
        const char* what;
        bool recording;
        std::optional<int> counting;
        const char* note;
        bool finishing;
        const char* failure;
        std::optional<std::uint64_t> milliseconds;
        StageReadings::ControlReading expected;
    };
    // The rows fix the order in which the status is chosen: saving wins over a failure, a failure
    // over recording, recording over the note, and the note over the caption. Notes that only say
    // the idle state give way to the caption. The clock is chosen separately: 3723000 ms are 3723
    // s, so 01:02:03, while a count-down of 3 replaces 99000 ms with 00:00:03.
    const Case cases[] = {
        {"idle shows the caption", false, {}, "Not recording.", false, "", {}, {"00:00:00", "No countdown · ⌘⇧R", Tone::muted}},
        {"blank note with line ends", false, {}, "  Not recording.\n", false, "", {}, {"00:00:00", "No countdown · ⌘⇧R", Tone::muted}},
        {"a caller's Ready is replaced", false, {}, "Ready", false, "", {}, {"00:00:00", "No countdown · ⌘⇧R", Tone::muted}},
        {"Ready. stays", false, {}, "Ready.", false, "", {}, {"00:00:00", "Ready.", Tone::muted}},
        {"saving note alone", false, {}, "Saving the recording.", false, "", {}, {"00:00:00", "Saving", Tone::amber}},
        {"finishing compositor", true, {}, "Recording.", true, "boom", {61000}, {"00:01:01", "Saving", Tone::amber}},
        {"recording hides the note", true, {}, "Something", false, "", {3723000}, {"01:02:03", "Recording", Tone::tally}},
        {"failed start", true, {}, "", false, "no frames", {}, {"00:00:00", "Recording did not start.", Tone::tally}},
        {"count-down overrides the clock", false, 3, "", false, "", {99000}, {"00:00:03", "No countdown · ⌘⇧R", Tone::muted}},
        {"hours are not capped", true, {}, "", false, "", {360000000}, {"100:00:00", "Recording", Tone::tally}},
    };
    for (const Case& item : cases) {
        // Either sign is enough: the row with the saving note alone passes finishing as false and
        // still reads Saving.
        const bool saving = StageReadings::saving(item.note, item.finishing);
        EXPECT_EQ(StageReadings::control(item.recording, item.counting, "No countdown · ⌘⇧R", item.note, saving,
                      item.failure, item.milliseconds),
            item.expected)
            << item.what;
    }
    EXPECT_EQ(StageReadings::control(false, {}, "", "Not recording.", false, "", {}).status, "")
        << "an empty caption leaves the line empty";
}

TEST(StageReadingsTests, ChipShowsTheClockWhileRecordingAndTheStatusOtherwise)
{
    // The control and the chip differ here. With a failure and recording both set, the control
    // shows the failure, the chip keeps the clock. Saving wins over recording in both, and a note
    // of white space counts as no note.
    EXPECT_EQ(StageReadings::chip(true, false, "no frames", "", {65000}),
        (StageReadings::ChipReading {ChipState::recording, "00:01:05", "Recording 00:01:05"}))
        << "a failure does not hide the running clock";
    EXPECT_EQ(StageReadings::chip(true, true, "", "", {65000}).state, ChipState::saving);
    EXPECT_EQ(StageReadings::chip(false, false, "", " \n ", {}),
        (StageReadings::ChipReading {ChipState::ready, "Ready", "Ready"}));
    EXPECT_EQ(StageReadings::chip(false, false, "", "Camera is off.", {}),
        (StageReadings::ChipReading {ChipState::noted, "Camera is off.", "Camera is off."}));
}

// The chrome says the screen's current state: a refusal stays only while its reason holds, and
// neither an older refusal nor the last take's outcome stands beside a newer state.
TEST(StageReadingsTests, TheShownNoteIsTheScreensCurrentState)
{
    const std::string waiting = "Waiting for the desktop…";
    const std::string unanswered = "The desktop does not answer.";
    struct Case {
        const char* what;
        std::string note;
        std::optional<std::string> missing;
        std::string shown;
    };
    // With a missing-picture reason present, the note survives only if it carries that same reason
    // or is the saving note; otherwise the reason itself is shown. The refusal ending in "Waiting
    // for the desktop…" therefore stays while that is the reason, and gives way once the reason
    // becomes "The desktop does not answer."
    const Case cases[] = {
        {"a picture: the note", "Saved the recording.", std::nullopt, "Saved the recording."},
        {"ready over no picture", "Not recording.", waiting, waiting},
        {"the refusal for the state that holds", "Recording did not start: no screen is shared yet. " + waiting, waiting,
            "Recording did not start: no screen is shared yet. " + waiting},
        {"a refusal for an earlier state", "Recording did not start: no screen is shared yet. " + waiting, unanswered,
            unanswered},
        {"the last take's outcome once the screen moved on", "Saved the recording.", unanswered, unanswered},
        {"a take being saved", std::string(StageReadings::savingNote), unanswered, std::string(StageReadings::savingNote)},
    };
    for (const Case& item : cases)
        EXPECT_EQ(StageReadings::shownNote(item.note, item.missing), item.shown) << item.what;
}

TEST(StageReadingsTests, RingTurnsAQuarterASecond)
{
    // A quarter turn is 90 degrees, taken modulo 360: 1.5 s give 135, and 5 s give 450, which
    // wraps to 90. Not-a-number gives 0, so no invalid angle reaches the caller.
    EXPECT_DOUBLE_EQ(StageReadings::ringAngle(0), 0);
    EXPECT_DOUBLE_EQ(StageReadings::ringAngle(1.5), 135);
    EXPECT_DOUBLE_EQ(StageReadings::ringAngle(5), 90);
    EXPECT_DOUBLE_EQ(StageReadings::ringAngle(-1), -90) << "the remainder keeps the sign of the seconds";
    EXPECT_DOUBLE_EQ(StageReadings::ringAngle(std::nan("")), 0);
}

TEST(StageReadingsTests, BadgeNamesTheProgramAndItsSize)
{
    EXPECT_EQ(StageReadings::badgeTitle(""), "Program");
    EXPECT_EQ(StageReadings::badgeTitle("Display 1"), "Display 1");
    EXPECT_EQ(StageReadings::badgeSize(1920, 1080, ""), "1920×1080");
    // Both sides must be known; a width of 1920 with a height of 0 shows no size at all.
    EXPECT_EQ(StageReadings::badgeSize(0, 0, ""), "");
    EXPECT_EQ(StageReadings::badgeSize(1920, 0, ""), "");
    EXPECT_EQ(StageReadings::badgeSize(1920, 1080, "Waiting"), "Waiting") << "a detail wins over the size";
}

TEST(SourceCardsTests, CardsNameTheirInputsAndSpeakThem)
{
    EXPECT_EQ(SourceCards::micKind(true), "Mic · NR");
    EXPECT_EQ(SourceCards::micKind(false), "Mic");
    // Being switched on is not enough, the camera must also have a width.
    EXPECT_TRUE(SourceCards::cameraDrawn(true, 1280));
    EXPECT_FALSE(SourceCards::cameraDrawn(true, 0)) << "asked for, but no camera found";
    EXPECT_FALSE(SourceCards::cameraDrawn(false, 1280));
    EXPECT_EQ(SourceCards::cameraName(false, "FaceTime"), "Off");
    EXPECT_EQ(SourceCards::cameraName(true, "Camera"), "Camera");
    EXPECT_EQ(SourceCards::micName(std::nullopt), "None");
    EXPECT_EQ(SourceCards::micName(std::nullopt, "The sound device went away."), "The sound device went away.")
        << "a microphone waited for says why it is not there";
    // The reason is a fallback only: once a microphone has a name, the name is shown.
    EXPECT_EQ(SourceCards::micName("USB Mic", "The sound device went away."), "USB Mic");
    EXPECT_EQ(SourceCards::accessibleLabel("Screen", "Display 1"), "Screen, Display 1");
    // The level is cut, not rounded, so 42.9 is spoken as 42. With no level there is nothing to
    // speak.
    EXPECT_EQ(SourceCards::accessibleValue(42.9), "42 percent");
    EXPECT_EQ(SourceCards::accessibleValue(std::nullopt), "");
    // The whole kind is put in lower case for the sentence, the NR included.
    EXPECT_EQ(SourceCards::accessibleHint("Mic · NR"), "Choose the mic · nr");
}

} // namespace
} // namespace ostrel
