/*
 * Drives the share-link row and the upload card with fakes for the clipboard, the browser,
 * background work, the main thread and time. A press on Copy takes two steps: the background queue
 * talks to the clipboard, then the main executor carries the answer back to the row, so a test
 * calls runAll() and then drain(). How long Copied shows depends on the clock and the timer.
 * Notices for the card go through a center built on the same executor, so a card hears of a post
 * at the next drain().
 */
#include "Kit/KitButton.hpp"
#include "Kit/ShareLinkRow.hpp"
#include "Kit/UploadToast.hpp"
#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"
#include "QtTestApplication.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeClock.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Support/NotificationCenter.hpp"

#include <QLabel>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Owns everything the widgets under test point to. services() hands out raw pointers into the rig,
// so each test declares the rig before its rows and toasts, and it is then destroyed after them.
struct ShareKitRig {
    FakeClipboard clipboard;
    FakeWorkspace workspace;
    FakeBackgroundTasks background;
    FakeMainExecutor executor;
    FakeMainTimer timer;
    FakeClock clock;
    // Built from `executor`, so it has to stay declared below it: members are initialized in
    // declaration order.
    std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(executor);

    [[nodiscard]] ShareKitServices services()
    {
        ShareKitServices services;
        services.notifications = notifications;
        services.clipboard = &clipboard;
        services.workspace = &workspace;
        services.background = &background;
        services.mainExecutor = &executor;
        services.timer = &timer;
        services.clock = &clock;
        return services;
    }

    void wait(std::chrono::nanoseconds step)
    {
        // The clock moves before the timer, so a callback that comes due in timer.advance()
        // already reads the new time. The other way round, a reset due at 2 s would still read the
        // time from before the step.
        clock.advance(step);
        timer.advance(step);
    }
};

QString copyTitle(ShareLinkRow& row)
{
    // Buttons are found by object name. A renamed button gives a null pointer here and crashes the
    // test instead of failing an expectation.
    return row.findChild<KitButton*>("shareLinkRow-copy")->text();
}

void click(ShareLinkRow& row, const char* name)
{
    row.findChild<KitButton*>(name)->click();
}

// A press on Copy, with the clipboard's answer back on the main thread.
void copyAndAnswer(ShareKitRig& rig, ShareLinkRow& row)
{
    // The order matters: the background job is what queues the answer for the executor, so
    // draining first would find nothing and the row would stay unanswered.
    click(row, "shareLinkRow-copy");
    rig.background.runAll();
    rig.executor.drain();
}

TEST(ShareLinkRowTests, CopyPutsTheTrimmedLinkOnTheClipboardAndShowsCopiedForTwoSeconds)
{
    ShareKitRig rig;
    ShareLinkRow row("  https://share.test/v/abc  ", rig.services());
    // Trimming belongs to the copy, not to the display: the tooltip keeps both pairs of spaces,
    // while the clipboard below gets the address without them.
    EXPECT_EQ(row.findChild<QLabel*>("shareLinkRow-link")->toolTip(), "  https://share.test/v/abc  ")
        << "the row shows the link as given";
    EXPECT_EQ(copyTitle(row), "Copy Share Link");

    click(row, "shareLinkRow-copy");
    rig.background.runAll();
    EXPECT_EQ(copyTitle(row), "Copy Share Link") << "nothing is said before the clipboard answered";
    rig.executor.drain();
    EXPECT_THAT(rig.clipboard.texts(), ElementsAre("https://share.test/v/abc"));
    EXPECT_EQ(copyTitle(row), "Copied");
    // Pins the edge of the two seconds: at 1999 ms Copied still shows, at exactly 2000 ms it is
    // over.
    rig.wait(1999ms);
    EXPECT_EQ(copyTitle(row), "Copied");
    rig.wait(1ms);
    EXPECT_EQ(copyTitle(row), "Copy Share Link");
    EXPECT_FALSE(row.showsCopied());
}

TEST(ShareLinkRowTests, ASecondCopyRestartsTheTwoSeconds)
{
    ShareKitRig rig;
    ShareLinkRow row("https://share.test/v/abc", rig.services());
    copyAndAnswer(rig, row);
    // Traced from the first copy at 0: the second comes at 1500 ms and the first reset is due at
    // 2000 ms, when the newer copy is only 500 ms old. Copied then has to last to 3499 ms and end
    // at 3500 ms.
    rig.wait(1500ms);
    copyAndAnswer(rig, row);
    rig.wait(500ms);
    EXPECT_EQ(copyTitle(row), "Copied") << "the first copy's reset finds a newer copy";
    rig.wait(1499ms);
    EXPECT_EQ(copyTitle(row), "Copied");
    rig.wait(1ms);
    EXPECT_EQ(copyTitle(row), "Copy Share Link");
}

