// The delegate's orderly quit and sign-in links, and one studio per user.
#include "App/PlatformWords.hpp"
#include "Foregrounder.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/CrashRecovery.hpp"
#include "Platform/Media/FakeAssetWriter.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include "Kit/ShareKitServices.hpp"
#include "Kit/UploadToast.hpp"
#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Share/UploadJob.hpp"
#include "QtTestApplication.hpp"
#include "SingleInstance.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Update/UpdateSwapGate.hpp"
#include "UploadClipboard.hpp"
#include "Wait.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <future>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Holds a Foregrounder wired to the rig's queues and notification centre, and keeps what it does:
// how often it asked to terminate, and the user information of each sign-in notification as JSON
// text. The member order matters: the foregrounder is built from the rig and its callback adds to
// the counter, so both must come before it. Both callbacks capture this, so a Delegate has to stay
// at one address.
struct Delegate {
    testing::StudioRig rig;
    int terminated = 0;
    std::vector<std::string> signIns;
    Foregrounder foregrounder {
        {rig.main, rig.background, rig.notifications, [this] { ++terminated; }, {}, {}}};

    Delegate()
    {
        // Observing starts before didFinishLaunching, so a sign-in posted during launch would be
        // kept too.
        rig.notifications->addObserver(Foregrounder::signInName,
            [this](const Notification& notification) { signIns.push_back(notification.userInfo.dump()); });
        foregrounder.didFinishLaunching();
    }
};

// With no stop registered and no window closing, a quit needs no background work. The counter is
// read without draining a queue, so the callback must already have run when requestQuit returns.
TEST(ForegrounderTests, QuittingWithNothingOpenTerminatesAtOnceAndEndsAReviewFirst)
{
    Delegate delegate;
    StudioMenu menu {delegate.rig.services()};
    menu.captures().setCapture(CapturePhases::Review {"take.mp4"});
    // The hook leaves the capture alone unless it is still in review. That the capture ends up
    // Idle shows that requestQuit called the hook.
    delegate.foregrounder.setFinishReview([&menu] {
        if (std::holds_alternative<CapturePhases::Review>(menu.captures().capture()))
            menu.captures().setCapture(CapturePhases::Idle {});
    });
    EXPECT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateNow);
    EXPECT_EQ(delegate.terminated, 1);
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Idle>(menu.captures().capture()));
    EXPECT_EQ(Foregrounder::current(), &delegate.foregrounder);
}

