// The delegate's orderly quit and sign-in links, and one studio per user.
#include "Foregrounder.hpp"

#include "SingleInstance.hpp"
#include "StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct Delegate {
    testing::StudioRig rig;
    int terminated = 0;
    std::vector<std::string> signIns;
    Foregrounder foregrounder {
        {rig.main, rig.background, rig.notifications, [this] { ++terminated; }, {}, {}}};

    Delegate()
    {
        rig.notifications->addObserver(Foregrounder::signInName,
            [this](const Notification& notification) { signIns.push_back(notification.userInfo.dump()); });
        foregrounder.didFinishLaunching();
    }
};

TEST(ForegrounderTests, QuittingWithNothingOpenTerminatesAtOnceAndEndsAReviewFirst)
{
    Delegate delegate;
    StudioMenu menu {delegate.rig.services()};
    menu.setCapture(CapturePhases::Review {"take.mp4"});
    delegate.foregrounder.setFinishReview([&menu] {
        if (std::holds_alternative<CapturePhases::Review>(menu.capture()))
            menu.setCapture(CapturePhases::Idle {});
    });
    EXPECT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateNow);
    EXPECT_EQ(delegate.terminated, 1);
    EXPECT_TRUE(std::holds_alternative<CapturePhases::Idle>(menu.capture()));
    EXPECT_EQ(Foregrounder::current(), &delegate.foregrounder);
}

TEST(ForegrounderTests, QuittingStopsEveryWindowInTurnAndWaitsForClosingOnes)
{
    Delegate delegate;
    std::vector<std::string> stopped;
    delegate.foregrounder.setStop("A", [&stopped] { stopped.push_back("A"); });
    delegate.foregrounder.setStop("B", [&stopped] { stopped.push_back("B"); });
    const Foregrounder::Finish closing = delegate.foregrounder.trackFinish();

    EXPECT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateLater);
    EXPECT_EQ(delegate.foregrounder.requestQuit(), Foregrounder::Reply::terminateLater) << "a second request waits too";
    std::thread batch([&delegate] { delegate.rig.background.runAll(); });
    EXPECT_TRUE(testing::stillFalseAfter([&] { return delegate.rig.main.drain() > 0; }, 100ms))
        << "the window closing a moment ago is waited for";
    closing->count_down();
    batch.join();
    delegate.rig.main.drain();
    EXPECT_EQ(stopped, (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(delegate.terminated, 1);
}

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

    QPointer<StudioMenu> guarded(&menu);
    bool returned = false;
    std::thread worker([&] {
        Foregrounder::stopLiveOffMain(guarded, "A", window.preview, LiveProgram::ExplicitStop::quit, delegate.rig.main);
        returned = true;
    });
    ASSERT_TRUE(testing::until([&] {
        delegate.rig.background.runAll();
        return returned;
    }, 5s, &delegate.rig.main));
    worker.join();
    EXPECT_FALSE(window.preview->compositor().isRecording());
}

TEST(ForegrounderTests, ALinkThatIsNotThisStudiosSignInIsRefusedWithTheNote)
{
    Delegate delegate;
    delegate.foregrounder.openLink("ostrel://auth?token=x&state=y");
    delegate.rig.main.drain();
    ASSERT_EQ(delegate.signIns.size(), 1u);
    const auto arrival = SignInArrival::from(
        {Foregrounder::signInName, nlohmann::json::parse(delegate.signIns[0])});
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->note, Foregrounder::signInRefused);
    EXPECT_FALSE(arrival->base);
    EXPECT_FALSE(SignInArrival::from({Foregrounder::signInName, {{"note", 3}}}));
}

TEST(SingleInstanceTests, RequestsTravelAsOneBoundedLine)
{
    using Request = SingleInstance::Request;
    struct Case {
        const char* label;
        QByteArray line;
        std::optional<Request> request;
    };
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

TEST(SingleInstanceTests, ALaterStartHandsItsLinkToTheRunningStudioOverAnOwnerOnlySocket)
{
    const QString folder = QString::fromStdString((testing::TestHome::path() / "runtime" / "ostrel").string());
    SingleInstance running(folder);
    ASSERT_TRUE(running.claim());
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    std::vector<SingleInstance::Request> heard;
    QObject::connect(&running, &SingleInstance::requested,
        [&heard](const SingleInstance::Request& request) { heard.push_back(request); });

    SingleInstance later(folder);
    EXPECT_FALSE(later.claim());
    ASSERT_TRUE(later.forward({"ostrel://auth?token=x&state=y"}));
    ASSERT_TRUE(testing::until([&] {
        QCoreApplication::processEvents();
        return !heard.empty();
    }, 5s));
    EXPECT_EQ(heard[0].link, "ostrel://auth?token=x&state=y");
}

} // namespace
} // namespace ostrel