TEST(ShareLinkRowTests, ANewLinkEndsCopiedAtOnceAndTheOldResetLeavesALaterCopyAlone)
{
    ShareKitRig rig;
    ShareLinkRow row("https://share.test/v/one", rig.services());
    copyAndAnswer(rig, row);
    // The first copy is at 0, the link change and the second copy at 1 s. After one more second
    // the first reset is due at 2 s, while the second copy holds until 3 s.
    rig.wait(1s);
    row.setLink("https://share.test/v/two");
    EXPECT_EQ(copyTitle(row), "Copy Share Link");
    copyAndAnswer(rig, row);
    rig.wait(1s);
    EXPECT_EQ(copyTitle(row), "Copied") << "the first reset came due and did nothing";
    // Setting an equal link must return early. If it reset the row regardless, a host that sets
    // the link again on a redraw would cut Copied short.
    row.setLink("https://share.test/v/two");
    EXPECT_EQ(copyTitle(row), "Copied") << "the same link is no change";
}

TEST(ShareLinkRowTests, AClockMovedBackAfterACopyDoesNotShowCopied)
{
    ShareKitRig rig;
    ShareLinkRow row("https://share.test/v/abc", rig.services());
    copyAndAnswer(rig, row);
    // Only the clock moves, to one second before the copy, and the timer stays still. A check that
    // asks just for less than two seconds since the copy would take minus one second as Copied, so
    // the lower bound needs its own check.
    rig.clock.advance(-1s);
    EXPECT_FALSE(row.showsCopied());
}

TEST(ShareLinkRowTests, ARefusedCopySaysWhyAndNeverShowsCopied)
{
    ShareKitRig rig;
    ShareLinkRow row("https://share.test/v/abc", rig.services());
    auto* note = row.findChild<QLabel*>("shareLinkRow-note");
    ASSERT_NE(note, nullptr);
    rig.clipboard.failWith("no clipboard program is installed (xclip or wl-copy)");
    copyAndAnswer(rig, row);
    EXPECT_EQ(copyTitle(row), "Copy Share Link");
    EXPECT_FALSE(row.showsCopied());
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), "could not copy the link: no clipboard program is installed (xclip or wl-copy)");
    // A refused copy schedules no reset, because there is no Copied to take back.
    EXPECT_EQ(rig.timer.pending(), 0u);

    // The reason is trimmed before use. Nothing is left of this one, so the colon goes too and the
    // bare sentence remains.
    rig.clipboard.failWith(std::string("  "));
    copyAndAnswer(rig, row);
    EXPECT_EQ(note->text(), "could not copy the link") << "a clipboard that gave no reason";

    // With nullopt the fake accepts copies again.
    rig.clipboard.failWith(std::nullopt);
    copyAndAnswer(rig, row);
    EXPECT_EQ(copyTitle(row), "Copied");
    EXPECT_TRUE(note->isHidden()) << "a copy that worked clears the earlier refusal";
}

TEST(ShareLinkRowTests, AnAnswerForTheLinkBeforeIsDropped)
{
    ShareKitRig rig;
    ShareLinkRow row("https://share.test/v/one", rig.services());
    click(row, "shareLinkRow-copy");
    // The clipboard has been asked, but its answer still waits on the executor while the link
    // changes. The row has to tell on arrival that the answer belongs to the earlier link, or it
    // would show Copied beside a link nobody copied.
    rig.background.runAll();
    row.setLink("https://share.test/v/two");
    rig.executor.drain();
    EXPECT_EQ(copyTitle(row), "Copy Share Link");
}

TEST(ShareLinkRowTests, OpenHandsTheTrimmedLinkToTheBrowser)
{
    ShareKitRig rig;
    // The scheme is matched without regard to case, and the text goes to the browser with its
    // capitals as typed; only the space and the newline at the ends are dropped.
    ShareLinkRow row(" HTTPS://share.test/v/abc\n", rig.services());
    click(row, "shareLinkRow-open");
    rig.background.runAll();
    EXPECT_THAT(rig.workspace.opened(), ElementsAre("HTTPS://share.test/v/abc"));
}

