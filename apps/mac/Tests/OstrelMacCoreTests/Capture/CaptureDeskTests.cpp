/*
 * Checks the pure decisions of CaptureDesk: given a capture phase and a press, page change, window
 * close, finished start or stop, it returns what should happen and changes nothing itself. Two
 * tables hold the expected answers for a shared list of eight phases and are matched to it by
 * position. The other tests cover who owns a start, which window a stop goes to, and when a review
 * appears or is discarded.
 */
#include "Capture/CaptureDesk.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace CapturePhases;
using Order = CaptureOrder;
constexpr auto quick = CaptureKind::quick;
constexpr auto project = CaptureKind::project;

struct PhaseCase {
    const char* label;
    CapturePhase phase;
};

std::vector<PhaseCase> everyPhase()
{
    // The order is part of the contract with both tables below: row n answers phase n, so a phase
    // added or moved here needs the same change in each table.
    return {
        {"idle", Idle{}},
        {"review", Review{"/r/take.mp4"}},
        {"starting quick", Starting{quick, "W1", 4}},
        {"starting project", Starting{project, "W1", 4}},
        {"counting quick", Counting{quick, 2, 4}},
        {"counting project", Counting{project, 2, 4}},
        {"recording quick", Recording{quick, "/r/a.mp4"}},
        {"recording project", Recording{project, "/r/s.mp4"}},
    };
}

TEST(CaptureDesk, AnswersEveryPressInEveryPhase)
{
    const auto projectBusy = Order::refuse(std::string(CaptureDesk::projectBusy));
    const auto quickBusy = Order::refuse(std::string(CaptureDesk::quickBusy));
    struct Row {
        // The first two columns are a quick press without and with a countdown, the third a
        // project press, and the last two the menu command on and off the studio page.
        Order quickNoCountdown, quickCountdown, projectPress, menuOnStudio, menuElsewhere;
    };
    // A press on the running kind stops or cancels it, and one on the other kind is refused. The
    // menu acts like a quick press, except that it also cancels a project's countdown; away from
    // the studio it always counts down first.
    const Row rows[] = {
        {Order::start(quick), Order::count(quick), Order::start(project), Order::start(quick), Order::count(quick)},
        {Order::start(quick), Order::count(quick), Order::start(project), Order::start(quick), Order::count(quick)},
        {Order::keep(), Order::keep(), quickBusy, Order::keep(), Order::keep()},
        {projectBusy, projectBusy, Order::keep(), projectBusy, projectBusy},
        {Order::cancel(), Order::cancel(), quickBusy, Order::cancel(), Order::cancel()},
        {projectBusy, projectBusy, Order::cancel(), Order::cancel(), Order::cancel()},
        {Order::stop(quick), Order::stop(quick), quickBusy, Order::stop(quick), Order::stop(quick)},
        {projectBusy, projectBusy, Order::stop(project), projectBusy, projectBusy},
    };
    const auto phases = everyPhase();
    // A phase without a row would read past the end of the table, so the sizes must agree before
    // the loop.
    ASSERT_EQ(phases.size(), std::size(rows));
    for (std::size_t index = 0; index < phases.size(); ++index) {
        const auto& [label, phase] = phases[index];
        const auto& row = rows[index];
        // The expected row does not depend on publishing, so going live must not alter any of
        // these answers.
        for (const bool publishing : {false, true}) {
            SCOPED_TRACE(std::string(label) + (publishing ? ", publishing" : ""));
            EXPECT_EQ(CaptureDesk::quickPress(phase, false, publishing), row.quickNoCountdown);
            EXPECT_EQ(CaptureDesk::quickPress(phase, true, publishing), row.quickCountdown);
            EXPECT_EQ(CaptureDesk::projectPress(phase, publishing), row.projectPress);
            EXPECT_EQ(CaptureDesk::menuRecord(phase, true, publishing), row.menuOnStudio);
            EXPECT_EQ(CaptureDesk::menuRecord(phase, false, publishing), row.menuElsewhere);
        }
    }
}