// A quit with work to wait for is split over the two queues: the background queue runs the waiting
// part, and the termination arrives through the main queue. Two requests must still end in one
// termination.
TEST(ForegrounderTests, QuittingStopsEveryWindowInTurnAndWaitsForClosingOnes)
{
    Delegate delegate;
    std::vector<std::string> stopped;
    delegate.foregrounder.setStop("A", [&stopped] { stopped.push_back("A"); });
    delegate.foregrounder.setStop("B", [&stopped] { stopped.push_back("B"); });
    // The handle stands for a window that is still closing. The quit may not go through until
    // count_down is called on it.
    const Foregrounder::Finish closing = delegate.foregrounder.trackFinish();

    EXPECT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateLater);
    EXPECT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateLater) << "a second request waits too";
    // The background work blocks until the handle is counted down, which this thread does further
    // on. Run here, it would never return.
    std::thread batch([&delegate] { delegate.rig.background.runAll(); });
    EXPECT_TRUE(testing::stillFalseAfter([&] { return delegate.rig.main.drain() > 0; }, 100ms))
        << "the window closing a moment ago is waited for";
    closing->count_down();
    batch.join();
    // The worker has only queued the end of the quit by now; this drain carries it out. The list
    // and the counter are read after the join, when no other thread can be writing to them.
    delegate.rig.main.drain();
    EXPECT_EQ(stopped, (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(delegate.terminated, 1);
}

// The gate works in both directions: a swap already begun holds up the quit, and a quit already
// begun refuses the next swap.
TEST(ForegrounderTests, QuittingWaitsForAnUpdateSwapUnderWayAndKeepsALaterOneFromStarting)
{
    testing::StudioRig rig;
    UpdateSwapGate gate;
    int terminated = 0;
    // Built by hand because Delegate passes no swap hook. The hook is the eighth value, so the
    // empty braces before it keep the places of the ones left out.
    Foregrounder foregrounder {{rig.main, rig.background, rig.notifications, [&terminated] { ++terminated; }, {}, {}, {},
        [&gate] { gate.closeAndWait(); }}};
    ASSERT_TRUE(gate.begin()) << "a swap is under way";

    // No stop is registered here either, yet the reply differs from the terminateNow of the first
    // test: the swap hook can block, so it is left to the background queue.
    EXPECT_EQ(foregrounder.requestQuit(), Foregrounder::Reply::terminateLater) << "even with no window to stop";
    std::thread batch([&rig] { rig.background.runAll(); });
    EXPECT_TRUE(testing::stillFalseAfter([&] { return rig.main.drain() > 0; }, 100ms)) << "the quit waits for the swap";
    // Lets closeAndWait return on the worker; without it the join below would hang.
    gate.end();
    batch.join();
    rig.main.drain();
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(gate.begin()) << "no swap starts once the quit has begun";
}

// Calls stopLiveOffMain directly, without a quit around it, to show the hand-over between the
// threads: the worker stays in the call while the recording is ended on the main queue.
TEST(ForegrounderTests, AWindowsQuitStopEndsItsRecordingOnTheMainThreadWhileTheWorkerWaits)
{
    Delegate delegate;
    StudioMenu menu {delegate.rig.services()};
    const auto window = delegate.rig.window();
    menu.attach("A", window);
    menu.open(ShellSection::studio, "A");
    menu.toggleRecord();
    delegate.rig.settle();
    ASSERT_TRUE(window.preview->compositor().isRecording());

    // A QPointer turns null when its object is destroyed, so a stop that runs late can tell that
    // the controller is gone.
    QPointer<CaptureController> guarded(&menu.captures());
    bool returned = false;
    std::thread worker([&] {
        Foregrounder::stopLiveOffMain(guarded, "A", window.preview, LiveProgram::ExplicitStop::quit, delegate.rig.main);
        returned = true;
    });
    // This thread has to keep both queues moving while it waits: the background queue by hand in
    // the condition, the main queue by passing it to the wait. Blocking in join straight away
    // would leave the worker waiting for main-queue work that nobody runs.
    ASSERT_TRUE(testing::until([&] {
        delegate.rig.background.runAll();
        return returned;
    }, 5s, &delegate.rig.main));
    worker.join();
    EXPECT_FALSE(window.preview->compositor().isRecording());
}

// Follows a quit through a writer that opens but never completes. The stop has to give up at the
// stall limit, the quit still has to go through, and the journal has to keep the entry for the
// unfinished movie.
TEST(ForegrounderTests, AQuitWhoseWriterNeverFinishesEndsAtTheWritersLimitAndKeepsTheRecordingEntry)
{
    Delegate delegate;
    FakeAssetWriter writers({.neverCompletes = true});
    // The window gets this compositor instead of the rig's default one, so that the fake writer
    // and the short limits apply: a warning after 50 ms, giving up after 300 ms.
    auto compositor = std::make_shared<Compositor>(testing::TestHome::path(), nullptr,
        CompositorRecorder::Options {
            .writers = writers.factory(), .allowsHardware = false, .finishWarning = 50ms, .stallLimit = 300ms});
    StudioMenu menu {delegate.rig.services()};
    const auto window = delegate.rig.window(compositor);
    menu.attach("A", window);
    menu.open(ShellSection::studio, "A");
    menu.toggleRecord();
    delegate.rig.settle();
    ASSERT_TRUE(std::holds_alternative<CapturePhases::Recording>(menu.captures().capture()));
    // The path is copied now, because the quit ends the Recording phase that holds it.
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    const auto screen = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, 64, 36), false);
    // Frames are presented again and again because the writer opens only once one has been
    // encoded. The record for the movie can be null until then, so it is tested before its started
    // flag.
    ASSERT_TRUE(testing::until([&] {
        (void)compositor->presentPreview(*screen, std::nullopt, "Display");
        return writers.record(movie) && writers.record(movie)->started;
    }, 5s)) << "the writer opened at the first encoded frame";

    QPointer<CaptureController> guarded(&menu.captures());
    delegate.foregrounder.setStop("A", [&] {
        Foregrounder::stopLiveOffMain(guarded, "A", window.preview, LiveProgram::ExplicitStop::quit, delegate.rig.main);
    });
    const auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateLater);
    delegate.rig.settleOnWorkers();
    const auto waited = std::chrono::steady_clock::now() - asked;
    EXPECT_EQ(delegate.terminated, 1);
    // The lower bound is the stall limit itself: a shorter wait would mean that the stop never
    // waited for the writer. The upper bound is loose, to leave room for a slow machine.
    EXPECT_GE(waited, 300ms) << "the stop waited for the writer";
    EXPECT_LT(waited, 10s) << "and ended at the writer's limit";
    EXPECT_FALSE(compositor->lastRecordingFailure().empty());
    const std::vector<CrashRecovery::Item> journal = CrashRecovery::read(
        LegacyPaths {SourceBoard::defaultHome()}.recordingFolder(std::nullopt), FileManager::standard());
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, "recording") << "the next start offers the take";
    EXPECT_EQ(journal[0].path, movie.string());
}