TEST(ShareLinkRowTests, ATextThatIsNoWebAddressIsShownButCopiesAndOpensNothing)
{
    // Covers another scheme, blank texts, a scheme with no host after it, and a host with no
    // scheme.
    for (const char* link : {"ftp://share.test/v/abc", "", "   ", "https://", "share.test/v/abc"}) {
        SCOPED_TRACE(link);
        ShareKitRig rig;
        ShareLinkRow row(link, rig.services());
        click(row, "shareLinkRow-copy");
        click(row, "shareLinkRow-open");
        rig.background.runAll();
        EXPECT_THAT(rig.clipboard.texts(), IsEmpty());
        EXPECT_THAT(rig.workspace.opened(), IsEmpty());
        EXPECT_EQ(copyTitle(row), "Copy Share Link");
        EXPECT_EQ(rig.timer.pending(), 0u);
        EXPECT_EQ(row.findChild<QLabel*>("shareLinkRow-link")->toolTip(), link);
    }
}

TEST(UploadToastTests, OnlyANoticeWithANonEmptyLinkShowsTheCard)
{
    ShareKitRig rig;
    UploadToast toast(rig.services());
    // One toast takes all of these in turn, so a wrong one would leave the card up for the next.
    // The number matters because nlohmann::json throws when a number is read as a string, so the
    // type has to be checked before the link is read.
    const nlohmann::json ignored[] = {
        nullptr,
        nlohmann::json::object(),
        {{"path", "/takes/a.mp4"}},
        {{"link", ""}},
        {{"link", 7}},
    };
    for (const nlohmann::json& info : ignored) {
        SCOPED_TRACE(info.dump());
        rig.notifications->post("ostrel.upload", info);
        rig.executor.drain();
        EXPECT_FALSE(toast.presented());
        EXPECT_TRUE(toast.isHidden());
    }
    rig.notifications->post("ostrel.upload", {{"link", "https://share.test/v/abc"}, {"path", "/takes/a.mp4"}});
    rig.executor.drain();
    EXPECT_TRUE(toast.presented());
    EXPECT_EQ(toast.findChild<ShareLinkRow*>()->link(), "https://share.test/v/abc");

    // This post carries no info at all. It must neither hide the card nor fail on the absent link.
    rig.notifications->post("ostrel.upload");
    rig.executor.drain();
    EXPECT_TRUE(toast.presented()) << "a queue change does not hide the card";
    testing::saveScreenshot(testing::render(toast), "upload-toast");
}

TEST(UploadToastTests, EachWindowsCardClosesOnItsOwnAndTheNextLinkShowsItAgain)
{
    ShareKitRig rig;
    UploadToast first(rig.services());
    // Both toasts listen to the same center, so one post reaches both, while closing is a state
    // each keeps for itself.
    UploadToast second(rig.services());
    rig.notifications->post("ostrel.upload", {{"link", "https://share.test/v/abc"}});
    rig.executor.drain();
    ASSERT_TRUE(first.presented());
    ASSERT_TRUE(second.presented());

    auto* row = second.findChild<ShareLinkRow*>();
    row->copy();
    first.findChild<KitButton*>("uploadToast-close")->click();
    EXPECT_FALSE(first.presented());
    EXPECT_TRUE(second.presented());

    // Two posts are queued before one drain, so they arrive in order: the first repeats the known
    // link, the second brings a new one, and the row ends on the last.
    rig.notifications->post("ostrel.upload", {{"link", "https://share.test/v/abc"}});
    rig.notifications->post("ostrel.upload", {{"link", "https://share.test/v/def"}});
    rig.executor.drain();
    EXPECT_TRUE(first.presented()) << "the same link again shows a closed card";
    EXPECT_EQ(second.findChild<ShareLinkRow*>(), row) << "a new link replaces the old one in place";
    EXPECT_EQ(row->link(), "https://share.test/v/def");
    EXPECT_FALSE(row->showsCopied()) << "the changed link ends the row's Copied";
}

TEST(UploadToastTests, AToastGoneBeforeANoticeArrivesIsNotCalled)
{
    ShareKitRig rig;
    auto toast = std::make_unique<UploadToast>(rig.services());
    rig.notifications->post("ostrel.upload", {{"link", "https://share.test/v/abc"}});
    // The toast goes between the post and its delivery, the moment when a callback holding a plain
    // pointer to it would touch freed memory.
    toast.reset();
    // The result 1 shows that the queued delivery still ran. It found the observer gone instead of
    // being taken off the queue.
    EXPECT_EQ(rig.executor.drain(), 1);
}

} // namespace
} // namespace ostrel
