// The portal screen capture against a stand-in portal on a private bus that answers as the big
// desktops' portals do: a restore token it does not know makes it show its own dialog, and a
// person who cancels that dialog answers 1. A cancel ends the attempt and keeps the stored choice;
// a request the studio gives up on is closed on the desktop's side; and the connection names the
// studio's desktop entry to the host registry before it asks for anything.
#include "Platform/ScreenCapture/PortalScreenCapture.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "PortalScreenCastStandIn.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using StandIn = fakes::PortalScreenCastStandIn;

class Stops final : public ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ScreenFrame&) noexcept override {}
    void streamDidOutputAudio(const AudioSampleBuffer&) noexcept override {}
    void streamDidStop(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_stops.push_back(message);
    }
    void streamDidLoseAudio(const std::string&) noexcept override {}

    std::vector<std::string> seen()
    {
        const std::lock_guard lock(m_mutex);
        return m_stops;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_stops;
};

const nlohmann::json storedChoice {{"display:1234",
    {{"token", "6d1e0a52-4b1c-4a8e-9f3e-2c5b7d9a1e40"}, {"name", "Display 1920 × 1080"}, {"x", 0}, {"y", 0},
        {"width", 1920}, {"height", 1080}, {"used", 1}}}};

ScreenCaptureConfiguration anyConfiguration()
{
    ScreenCaptureConfiguration configuration;
    configuration.width = 1920;
    configuration.height = 1080;
    return configuration;
}

TEST(PortalScreenCaptureStandInTest, ACancelledDialogForAStaleTokenEndsTheStartOnceAndKeepsTheChoice)
{
    StandIn portal(StandIn::Dialog::cancelled);
    FakeUserDefaults settings;
    settings.setValue(ScreenCastChoices::settingsKey, storedChoice);
    PortalScreenCapture capture(settings, portal.busAddress());
    auto stops = std::make_shared<Stops>();
    const auto stream = capture.makeStream(ScreenContentFilter::display(1234), anyConfiguration(), stops);
    stream->startCapture();

    ASSERT_TRUE(testing::until([&] { return !stops->seen().empty(); }, 10s));
    EXPECT_EQ(stops->seen(), std::vector<std::string> {"The desktop did not share the screen."});
    EXPECT_TRUE(testing::stillFalseAfter([&] { return portal.dialogs() > 1; }, 300ms));
    EXPECT_EQ(portal.dialogs(), 1) << "the dialog is shown once, not again without the token";
    EXPECT_EQ(portal.offeredTokens(), std::vector<std::string> {"6d1e0a52-4b1c-4a8e-9f3e-2c5b7d9a1e40"});
    EXPECT_EQ(settings.value(ScreenCastChoices::settingsKey), std::optional<nlohmann::json>(storedChoice))
        << "a cancel keeps the stored choice";
    EXPECT_TRUE(portal.closedRequests().empty()) << "an answered request needs no close";
    stream->stopCapture();

    // Registered as the studio's desktop entry, on the connection that then asked.
    ASSERT_EQ(portal.callers().size(), 1u);
    EXPECT_EQ(portal.registrations(), std::vector<std::string> {"ostrel " + portal.callers().front()});
}

// A stream asking for the desktop's chooser, which the stand-in leaves open; its Closes are
// answered `lateClose` late.
struct OpenChooser {
    explicit OpenChooser(std::chrono::milliseconds lateClose = {}) : portal(StandIn::Dialog::leftOpen, lateClose) {}

    // Starts the stream; true once the chooser shows.
    bool shown()
    {
        stream->startCapture();
        return testing::until([&] { return portal.dialogs() == 1; }, 10s);
    }

    StandIn portal;
    FakeUserDefaults settings;
    PortalScreenCapture capture {settings, portal.busAddress()};
    std::shared_ptr<Stops> stops = std::make_shared<Stops>();
    std::unique_ptr<ScreenStream> stream
        = capture.makeStream(ScreenContentFilter::display(ScreenCastChoices::chooserDisplayID), anyConfiguration(), stops);
};

TEST(PortalScreenCaptureStandInTest, AStopWhileTheDialogIsOpenClosesTheRequest)
{
    OpenChooser chooser;
    ASSERT_TRUE(chooser.shown());
    StandIn& portal = chooser.portal;
    const auto& stops = chooser.stops;

    chooser.stream->stopCapture();
    ASSERT_TRUE(testing::until([&] { return !portal.closedRequests().empty(); }, 10s))
        << "the open dialog's request is closed";
    EXPECT_EQ(portal.closedRequests().size(), 1u);
    EXPECT_NE(portal.closedRequests().front().find("/org/freedesktop/portal/desktop/request/"), std::string::npos);
    EXPECT_TRUE(stops->seen().empty()) << "a stop asked for is no failure";
}

// A desktop busy with its chooser answers a Close only once the chooser is done (here after 8 s,
// serving nothing else meanwhile). Another pick while the chooser is open, and the stop after it
// (a quit), close the request and the session on the desktop's side without waiting for that.
TEST(PortalScreenCaptureStandInTest, APickAndAStopWhileTheChooserIsOpenWaitForNoAnswerOfTheDesktops)
{
    OpenChooser chooser(8s);
    ASSERT_TRUE(chooser.shown());
    StandIn& portal = chooser.portal;
    ScreenStream& stream = *chooser.stream;

    const auto timed = [](const std::function<void()>& work) {
        const auto begun = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun);
    };
    EXPECT_LT(timed([&] { stream.updateContentFilter(ScreenContentFilter::display(1234)); }), 1000ms) << "the pick";
    EXPECT_LT(timed([&] { stream.stopCapture(); }), 1000ms) << "the stop, with the new start waiting on the desktop";
    EXPECT_TRUE(testing::until([&] { return portal.closedRequests().size() == 1 && portal.closedSessions().size() == 1; }, 20s))
        << "the chooser's request and its session are closed on the desktop's side";
    EXPECT_TRUE(chooser.stops->seen().empty()) << "neither is a failure";
}

} // namespace
} // namespace ostrel