// The link is well formed, but no sign-in was begun here that its state could belong to. The
// refusal travels as an ordinary sign-in notification that carries a note and no base.
TEST(ForegrounderTests, ALinkThatIsNotThisStudiosSignInIsRefusedWithTheNote)
{
    Delegate delegate;
    delegate.foregrounder.openLink("ostrel://auth?token=x&state=y");
    delegate.rig.main.drain();
    ASSERT_EQ(delegate.signIns.size(), 1u);
    const auto arrival = SignInArrival::from(
        {Foregrounder::signInName, nlohmann::json::parse(delegate.signIns[0])});
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->note, PlatformWords::said(Foregrounder::signInRefused));
    EXPECT_FALSE(arrival->base);
    // A note of the wrong JSON type gives no arrival at all, rather than one with an empty note.
    EXPECT_FALSE(SignInArrival::from({Foregrounder::signInName, {{"note", 3}}}));
}

TEST(ForegrounderTests, ALinkTooLongOrWithControlCharactersIsRefusedWithItsReason)
{
    Delegate delegate;
    // The text before the token is 28 bytes, so the link is 5,028 bytes long, over the limit of
    // 4,096.
    delegate.foregrounder.openLink("ostrel://auth?state=y&token=" + std::string(5000, 'a'));
    // This link is only 30 bytes long, so nothing but the escape character at its end can get it
    // refused.
    delegate.foregrounder.openLink("ostrel://auth?state=y&token=a\x1b");
    delegate.rig.main.drain();
    ASSERT_EQ(delegate.signIns.size(), 2u);
    std::vector<std::string> notes;
    for (const auto& posted : delegate.signIns)
        notes.push_back(SignInArrival::from({Foregrounder::signInName, nlohmann::json::parse(posted)})->note);
    EXPECT_EQ(notes, (std::vector<std::string> {
        "That sign-in link is longer than 4,096 bytes, so it was not read. Sign in again.",
        "That sign-in link holds control characters, so it was not read. Sign in again."}));
}

