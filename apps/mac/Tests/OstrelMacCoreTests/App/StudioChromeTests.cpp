/*
 * Checks the rules that turn recording state into what the studio's controls show: clock, levels,
 * status lines, failure sentences, the go-live button and the navigation rail. RecordDeck holds
 * the basic rules, and the meters and the status pill are expected to give the same results for
 * the same inputs. The functions work on plain values, so the tests need no window or device. Many
 * cases sit right at a rounding step or outside the valid range, where a small change of a formula
 * shows first.
 */
#include "Studio/RecordDeck.hpp"
#include "App/StudioChrome.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

TEST(RecordDeck, ClockLevelsAndStatus)
{
    // Part seconds are cut, so one millisecond before the hour still reads 00:59:59. Hours may
    // grow past two digits.
    EXPECT_EQ(RecordDeck::clock(3'599'999), "00:59:59");
    EXPECT_EQ(RecordDeck::clock(3'600'000), "01:00:00");
    EXPECT_EQ(RecordDeck::clock(360'000'000), "100:00:00");
    EXPECT_EQ(RecordDeck::clock(std::nullopt), "00:00:00");
    struct Level {
        float peak;
        double expected;
    };
    // Peaks become whole percents, rounded and held within 0 to 100: 0.004 is 0.4 percent and
    // gives 0, 0.006 is 0.6 and gives 1. Not-a-number needs its own answer, because it fails every
    // comparison and can slip through a plain range limit.
    for (const Level item : {Level {0.25f, 25}, {0.004f, 0}, {0.006f, 1}, {1.7f, 100}, {-0.5f, 0},
             {std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(item.peak);
        EXPECT_EQ(RecordDeck::percent(item.peak), item.expected);
    }
    // A value of 30 is full scale: 24 gives 80, and 60 would give 200 but stops at 100. With the
    // flag off the result is 0 whatever the value.
    EXPECT_EQ(RecordDeck::cameraPercent(24, true), 80);
    EXPECT_EQ(RecordDeck::cameraPercent(60, true), 100);
    EXPECT_EQ(RecordDeck::cameraPercent(30, false), 0);
    EXPECT_EQ(RecordDeck::cameraPercent(0, true), 0);
    EXPECT_EQ(RecordDeck::status(true, false, "boom", ""), "Recording did not start.");
    EXPECT_EQ(RecordDeck::status(true, true, "", ""), "Saving");
    // The note is trimmed before it is compared, so the idle note with blanks around it still
    // becomes Ready. Other notes are shown trimmed.
    EXPECT_EQ(RecordDeck::status(false, false, "", " Not recording. "), "Ready");
    EXPECT_EQ(RecordDeck::status(false, false, "", "  Saved the recording.\n"), "Saved the recording.");
    // A writer that stopped the take is named in the system's own words.
    EXPECT_EQ(RecordDeck::writeFailureNote("take.mp4.part cannot be written: No space left on device", true),
        "Recording stopped: No space left on device. What was recorded until then is saved.");
    // The part up to the colon names the file and is dropped, leaving the system's reason. That
    // reason already ends in a full stop here, and the sentence must not get a second one. The
    // flag says whether the part recorded so far was kept.
    EXPECT_EQ(RecordDeck::writeFailureNote("take.mp4.part cannot be finished: Disk quota exceeded.", false),
        "Recording stopped: Disk quota exceeded. Recording did not save.");
    EXPECT_EQ(RecordDeck::writeFailureNote("", false), "Recording stopped: the movie could not be written. Recording did not save.");
    // A session kept without its list of tracks is not called saved; its files are named.
    EXPECT_EQ(RecordDeck::unfinishedSessionNote("session.mp4.part cannot be written: No space left on device",
                  {"display-1.mp4", "microphone-a.m4a.part", "session.mp4"}),
        "Recording stopped: No space left on device. The session kept display-1.mp4, microphone-a.m4a.part and "
        "session.mp4, but its list of tracks could not be written; the next start completes it.");
    // A single name takes neither a comma nor an "and", unlike the list of three above.
    EXPECT_EQ(RecordDeck::unfinishedSessionNote("", {"session.mp4"}),
        "The session kept session.mp4, but its list of tracks could not be written; the next start completes it.");
    EXPECT_EQ(RecordDeck::startFailureNote("Read-only file system"), "Recording did not start: Read-only file system.");
    // A blank reason leaves out the colon as well, so the sentence does not end in ": .".
    EXPECT_EQ(RecordDeck::startFailureNote(" "), "Recording did not start.");
}

// A take saved while the library could not note it says both in one sentence with one full stop,
// whether the catalog's reason is its own clause or a whole sentence of a file that failed.
TEST(StudioChrome, ASavedTakeTheLibraryCouldNotNoteSaysBothInOneSentence)
{
    // Each catalog reason is expected in two sentences, one after a normal save and one after a
    // stopped take. Unlike the writer's error, it is kept whole: "could not save: Permission
    // denied" does not lose the part before its colon. The last row's reason brings its own full
    // stop, which must appear once.
    const struct {
        const char* label;
        const char* catalogFailure;
        const char* saved;
        const char* stopped;
    } cases[] = {
        {"noted", "", "Saved the recording.",
            "Recording stopped: No space left on device. What was recorded until then is saved."},
        {"a damaged catalog", "could not read the studio catalog",
            "Saved the recording, but the library could not note it: could not read the studio catalog.",
            "Recording stopped: No space left on device. What was recorded until then is saved, but the library could "
            "not note it: could not read the studio catalog."},
        {"a lock refused", "could not save: Permission denied",
            "Saved the recording, but the library could not note it: could not save: Permission denied.",
            "Recording stopped: No space left on device. What was recorded until then is saved, but the library could "
            "not note it: could not save: Permission denied."},
        {"a catalog that could not be written", "studio-catalog.json in /h/.ostrel could not be written: No space left on device.",
            "Saved the recording, but the library could not note it: studio-catalog.json in /h/.ostrel could not be "
            "written: No space left on device.",
            "Recording stopped: No space left on device. What was recorded until then is saved, but the library could "
            "not note it: studio-catalog.json in /h/.ostrel could not be written: No space left on device."},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(RecordDeck::savedNote(each.catalogFailure), each.saved);
        EXPECT_EQ(RecordDeck::writeFailureNote("No space left on device", true, each.catalogFailure), each.stopped);
    }
    EXPECT_EQ(RecordDeck::writeFailureNote("No space left on device", false, "could not read the studio catalog"),
        "Recording stopped: No space left on device. Recording did not save.") << "no movie, nothing to note";
}

TEST(StudioChrome, MetersAndPillShareTheDeckRules)
{
    // The same rules as on the deck: 0.25 gives 25, 1.7 is held at 100, and 15 is half of the
    // camera's full scale of 30.
    EXPECT_EQ(LevelMeters::reading(0.25f, 1.7f, 15, true), (LevelMeterReading {25, 100, 50}));
    EXPECT_EQ(LevelMeters::reading(0, 0, 60, false).cameraLevel, 0);
    // Saving wins over recording, and the second value is true for the running recording but not
    // while saving.
    EXPECT_EQ(StatusPill::reading(true, true, "", ""), (StatusPillReading {"Saving", false}));
    EXPECT_EQ(StatusPill::reading(true, false, "", ""), (StatusPillReading {"Recording", true}));
    struct Bars {
        double level;
        std::int64_t bars, expected;
    };
    // Each of 10 bars covers 10 percent and a started bar counts as lit: 0.5 lights one, 10 still
    // one, 10.01 two. Levels above 100 light the full row, but infinity lights none. With no bars
    // the answer is 0, whatever the level.
    for (const Bars item : {Bars {0.5, 10, 1}, {10, 10, 1}, {10.01, 10, 2}, {100, 10, 10}, {250, 10, 10}, {0, 10, 0},
             {-3, 10, 0}, {std::numeric_limits<double>::infinity(), 10, 0}, {50, 0, 0}}) {
        SCOPED_TRACE(item.level);
        EXPECT_EQ(LevelMeters::litBars(item.level, item.bars), item.expected);
    }
}

TEST(StudioChrome, GoLiveButton)
{
    EXPECT_EQ(GoLiveChrome::reading(true, true, false), (GoLiveReading {2, true, "Live"}));
    EXPECT_EQ(GoLiveChrome::reading(true, false, false), (GoLiveReading {1, true, "Starting"}));
    EXPECT_EQ(GoLiveChrome::reading(false, false, false), (GoLiveReading {0, false, "Go live"}));
    // While starting, a press does nothing, even with the second argument true. From idle that
    // argument decides whether a start is offered.
    EXPECT_EQ(GoLiveChrome::action(GoLivePhase::starting, true), std::nullopt);
    EXPECT_EQ(GoLiveChrome::action(GoLivePhase::idle, false), std::nullopt);
    EXPECT_EQ(GoLiveChrome::action(GoLivePhase::idle, true), GoLiveAction::start);
    EXPECT_EQ(GoLiveChrome::action(GoLivePhase::live, true), GoLiveAction::stop);
    // The phase is held as a double and rounded to the nearest one: 1.5 becomes 2, live, and 0.49
    // becomes 0, idle. Not-a-number falls back to idle.
    EXPECT_EQ((GoLiveReading {1.5, true, ""}).resolved(), GoLivePhase::live);
    EXPECT_EQ((GoLiveReading {0.49, true, ""}).resolved(), GoLivePhase::idle);
    EXPECT_EQ((GoLiveReading {std::numeric_limits<double>::quiet_NaN(), true, ""}).resolved(), GoLivePhase::idle);
}

TEST(StudioChrome, NavRailMapsCapturePagesOntoTheStudioRow)
{
    const CapturePhase idle = CapturePhases::Idle {};
    for (const ShellSection page : {ShellSection::quick, ShellSection::studio, ShellSection::project})
        EXPECT_EQ(NavRail::row(page), 0);
    EXPECT_EQ(NavRail::row(ShellSection::settings), 5);
    // A fractional row is rounded before the lookup: 5.4 is row 5, while 5.5 becomes 6 and -0.6
    // becomes -1, both outside the rail.
    EXPECT_EQ(NavRail::section(5.4), ShellSection::settings);
    EXPECT_EQ(NavRail::section(5.5), std::nullopt);
    EXPECT_EQ(NavRail::section(-0.6), std::nullopt);
    // The phase carries the kind of capture, and that names the page. Project shares row 0 with
    // studio, so the reading below marks row 0 as recording while library, row 2, is selected.
    const CapturePhase counting = CapturePhases::Counting {CaptureKind::project, 2, 1};
    EXPECT_EQ(NavRail::recordingSection(counting, false), ShellSection::project);
    EXPECT_EQ(NavRail::reading(ShellSection::library, counting, false, true), (NavRailReading {2, 0, true}));
    const CapturePhase review = CapturePhases::Review {};
    // -1 stands for no row; a review does not count as recording.
    EXPECT_EQ(NavRail::reading(ShellSection::studio, review, false, false).recordingSection, -1);
    // An idle phase names no page, so with the second argument true the mark falls back to studio.
    EXPECT_EQ(NavRail::recordingSection(idle, true), ShellSection::studio);
}

} // namespace
} // namespace ostrel
