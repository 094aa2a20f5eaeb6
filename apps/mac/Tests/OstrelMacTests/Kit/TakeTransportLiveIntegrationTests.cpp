// The take transport on the tests' X server, as a person drives it: the review pane of a real take
// in the studio's own player, with keys pressed through XTest and read by the application's
// shortcut filter, which posts them to the page on screen.
#include "Kit/TakeTransport.hpp"
#include "Pages/Quick/QuickReviewPane.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "ShortcutKeys.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Support/NotificationCenter.hpp"

#include "QtTestApplication.hpp"
#include "StudioRig.hpp"
#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "XTestInput.hpp"

#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>

namespace ostrel {
namespace {

TEST(TakeTransportLive, LPlaysFasterJRunsBackKPausesAndCommaAndPeriodStepAFrame)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    testing::XTestInput input;
    ASSERT_TRUE(input.connected()) << "needs the X server of scripts/test-services";
    const auto movie = testing::TestHome::path() / "luma.mp4";
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:duration=20", "-f", "lavfi", "-i",
                                  "sine=frequency=440:duration=20", "-c:v", "libx264", "-g", "60", "-preset", "ultrafast",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});

    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu{rig.services()};
    menu.attach("A", studio);
    menu.focus("A");
    const auto center = NotificationCenter::make(QtMainExecutor::shared());
    ShortcutKeys keys(center);
    AppMenuState shown;
    shown.section = "quick";
    shown.reviewing = true;
    keys.install([&shown] { return shown; }, [](const std::string&) {});

    // The sound server of the test services: the player's clock runs on what it plays.
    PulseAudioOutputs outputs;
    FFmpegPlayer player(outputs, QtMainExecutor::shared(), QtMainTimer::shared());
    QuickReviewPane pane(player, menu.captures(), menu.recovery(), menu.windows(), "A", {center});
    pane.resize(900, 600);
    pane.review(movie);
    pane.QWidget::show();
    pane.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pane));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::isfinite(player.duration()) && player.duration() > 19; }, 10000));

    const auto press = [&](std::uint32_t keysym) {
        input.key(keysym, true);
        input.key(keysym, false);
        input.sync();
    };
    const auto frame = [&] { return static_cast<long>(std::floor(player.currentTime() * 30 + 1e-6)); };

    for (const float rate : {1.0f, 2.0f, 4.0f}) {
        SCOPED_TRACE(rate);
        press(XK_l);
        EXPECT_TRUE(QTest::qWaitFor([&] { return player.rate() == rate; }, 3000)) << player.rate();
        if (rate == 1.0f) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return frame() > 15; }, 5000)) << "plays on at 1×";
        }
    }
    press(XK_k);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.rate() == 0 && pane.transport().shuttle().value == 0; }, 3000));

    const long before = frame();
    press(XK_j);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame() < before; }, 3000)) << "reverse lowers the frame index";
    press(XK_k);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.transport().shuttle().value == 0 && !pane.transport().isTicking(); }, 3000));

    // Any seek of the reverse play lands before the steps start from where it stopped.
    double last = -1;
    int steady = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const double now = player.currentTime();
        steady = now == last ? steady + 1 : 0;
        last = now;
        return steady >= 10;
    }, 3000));
    const long paused = frame();
    press(XK_period);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame() == paused + 1; }, 3000)) << frame() << " after " << paused;
    press(XK_comma);
    press(XK_comma);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame() == paused - 1; }, 3000)) << frame() << " after " << paused;
    EXPECT_EQ(player.rate(), 0.0f) << "frame steps leave the take paused";
}

} // namespace
} // namespace ostrel