// The same job is announced again and again with its link changed, and the posted notifications
// are counted: one for each link that was copied, two for a link whose copy was refused, none for
// a job without a link.
TEST(UploadClipboardTests, AShareLinkGoesOnTheClipboardARefusalIsSaidOnTheToastAndEveryQueueChangeIsAnnounced)
{
    testing::StudioRig rig;
    FakeClipboard clipboard;
    std::vector<nlohmann::json> posted;
    rig.notifications->addObserver("ostrel.upload",
        [&posted](const Notification& notification) { posted.push_back(notification.userInfo); });
    const auto announce = [&](const UploadJob& job) {
        UploadClipboard::announceLink(job, clipboard, rig.background, rig.main, rig.notifications);
    };
    UploadJob job;
    job.path = "/home/a/.ostrel/takes/take.mp4";
    announce(job);
    job.shareLink = "";
    announce(job);
    job.shareLink = "https://share.example/v/1";
    announce(job);
    job.shareLink = "https://share.example/v/2";
    announce(job);
    UploadClipboard::announceChange(rig.main, rig.notifications);
    EXPECT_TRUE(posted.empty()) << "announced in a later turn of the main loop";
    rig.settle();

    EXPECT_EQ(clipboard.texts(), (std::vector<std::string> {"https://share.example/v/1", "https://share.example/v/2"}))
        << "on the desktop clipboard, the later link last";
    // Five announcements give three notifications: the unset and the empty link post nothing, the
    // two links post one each, and the queue change posts the last.
    ASSERT_EQ(posted.size(), 3u) << "jobs without a link are not announced";
    EXPECT_EQ(posted[0], (nlohmann::json {{"link", "https://share.example/v/1"}, {"path", job.path}}));
    EXPECT_EQ(posted[1]["link"], "https://share.example/v/2");
    EXPECT_TRUE(posted[2].is_null()) << "a queue change carries no user information";

    // A refused copy is said where the link shows.
    UploadToast toast(ShareKitServices {rig.notifications, &clipboard, nullptr, &rig.background, &rig.main});
    clipboard.failWith("no clipboard program");
    job.shareLink = "https://share.example/v/3";
    announce(job);
    rig.settle();
    // The refused copy takes the count from 3 to 5, two notifications for one link. The last of
    // them repeats the link and path and adds copyFailure, which the toast shows as its note.
    ASSERT_EQ(posted.size(), 5u);
    EXPECT_EQ(posted[4], (nlohmann::json {{"link", "https://share.example/v/3"}, {"path", job.path},
                             {"copyFailure", "could not copy the link: no clipboard program"}}));
    EXPECT_EQ(toast.link(), "https://share.example/v/3");
    const auto* note = toast.findChild<QLabel*>("shareLinkRow-note");
    ASSERT_NE(note, nullptr);
    // isHidden looks at the label's own state, so the check does not depend on the toast being on
    // screen, as isVisible would.
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(note->text(), "could not copy the link: no clipboard program");
    toast.resize(420, toast.sizeHint().height());
    testing::saveScreenshot(toast.grab().toImage(), "upload-toast-copy-refused");
}

// Runs parse over each line and, for the accepted ones, line back again, so that what one studio
// writes is exactly what another reads.
TEST(SingleInstanceTests, RequestsTravelAsOneBoundedLine)
{
    using Request = SingleInstance::Request;
    struct Case {
        const char* label;
        QByteArray line;
        std::optional<Request> request;
    };
    // A request is one whole line: a second line after a valid one spoils both. The last entry is
    // over the limit by the word, the space and the line end around its maximumLine letters.
    const Case cases[] = {
        {"raise", "raise\n", Request {}},
        {"link", "open ostrel://auth?token=x&state=y\n", Request {"ostrel://auth?token=x&state=y"}},
        {"unknown", "delete everything\n", std::nullopt},
        {"two lines", "raise\nraise\n", std::nullopt},
        {"too long", "open " + QByteArray(SingleInstance::maximumLine, 'a') + "\n", std::nullopt},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(SingleInstance::parse(entry.line), entry.request);
        if (entry.request) {
            EXPECT_EQ(SingleInstance::line(*entry.request), entry.line);
        }
    }
}

// Both instances live in this process on the same folder; the first to claim it is the running
// studio, and the other can only forward.
TEST(SingleInstanceTests, ALaterStartHandsItsLinkToTheRunningStudioOverAnOwnerOnlySocket)
{
    const QString folder = QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string());
    SingleInstance running(folder);
    ASSERT_TRUE(running.claim());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    std::vector<SingleInstance::Request> heard;
    QObject::connect(&running, &SingleInstance::requested,
        [&heard](const SingleInstance::Request& request) { heard.push_back(request); });

    // The later start waits for the running studio's answer, which this thread's loop gives.
    SingleInstance later(folder);
    EXPECT_FALSE(later.claim());
    // forward blocks until it is answered, and the answer comes from this thread's event loop. It
    // therefore runs on a thread of its own while the loop below processes events and polls the
    // future without blocking.
    auto handed = std::async(std::launch::async, [&later] { return later.forward({"ostrel://auth?token=x&state=y"}); });
    ASSERT_TRUE(testing::until([&] {
        QCoreApplication::processEvents();
        return handed.wait_for(0s) == std::future_status::ready;
    }, 10s));
    EXPECT_TRUE(handed.get());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].link, "ostrel://auth?token=x&state=y");

    // A studio that is quitting takes no request: the later start is told nobody took it.
    running.stopListening();
    // The limit is passed so that forward gives up by itself, well inside the 10 seconds of the
    // wait below.
    handed = std::async(std::launch::async, [&later] { return later.forward({}, 300); });
    ASSERT_TRUE(testing::until([&] {
        QCoreApplication::processEvents();
        return handed.wait_for(0s) == std::future_status::ready;
    }, 10s));
    EXPECT_FALSE(handed.get());
    EXPECT_EQ(heard.size(), 1u);
}

