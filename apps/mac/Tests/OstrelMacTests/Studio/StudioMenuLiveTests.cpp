// The live program take and the stop of a window's live output, over fakes.
#include "Controllers/StudioMenu.hpp"

#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <variant>

namespace ostrel {
namespace {

// Two windows, A and B, share one StudioMenu and so one capture phase, and the tests check which
// of them may open, close or stop a take. The live program is opened through the menu's captures
// and ended by stopLive, whose answer arrives in a callback. The stop helper wraps that call,
// settles the rig's queued work and returns the movie, if there is one. No program recorder runs
// here, so each ended take saves no movie and leaves a recovery entry.
struct Live {
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    WindowStudio a = rig.window();
    WindowStudio b = rig.window();

    Live()
    {
        menu.attach("A", a);
        menu.attach("B", b);
    }

    std::optional<std::filesystem::path> stop(const WindowStudio& window, const std::string& id,
        LiveProgram::ExplicitStop reason)
    {
        std::optional<std::filesystem::path> saved;
        bool done = false;
        menu.captures().stopLive(window.preview, id, reason, [&](const std::optional<std::filesystem::path>& movie) {
            saved = movie;
            done = true;
        });
        // The callback writes to locals of this function by reference, so the queued work has to
        // run before the function returns. The check on done catches a stop that never answers.
        rig.settle();
        EXPECT_TRUE(done);
        return saved;
    }
};

TEST(StudioMenuLiveTests, OneWindowOwnsTheTakeAndOpeningAgainGivesTheSameMovie)
{
    Live live;
    const auto movie = live.menu.captures().openLiveProgram(live.a.preview, "A");
    ASSERT_TRUE(movie);
    EXPECT_EQ(live.menu.captures().openLiveProgram(live.a.preview, "A"), movie);
    EXPECT_FALSE(live.menu.captures().openLiveProgram(live.b.preview, "B")) << "A owns the take";
    EXPECT_EQ(live.menu.captures().recordNote(), "Recording the live program.");
    EXPECT_EQ(live.menu.captures().capture(), CapturePhase(CapturePhases::Recording {CaptureKind::quick, *movie}));
    EXPECT_TRUE(live.menu.snapshot().publishing);
    // The second opening by A returned the take already running, so no second poller was made.
    EXPECT_EQ(live.rig.pollersMade, 1);

    bool answered = false;
    // The refusal is answered inside the call, which is why no settle comes before the check. An
    // empty answer sets the flag, and A's take is untouched.
    live.menu.captures().closeLiveProgram(live.b.preview, "B", /*discardEmpty=*/false,
        [&answered](const std::optional<std::filesystem::path>& saved) { answered = !saved; });
    EXPECT_TRUE(answered) << "a window that does not own the take closes nothing";
    EXPECT_TRUE(live.menu.captures().savesLiveProgram("A"));

    // The take ends with the stream; without a program recorder nothing was encoded, and the log
    // says so.
    ::testing::internal::CaptureStderr();
    // The stop must run while standard error is captured, because the reason for the failed save
    // is written there and the note shown to the user leaves it out.
    EXPECT_FALSE(live.stop(live.a, "A", LiveProgram::ExplicitStop::liveButton));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Live: the live take " + movie->string() + " did not save: "), std::string::npos) << log;
    EXPECT_FALSE(live.menu.captures().liveProgramURL());
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Idle>(live.menu.captures().capture()));
    EXPECT_EQ(live.menu.captures().recordNote(), "The live take did not save.");
    EXPECT_EQ(live.menu.recovery().offers().size(), 1u) << "its recovery entry stays for the library";
}

TEST(StudioMenuLiveTests, NoTakeStartsOverARecordingAndAQuitEndsWhatTheWindowRecords)
{
    Live live;
    // On the studio page a record press starts without a count-down, so settling the queued work
    // is enough to reach the recording.
    live.menu.open(ShellSection::studio, "A");
    live.menu.toggleRecord();
    live.rig.settle();
    ASSERT_TRUE(live.a.preview->compositor().isRecording());
    EXPECT_FALSE(live.menu.captures().openLiveProgram(live.a.preview, "A"));
    EXPECT_FALSE(live.menu.captures().openLiveProgram(live.b.preview, "B")) << "one capture phase for every window";

    // The live button ends live output only, while the quit reason also ends an ordinary
    // recording. The stop still answers in both cases, as the helper checks.
    live.stop(live.a, "A", LiveProgram::ExplicitStop::liveButton);
    EXPECT_TRUE(live.a.preview->compositor().isRecording()) << "an explicit stop leaves a recording alone";
    live.stop(live.a, "A", LiveProgram::ExplicitStop::quit);
    EXPECT_FALSE(live.a.preview->compositor().isRecording());
    // Without a program recorder no movie was finished: the take keeps its entry and is offered.
    EXPECT_EQ(live.menu.recovery().offers().size(), 1u) << "a take the quit did not finish keeps its entry";
}

} // namespace
} // namespace ostrel
