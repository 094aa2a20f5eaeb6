// A desktop whose chooser holds the portal's backend while it is open (wlroots'): the kept display,
// picked in the studio while the chooser is still open, must go live once the desktop lets the
// chooser go, with its restore token kept, though the desktop answers the chooser's Closes later
// than it may take over one call. The stand-in portal (a bus of its own, 3 s late against a call
// time-out of 1 s, as 15 s are against 10 s on a real desktop) restores the kept token with the
// headless session's own screen, shared for it by the session's real portal. While it waits for
// the chooser's Close, the stream says it waits for the desktop. The Close of a session that had
// shared is another matter: no dialog holds it, so a desktop that leaves it unanswered does not
// answer.
#include "Platform/ScreenCapture/PortalScreenCapture.hpp"
#include "Platform/ScreenCapture/PortalScreenCast.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"

#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "PortalScreenCastStandIn.hpp"
#include "Support/ChildProcess.hpp"
#include "Wait.hpp"
#include "WaylandSession.hpp"

#include <gtest/gtest.h>

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using StandIn = fakes::PortalScreenCastStandIn;

class Frames final : public ScreenStreamOutput {
public:
    void streamDidOutputScreen(const ScreenFrame&) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        ++m_frames;
    }
    std::size_t frames()
    {
        const std::lock_guard lock(m_mutex);
        return m_frames;
    }
    void streamDidOutputAudio(const AudioSampleBuffer&) noexcept override {}
    void streamDidStop(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_stops.push_back(message);
    }
    void streamDidLoseAudio(const std::string&) noexcept override {}
    void streamIsWaiting(const std::string& message) noexcept override
    {
        const std::lock_guard lock(m_mutex);
        m_waits.push_back({message, m_frames});
    }

    std::vector<std::string> stops()
    {
        const std::lock_guard lock(m_mutex);
        return m_stops;
    }
    // Each wait heard, with the frames delivered before it.
    std::vector<std::pair<std::string, std::size_t>> waits()
    {
        const std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_stops;
    std::vector<std::pair<std::string, std::size_t>> m_waits;
    std::size_t m_frames = 0;
};

constexpr const char* keptToken = "6d1e0a52-4b1c-4a8e-9f3e-2c5b7d9a1e40";
constexpr std::uint32_t keptDisplay = 1234;

PortalScreenCastRequest wholeSessionScreen()
{
    PortalScreenCastRequest whole;
    whole.busAddress = testing::WaylandSession::bus();
    return whole;
}

// The stand-in portal, answering its Closes `lateClose` late, restoring the kept token with the
// headless session's own screen (shared for it by the session's real portal while something keeps
// it changing), and a capture over the stand-in (1 s a call) whose stored choice holds the token.
struct KeptDisplay {
    explicit KeptDisplay(std::chrono::milliseconds lateClose)
        : portal(StandIn::Dialog::leftOpen, lateClose)
    {
        portal.share(keptToken, screen.node(), screen.takeRemote());
        settings.setValue(ScreenCastChoices::settingsKey, stored);
        configuration.width = 1920;
        configuration.height = 1080;
        configuration.minimumFrameInterval = 33ms;
    }

    const std::unique_ptr<ChildProcess> moving = testing::WaylandSession::keepScreenMoving();
    PortalScreenCast screen {wholeSessionScreen(), {}};
    StandIn portal;
    const nlohmann::json stored {{"display:" + std::to_string(keptDisplay),
        {{"token", keptToken}, {"name", "Display 1920 × 1080"}, {"x", 0}, {"y", 0}, {"width", 1920},
            {"height", 1080}, {"used", 1}}}};
    FakeUserDefaults settings;
    PortalScreenCapture capture {settings, portal.busAddress(), 1s};
    ScreenCaptureConfiguration configuration;

    // A started stream of `filter`, its frames and waits heard by `frames`.
    [[nodiscard]] std::unique_ptr<ScreenStream> start(const ScreenContentFilter& filter, const std::shared_ptr<Frames>& frames)
    {
        std::unique_ptr<ScreenStream> stream = capture.makeStream(filter, configuration, frames);
        stream->addScreenOutput(frames);
        stream->startCapture();
        return stream;
    }
};