// Two things are claimed here, the runtime folder that carries requests and the lock in the data
// folder. The lock decides whether a studio may run; the runtime folder decides only whether later
// starts can reach it, and note tells the cases apart.
TEST(SingleInstanceTests, TheDataFolderLockHoldsWhateverTheRuntimeFolderAndSaysWhatIsTheCase)
{
    const auto runtime = [](const char* name) {
        return QString::fromStdString((testing::TestHome::path() / name / "ostrel").string());
    };
    const QString homeLock = QString::fromStdString((testing::TestHome::path() / ".ostrel" / "studio.lock").string());
    SingleInstance running(runtime("runtime-a"), homeLock);
    ASSERT_TRUE(running.claim());
    EXPECT_EQ(running.note(), SingleInstance::Note::none);

    SingleInstance elsewhere(runtime("runtime-b"), homeLock);
    EXPECT_FALSE(elsewhere.claim()) << "a second studio ran on the same data folder";
    EXPECT_EQ(elsewhere.note(), SingleInstance::Note::runningElsewhere);
    EXPECT_FALSE(elsewhere.forward({}, 300)) << "nobody listens in the other runtime folder";

    // A studio on another data folder whose runtime folder cannot be written runs, and says that
    // later starts cannot reach it, not that a studio did not answer.
    const std::filesystem::path locked = testing::TestHome::path() / "not-a-folder";
    // No folder can be made beneath a plain file, whoever runs the test; taking away write
    // permission would not stop root.
    testing::writeText(locked, "a file where the runtime folder should be");
    // The lock path differs from homeLock, which the first instance still holds; with the same one
    // the claim would fail for that reason instead.
    SingleInstance alone(QString::fromStdString((locked / "ostrel").string()),
        QString::fromStdString((testing::TestHome::path() / "other" / ".ostrel" / "studio.lock").string()));
    EXPECT_TRUE(alone.claim());
    EXPECT_EQ(alone.note(), SingleInstance::Note::noHandOver);
    // The sentence names the folder it is given, not the one the instance was built with.
    EXPECT_EQ(SingleInstance::sentence(alone.note(), "/run/x"),
        "Later starts cannot hand their links to this studio: /run/x cannot be written.");
}

// The lock belongs to the process, not to the object that claimed it. That takes a real second
// process to show, so the test forks one and uses a pipe to learn when its instance has been
// destroyed.
TEST(SingleInstanceTests, TheLockHoldsUntilTheFirstProcessEndsEvenAfterItsInstanceIsGone)
{
    const QString folder = QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t first = ::fork();
    ASSERT_GE(first, 0);
    // The child leaves only through _exit or a signal, so it never returns into the test runner or
    // runs the exit handlers it shares with the parent.
    if (first == 0) {
        // A studio whose main() has returned while the process still ends its work queues.
        {
            SingleInstance studio(folder);
            if (!studio.claim())
                ::_exit(3);
        }
        // Written after the inner block has destroyed the instance, so the parent's claim below
        // meets a lock whose owner object is gone but whose process is alive.
        if (::write(ready[1], "r", 1) != 1)
            ::_exit(4);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    pollfd watched {ready[0], POLLIN, 0};
    ASSERT_EQ(::poll(&watched, 1, 10000), 1);
    ::close(ready[0]);

    SingleInstance later(folder);
    EXPECT_FALSE(later.claim()) << "a second studio ran beside the first";

    ::kill(first, SIGKILL);
    int status = 0;
    // Waits until the killed child has really ended; claiming right after the signal could still
    // find it holding the lock. SIGKILL lets the child clean up nothing, so the next claim
    // succeeds without its help.
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    SingleInstance next(folder);
    EXPECT_TRUE(next.claim()) << "the lock of a process that is gone is taken over";
}

} // namespace
} // namespace ostrel