TEST(CaptureDesk, AnswersPageChangesWindowClosesAndReviewsInEveryPhase)
{
    const std::optional<std::string> stop(CaptureDesk::stopProject);
    const auto keep = ReviewOpen::keep();
    const auto busyProject = ReviewOpen::refuse(std::string(CaptureDesk::stopProject));
    const auto busyQuick = ReviewOpen::refuse(std::string(CaptureDesk::reviewBusy));
    // One row holds the refusal on going to the library, the answer to opening a review with and
    // without a take, and whether closing the owner's window matters.
    struct Row {
        std::optional<std::string> toLibrary;
        ReviewOpen reviewWithTake;
        ReviewOpen reviewWithout;
        bool ownerClosed;
    };
    const Row rows[] = {
        {std::nullopt, ReviewOpen::show("/r/new.mp4"), ReviewOpen::missing(), false},
        {std::nullopt, keep, keep, false},
        {std::nullopt, busyQuick, busyQuick, true},
        {stop, busyProject, busyProject, true},
        {std::nullopt, busyQuick, busyQuick, true},
        {stop, busyProject, busyProject, true},
        {std::nullopt, busyQuick, busyQuick, true},
        {stop, busyProject, busyProject, true},
    };
    const auto phases = everyPhase();
    for (std::size_t index = 0; index < phases.size(); ++index) {
        const auto& [label, phase] = phases[index];
        const auto& row = rows[index];
        SCOPED_TRACE(label);
        // Only a project that is starting, counting or recording holds the user on its page; quick
        // captures let the page change.
        EXPECT_EQ(CaptureDesk::leave(phase, ShellSection::project, ShellSection::library), row.toLibrary);
        EXPECT_EQ(CaptureDesk::leave(phase, ShellSection::project, ShellSection::project), std::nullopt);
        EXPECT_EQ(CaptureDesk::leave(phase, ShellSection::studio, ShellSection::goLive), std::nullopt);
        EXPECT_EQ(CaptureDesk::leave(phase, ShellSection::studio, ShellSection::project), std::nullopt);
        EXPECT_EQ(CaptureDesk::openReview(phase, std::filesystem::path("/r/new.mp4")), row.reviewWithTake);
        EXPECT_EQ(CaptureDesk::openReview(phase, std::nullopt), row.reviewWithout);
        // Both window ids must match and a capture must be under way; in idle and review there is
        // nothing left for the closing window to end.
        EXPECT_EQ(CaptureDesk::ownerClosed("W1", "W1", phase), row.ownerClosed);
        EXPECT_FALSE(CaptureDesk::ownerClosed("W1", "W2", phase));
        EXPECT_FALSE(CaptureDesk::ownerClosed(std::nullopt, "W1", phase));
        // Index 1 is the review, the one phase that entering the editor clears to idle; a capture
        // in progress carries on unchanged.
        EXPECT_EQ(CaptureDesk::enteringEditor(phase), index == 1 ? CapturePhase(Idle{}) : phase);
    }
}