TEST(PortalScreenCaptureBusyChooserTest, TheKeptDisplayPickedWhileTheChooserIsOpenGoesLiveAndKeepsItsToken)
{
    const std::string missing = testing::WaylandSession::missing();
    ASSERT_TRUE(missing.empty()) << missing;
    KeptDisplay kept(3s);
    StandIn& portal = kept.portal;
    auto frames = std::make_shared<Frames>();
    const auto stream = kept.start(ScreenContentFilter::display(ScreenCastChoices::chooserDisplayID), frames);
    ASSERT_TRUE(testing::until([&] { return portal.dialogs() == 1; }, 10s)) << "the chooser shows";

    stream->updateContentFilter(ScreenContentFilter::display(keptDisplay));
    EXPECT_TRUE(testing::until([&] { return frames->frames() > 5 || !frames->stops().empty(); }, 30s));
    EXPECT_GT(frames->frames(), 5u) << "the kept display is live";
    EXPECT_TRUE(frames->stops().empty()) << ::testing::PrintToString(frames->stops());
    // Each cast said it waits for the desktop before its first picture: the chooser's, and the kept
    // display's, which waited for the chooser's Close.
    EXPECT_EQ(frames->waits(), (std::vector<std::pair<std::string, std::size_t>> {{"Waiting for the desktop…", 0},
                                   {"Waiting for the desktop…", 0}}));
    EXPECT_EQ(portal.offeredTokens(), (std::vector<std::string> {"", keptToken}));
    EXPECT_EQ(portal.dialogs(), 1) << "the kept token shares the display without the chooser";
    const auto choice = ScreenCastChoices::find(kept.settings, ScreenContentFilter::Kind::display, keptDisplay);
    ASSERT_TRUE(choice.has_value()) << "the choice stays";
    EXPECT_EQ(choice->token, keptToken);
    stream->stopCapture();
}

// A display that was shared, given up for a pick of it again (as after its loss) while the desktop
// hangs (the stand-in answers the shared session's Close 8 s late, serving nothing meanwhile): no
// dialog of the desktop's holds that Close, so the new cast says the desktop does not answer on a
// hung start's schedule (two calls' time-outs, 1 s each here) rather than waiting for the desktop
// the whole time.
TEST(PortalScreenCaptureBusyChooserTest, ARepickOfASharedDisplayWithTheDesktopHungSaysItDoesNotAnswer)
{
    const std::string missing = testing::WaylandSession::missing();
    ASSERT_TRUE(missing.empty()) << missing;
    KeptDisplay kept(8s);
    StandIn& portal = kept.portal;
    auto shared = std::make_shared<Frames>();
    const auto first = kept.start(ScreenContentFilter::display(keptDisplay), shared);
    ASSERT_TRUE(testing::until([&] { return shared->frames() > 5 || !shared->stops().empty(); }, 30s));
    ASSERT_GT(shared->frames(), 5u) << ::testing::PrintToString(shared->stops());
    first->stopCapture();
    ASSERT_TRUE(testing::until([&] { return portal.closedSessions().size() == 1; }, 10s)) << "the session's Close";

    auto repicked = std::make_shared<Frames>();
    const auto again = kept.start(ScreenContentFilter::display(keptDisplay), repicked);
    ASSERT_TRUE(testing::until([&] { return repicked->waits().size() == 2; }, 20s))
        << ::testing::PrintToString(repicked->waits());
    EXPECT_EQ(portal.offeredTokens().size(), 1u) << "said before the desktop answered the Close";
    EXPECT_EQ(repicked->waits(), (std::vector<std::pair<std::string, std::size_t>> {{"Waiting for the desktop…", 0},
                                     {"The desktop does not answer.", 0}}));
    EXPECT_TRUE(repicked->stops().empty()) << ::testing::PrintToString(repicked->stops());
    // Stopped before the desktop answers: the stand-in would hand the one PipeWire remote it holds
    // to a second cast.
    again->stopCapture();
}

} // namespace
} // namespace ostrel
