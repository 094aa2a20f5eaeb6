// The playback surface on the tests' X server, as a person sees it: a real take decoded by the
// studio's player, zoomed on a recorded click, captured from the screen at the zoom's peak.
#include "Kit/PlaybackSurface.hpp"

#include "Platform/AudioPlayback/FakeAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "Kit/ZephylTheme.hpp"

#include "TakeFixtures.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Takes the picture as packed rows of four bytes, blue first: it steps by width alone and never
// reads bytesPerRow, so a frame with padded rows would give the wrong pixel. x and y must lie
// inside the frame, as nothing checks them.
QColor pixelOf(const PlayerFrame& frame, int x, int y)
{
    const auto* pixel = &frame.bgra[(static_cast<std::size_t>(y) * frame.width + x) * 4];
    return {pixel[2], pixel[1], pixel[0]};
}

// Compares channel by channel, so the tolerance is the largest gap allowed in red, green or blue
// alone, not a sum. Alpha is left out.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST(PlaybackSurfaceIntegration, TheScreenShowsTheZoomCropAtTheClicksPeak)
{
    // The proof is a capture of the screen, so the test stops at once on a platform plugin that is
    // not X11.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const auto movie = testing::TestHome::path() / "pattern.mp4";
    testing::makeMovie(movie, {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=30:duration=4", "-c:v", "libx264", "-preset",
        "ultrafast", "-pix_fmt", "yuv420p"});
    FakeAudioOutputs outputs;
    FakeMainExecutor main;
    FakeMainTimer timer;
    FFmpegPlayer player(outputs, main, timer);
    player.replace(movie);
    // The duration turns finite once the movie has been read; the seek waits for that, and the
    // capture waits for the seek to report that it finished.
    ASSERT_TRUE(testing::until([&] { return std::isfinite(player.duration()); }, 10s, &main));
    bool landed = false;
    player.seek(2.0, [&](MediaPlayer::ItemId, bool finished) { landed = finished; });
    ASSERT_TRUE(testing::until([&] { return landed; }, 10s, &main));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Playback surface"));
    auto* view = PlaybackSurface::view(player, &window);
    view->setGeometry(0, 0, 640, 360);
    window.resize(640, 360);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The click's time, 2000 ms, is the second the player was just sent to, so the paused picture
    // stands exactly at the click.
    const ClickEvent click{"c", 2000, 240, 60, 1, 0, "single", std::nullopt, ZoomEdit::standard()};
    MotionInstance lower{"lower-third-c", "lower-third", "panel", 2000, "c", {}};
    lower.params.holdMs = 500;
    PlaybackSurface::show({click}, {lower}, 1, false, {}, *view);
    QTest::qWait(200);

    const auto crop = PictureZoom::crop({click}, 2000, 320, 180);
    ASSERT_TRUE(crop);
    // The crop is half the picture each way, 160 by 90. Around the click at 240, 60 its left edge
    // is 240 − 80 = 160, which just meets the right border at 320; its top would be 60 − 45 = 15
    // and is expected at 14.
    EXPECT_EQ(*crop, (PictureZoom::Crop{160, 14, 160, 90}));
    const auto frame = player.latestFrame();
    ASSERT_TRUE(frame);
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
    const QString folder = QStringLiteral(OSTREL_BINARY_DIR "/screenshots/kit");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/playback-zoom-peak-xvfb.png"));
    // The view is the crop scaled by 4 (640 ÷ 160): a view point shows the picture at crop + point ÷ 4.
    int matched = 0;
    // Eight rows of fifteen points make 120 samples, of which at least 97 must match. The last row
    // is at 279, just above the banner, whose top is at 287.2. Whole-number division picks one
    // source pixel per point, so points beside a colour edge may differ.
    int looked = 0;
    for (int y = 20; y < 300; y += 37) {
        for (int x = 20; x < 620; x += 41) {
            ++looked;
            const auto expected = pixelOf(*frame, crop->x + x / 4, crop->y + y / 4);
            if (near(QColor(shot.pixel(x, y)), expected, 40))
                ++matched;
        }
    }
    EXPECT_GT(matched, looked * 8 / 10) << matched << " of " << looked;
    // The banner keeps 8% of the width free on each side, 51.2 of 640, and its lower edge sits at
    // 92% of the height.
    const auto banner = MotionOverlay::captionBox(view->overlay()->look().captions.at(0), view->overlay()->look(), {640, 360});
    EXPECT_EQ(banner, QRectF(51.2, 0.92 * 360 - 44, 640 - 102.4, 44));
}

} // namespace
} // namespace ostrel