TEST(CaptureDesk, FinishesOnlyTheStartItOwns)
{
    // The last number tells one start from a later one of the same kind in the same window, so 7
    // and 8 are different starts.
    const CapturePhase current = Starting{quick, "W1", 7};
    const std::filesystem::path file = "/r/a.mp4";
    EXPECT_TRUE(CaptureDesk::startOwns(current, quick, "W1", 7));
    EXPECT_FALSE(CaptureDesk::startOwns(current, project, "W1", 7));
    EXPECT_FALSE(CaptureDesk::startOwns(current, quick, "W2", 7));
    EXPECT_FALSE(CaptureDesk::startOwns(current, quick, "W1", 8));
    // Kind, window and number all match, but the phase has to be a start; a countdown with the
    // same number owns nothing.
    EXPECT_FALSE(CaptureDesk::startOwns(Counting{quick, 3, 7}, quick, "W1", 7));
    // The start still owns the phase and its own file is the one open, so the recording is taken
    // over.
    EXPECT_EQ(CaptureDesk::finishStart(current, quick, "W1", 7, file, file), StartFinish::adopt);
    EXPECT_EQ(CaptureDesk::finishStart(current, quick, "W1", 7, file, std::nullopt), StartFinish::leave);
    // Another file is open now, so this start must not touch it even though the phase is still its
    // own.
    EXPECT_EQ(CaptureDesk::finishStart(current, quick, "W1", 7, file, std::filesystem::path("/r/b.mp4")), StartFinish::leave);
    // A newer start has taken the phase while the old one's file is still open, so that file has
    // to be closed or it would go on recording unowned.
    EXPECT_EQ(CaptureDesk::finishStart(Starting{quick, "W1", 8}, quick, "W1", 7, file, file), StartFinish::close);
    EXPECT_EQ(CaptureDesk::finishStart(Idle{}, quick, "W1", 7, file, std::nullopt), StartFinish::leave);
}

TEST(CaptureDesk, PicksWindowsAndPhasesAroundAStop)
{
    const CaptureDesk::WindowSet open{"W1", "W2"};
    EXPECT_EQ(CaptureDesk::captureWindow("W1", open), "W1");
    EXPECT_EQ(CaptureDesk::captureWindow("W3", open), std::nullopt);
    EXPECT_EQ(CaptureDesk::captureWindow(std::nullopt, open), std::nullopt);
    EXPECT_EQ(CaptureDesk::stopTarget("W1", open, "W2"), CaptureStopTarget::inWindow("W1"));
    // An owner that is named but no longer open gives gone; the stop is not passed on to W2,
    // although that window is open.
    EXPECT_EQ(CaptureDesk::stopTarget("W3", open, "W2"), CaptureStopTarget::gone());
    // The third window is a fallback for a capture without an owner, and it too must be open: W3
    // in the next line gives none.
    EXPECT_EQ(CaptureDesk::stopTarget(std::nullopt, open, "W2"), CaptureStopTarget::inWindow("W2"));
    EXPECT_EQ(CaptureDesk::stopTarget(std::nullopt, open, "W3"), CaptureStopTarget::none());
    EXPECT_EQ(CaptureDesk::stopTarget(std::nullopt, open, std::nullopt), CaptureStopTarget::none());

    const std::filesystem::path movie = "/r/a.mp4";
    // A review needs all three: a quick capture, a movie on disk to show, and the final flag set.
    // Each line after this one takes away one of them and ends in idle.
    EXPECT_EQ(CaptureDesk::afterStop(quick, movie, true), CapturePhase(Review{movie}));
    EXPECT_EQ(CaptureDesk::afterStop(quick, movie, false), CapturePhase(Idle{}));
    EXPECT_EQ(CaptureDesk::afterStop(quick, std::nullopt, true), CapturePhase(Idle{}));
    EXPECT_EQ(CaptureDesk::afterStop(project, movie, true), CapturePhase(Idle{}));

    // The old movie is returned only when its review is really left, for another movie or for
    // idle; staying on the same one discards nothing.
    EXPECT_EQ(CaptureDesk::discardsReview(Review{movie}, Review{movie}), std::nullopt);
    EXPECT_EQ(CaptureDesk::discardsReview(Review{movie}, Review{"/r/b.mp4"}), movie);
    EXPECT_EQ(CaptureDesk::discardsReview(Review{movie}, Idle{}), movie);
    EXPECT_EQ(CaptureDesk::discardsReview(Idle{}, Review{movie}), std::nullopt);

    // Only the window that was named may use up the recovery; another window, or none, leaves it
    // in place.
    EXPECT_TRUE(CaptureDesk::consumesRecoveryOpen("W1", "W1"));
    EXPECT_FALSE(CaptureDesk::consumesRecoveryOpen("W1", "W2"));
    EXPECT_FALSE(CaptureDesk::consumesRecoveryOpen("W1", std::nullopt));
}

} // namespace
} // namespace ostrel
