/*
 * Drives the playback surface with a fake player whose time, frame and rate the tests set by hand,
 * so zooms, captions and speed ramps can be checked at exact moments. A test hands clicks and
 * motions to the surface with show, moves the player's time, then calls refresh or ticks the
 * player, and reads back what the view painted or what rate the player was asked for. Small frames
 * of plain colour make a wrong crop or a stale picture visible in one pixel. Other tests cover the
 * view's lifetime: when it observes its player, what it does once the player is gone, and how it
 * enters and leaves full screen.
 */
#include "Kit/PlaybackSurface.hpp"

#include "Platform/Media/FakePlayer.hpp"

#include "QtTestApplication.hpp"
#include "QtWait.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace ostrel {
namespace {

// A picture whose left half is red and right half blue.
std::shared_ptr<PlayerFrame> halves(int width, int height)
{
    auto frame = std::make_shared<PlayerFrame>();
    frame->width = width;
    frame->height = height;
    // Rows are packed without padding, which the pixel index below relies on.
    frame->bytesPerRow = static_cast<std::size_t>(width) * 4;
    frame->bgra.resize(frame->bytesPerRow * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* pixel = &frame->bgra[(static_cast<std::size_t>(y) * width + x) * 4];
            // The bytes run blue, green, red, alpha. Green is never written and stays at the zero
            // that resize gave it.
            pixel[0] = x < width / 2 ? 0 : 255;
            pixel[2] = x < width / 2 ? 255 : 0;
            pixel[3] = 255;
        }
    }
    return frame;
}

// Builds a motion tied to the click "a", with linear easing so that values between its ends are
// easy to work out. The preset's name also makes its id, so two motions of one preset would share
// an id.
MotionInstance motionOf(std::string preset, std::uint64_t atMs, std::uint64_t holdMs = 0)
{
    MotionInstance instance{preset + "-a", preset, "panel", atMs, "a", {}};
    instance.params.holdMs = holdMs;
    instance.params.easing = "linear";
    return instance;
}

TEST(PlaybackSurface, PaintsTheLowerThirdBannerAndScalesCallouts)
{
    const PictureMotionLook look{0, 0, 1, 0, {{"lower-third", "Lower third", 1, 0, 0, 0, 0}}, 1920, 1080};
    // In a view of 1000 by 500 the banner leaves 80 on each side, 8% of the width, and ends at
    // 460, 92% of the height. With a fixed height of 44 its top is 460 − 44 = 416.
    EXPECT_EQ(MotionOverlay::captionBox(look.captions[0], look, {1000, 500}), QRectF(80, 416, 840, 44));
    const PictureCaption callout{"callout", "Callout", 1, 960, 540, 220, 72};
    // A callout is placed in the look's 1920 by 1080 space. The view is half that size, so
    // position and size are halved: 960, 540, 220, 72 become 480, 270, 110, 36.
    EXPECT_EQ(MotionOverlay::captionBox(callout, look, {960, 540}), QRectF(480, 270, 110, 36));
    EXPECT_EQ(PictureMotion::captionInk("callout", 1920, 1080, 960, 540), (PictureMotion::CaptionInk{8, 6, 4}));

    // Over a white picture, so that the banner's dark card shows.
    QWidget picture;
    QPalette white = picture.palette();
    white.setColor(QPalette::Window, Qt::white);
    picture.setPalette(white);
    picture.setAutoFillBackground(true);
    auto* overlay = new MotionOverlay(&picture);
    overlay->setGeometry(0, 0, 1000, 500);
    overlay->setLook(look);
    overlay->show();
    const auto image = testing::render(picture, {1000, 500});
    // The first point is inside the banner, which spans 80 to 920 across and 416 to 460 down. The
    // next is above it and the last is left of it, so both must still show the white picture.
    EXPECT_TRUE(testing::near(image.pixel(100, 420), QColor(71, 71, 71), 8));
    EXPECT_TRUE(testing::near(image.pixel(100, 400), Qt::white, 2));
    EXPECT_TRUE(testing::near(image.pixel(50, 440), Qt::white, 2));
    testing::saveScreenshot(image, QStringLiteral("playback-lower-third"));
}

TEST(PlaybackSurface, ZoomsTheVideoRectangleOnlyWhereAClickIsZoomed)
{
    FakePlayer player;
    player.replace(std::filesystem::path("/takes/a.mp4"));
    player.setPresentationSize({200, 100});
    player.setFrame(halves(200, 100));
    auto* view = PlaybackSurface::view(player);
    view->resize(400, 200);
    // The click is at 190 in a picture 200 wide. A crop of half the width centred there would run
    // past the right edge, so it is held at 100 to 200, which is all blue.
    const ClickEvent click{"a", 1000, 190, 50, 1, 0, "single", std::nullopt, ZoomEdit::standard()};
    PlaybackSurface::show({click}, {}, 1, false, {}, *view);
    EXPECT_TRUE(view->isRefreshing());
    EXPECT_EQ(view->painted(), PicturePunch::identity());

    // The player counts in seconds and the click in milliseconds, so 1.0 here is the click's 1000.
    player.setTime(1.0);
    PlaybackSurface::refresh(*view);
    EXPECT_EQ(view->painted(), PictureZoom::punch({click}, 1000, 200, 100));
    QTest::qWait(80);
    const auto zoomed = testing::render(*view, {400, 200});
    // View point 20 shows the picture at 100 + 20 ÷ 4 = 105 while zoomed, in the blue half.
    // Unzoomed, the same point shows 20 ÷ 2 = 10, in the red half, as checked further down.
    EXPECT_TRUE(testing::near(zoomed.pixel(20, 100), QColor(0, 0, 255), 10));
    testing::saveScreenshot(zoomed, QStringLiteral("playback-zoom-peak"));

    player.setTime(3.0);
    PlaybackSurface::refresh(*view);
    EXPECT_TRUE(view->painted().showsFullFrame());
    const auto whole = testing::render(*view, {400, 200});
    EXPECT_TRUE(testing::near(whole.pixel(20, 100), QColor(255, 0, 0), 10));

    // With neither clicks nor motions there is nothing to animate, so refreshing has to stop.
    PlaybackSurface::show({}, {}, 1, false, {}, *view);
    EXPECT_FALSE(view->isRefreshing());
    // show takes any widget; one that is not a playback view must be passed over without harm.
    QWidget plain;
    PlaybackSurface::show({click}, {}, 1, false, {}, plain);
    // The view was made without a parent, so the test has to delete it, and does so while the
    // player is still alive.
    delete view;
}

TEST(PlaybackSurface, WithoutAnItemThePictureStaysSeated)
{
    FakePlayer player;
    std::unique_ptr<PunchPlayerView> view(PlaybackSurface::view(player));
    // The click is at 0 ms, the moment the player stands at, so only the lack of an item keeps the
    // picture unzoomed.
    const ClickEvent click{"a", 0, 10, 10, 1, 0, "single", std::nullopt, ZoomEdit::standard()};
    PlaybackSurface::show({click}, {}, 1, false, {}, *view);
    EXPECT_EQ(view->painted(), PicturePunch::identity());
    EXPECT_TRUE(view->videoRect().isEmpty());
}

TEST(PlaybackSurface, ASpeedRampOwnsTheRateOnlyWhileItLasts)
{
    FakePlayer player;
    player.replace(std::filesystem::path("/takes/a.mp4"));
    player.setPresentationSize({200, 100});
    std::unique_ptr<PunchPlayerView> view(PlaybackSurface::view(player));
    // The ramp starts at 1000 ms and holds for 1000 ms, so 1.5 s falls inside it. Its rate
    // multiplies the chosen one: 2 × 0.5 gives 1.0.
    auto ramp = motionOf("speed-ramp", 1000, 1000);
    ramp.params.rate = 0.5;
    player.setRate(2);
    player.setTime(1.5);
    PlaybackSurface::show({}, {ramp}, 2, false, {}, *view);
    EXPECT_FLOAT_EQ(player.rate(), 1.0f);
    EXPECT_TRUE(view->ownsRamp());
    // The player records each rate it is asked for. A refresh that finds the right rate already
    // set must not ask again.
    const auto asked = player.rates().size();
    PlaybackSurface::refresh(*view);
    EXPECT_EQ(player.rates().size(), asked);

    // Past the ramp the first refresh gives the player its chosen rate back, and after the next
    // one the view no longer claims the rate.
    player.setTime(5.0);
    PlaybackSurface::refresh(*view);
    EXPECT_FLOAT_EQ(player.rate(), 2.0f);
    PlaybackSurface::refresh(*view);
    EXPECT_FALSE(view->ownsRamp());

    // Once no ramp is owned, the rate belongs to whoever set it: show passes 0 here and the player
    // still keeps 1.5.
    player.setRate(1.5);
    PlaybackSurface::show({}, {}, 0, false, {}, *view);
    EXPECT_FLOAT_EQ(player.rate(), 1.5f);

    player.setTime(1.5);
    PlaybackSurface::show({}, {ramp}, 2, true, {}, *view);
    EXPECT_FLOAT_EQ(player.rate(), 1.5f);
    // A ramp must not start a paused player: inside its range the rate stays 0.
    player.pause();
    PlaybackSurface::show({}, {ramp}, 2, false, {}, *view);
    EXPECT_FLOAT_EQ(player.rate(), 0.0f);
}

// A QRgb holds alpha, red, green and blue from the top byte down, so taking bytes from the lowest
// up gives the frame's order of blue, green, red, alpha. Red, 0xffff0000, becomes 00 00 ff ff.
std::shared_ptr<const PlayerFrame> frameOf(QColor colour)
{
    auto frame = std::make_shared<PlayerFrame>();
    frame->width = 64;
    frame->height = 36;
    frame->bytesPerRow = 64 * 4;
    const QRgb pixel = colour.rgb();
    for (int index = 0; index < 64 * 36; ++index)
        for (int shift : {0, 8, 16, 24})
            frame->bgra.push_back(static_cast<std::uint8_t>(pixel >> shift));
    return frame;
}

// A view fetches its player's frames at the player's ticks, and only while it can be seen: hidden,
// it follows nothing; shown, it draws the latest frame at once and the new one at the next tick
// (a player at rest ticks no more, so a paused take costs the view nothing); hidden again, it lets
// the player go. No timer of its own runs meanwhile.
TEST(PlaybackSurface, AViewFollowsItsPlayersTicksOnlyWhileShown)
{
    FakePlayer player;
    player.replace(std::filesystem::path("/takes/a.mp4"));
    player.setPresentationSize({64, 36});
    player.setFrame(frameOf(Qt::red));
    QWidget window;
    window.resize(320, 180);
    auto* view = PlaybackSurface::view(player, &window);
    view->setGeometry(0, 0, 320, 180);
    // Looks through the view's whole tree of children, so a timer held by a nested widget would
    // count too.
    const auto timerRuns = [&] {
        const auto timers = view->findChildren<QTimer*>();
        return std::any_of(timers.begin(), timers.end(), [](const QTimer* timer) { return timer->isActive(); });
    };
    // The frame and the view are both 16 to 9, so the picture fills the view and its centre is
    // never a border.
    const auto centre = [&] { return view->grab().toImage().pixelColor(160, 90); };
    EXPECT_EQ(player.observerCount(), 0U) << "a view not shown";

    window.show();
    EXPECT_EQ(player.observerCount(), 1U);
    EXPECT_FALSE(timerRuns());
    EXPECT_TRUE(testing::near(centre(), Qt::red, 8)) << "the latest frame, at once";
    player.setFrame(frameOf(Qt::blue));
    // Lets a repaint that may be queued run first, so a picture that is still red shows that
    // nothing was fetched.
    QCoreApplication::processEvents();
    EXPECT_TRUE(testing::near(centre(), Qt::red, 8)) << "no tick, no fetch";
    player.tickObservers();
    EXPECT_TRUE(testing::near(centre(), Qt::blue, 8)) << "the player's tick brings its new frame";

    FakePlayer other;
    other.replace(std::filesystem::path("/takes/b.mp4"));
    PlaybackSurface::attach(other, *view);
    EXPECT_EQ(player.observerCount(), 0U) << "another player: the first is let go";
    EXPECT_EQ(other.observerCount(), 1U);
    PlaybackSurface::attach(player, *view);

    // Hiding the window hides the view inside it, and that alone must end the observation.
    window.hide();
    EXPECT_EQ(player.observerCount(), 0U);
    EXPECT_EQ(other.observerCount(), 0U);
    // Shown again so that the view is observing when it is deleted; otherwise the count of 0 would
    // prove nothing.
    window.show();
    delete view;
    EXPECT_EQ(player.observerCount(), 0U) << "a view gone lets its player go";
}

// A page's model, and the player it owns, may go before the page's child views do: a view whose
// player went first shows none and calls nothing of it as it hides or goes.
TEST(PlaybackSurface, AViewWhosePlayerWentFirstCallsNothingOfIt)
{
    // The window is declared before the player and outlives it, and the view stays its child after
    // the player is gone.
    QWidget window;
    window.resize(320, 180);
    auto player = std::make_unique<FakePlayer>();
    player->replace(std::filesystem::path("/takes/a.mp4"));
    auto* view = PlaybackSurface::view(*player, &window);
    view->setGeometry(0, 0, 320, 180);
    window.show();
    ASSERT_EQ(player->observerCount(), 1U);

    player.reset();
    EXPECT_EQ(view->player(), nullptr);
    // Painting, grabbing, hiding, showing and deleting are the moments a view turns to its player,
    // so each is run with none left.
    view->paintFrame(true);
    (void)view->grab();
    window.hide();
    window.show();
    delete view;
}

TEST(PlaybackSurface, EscapeAloneLeavesFullScreenAndFocusesThePlayer)
{
    FakePlayer player;
    QWidget window;
    auto* view = PlaybackSurface::view(player, &window);
    window.resize(400, 300);
    testing::activate(window);
    // Leaving reports false when the player's view is not in full screen.
    EXPECT_FALSE(PlaybackSurface::leaveFullScreen(player));
    ASSERT_TRUE(PlaybackSurface::enterFullScreen(player));
    EXPECT_TRUE(view->isFullScreen());
    // Escape with a modifier held is a different key press and must leave full screen as it is.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    QApplication::sendEvent(view, &shifted);
    EXPECT_TRUE(view->isFullScreen());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(view, &escape);
    EXPECT_FALSE(view->isFullScreen());
    // The view has to return to the window it came from, not stay a window of its own.
    EXPECT_EQ(view->window(), &window);
    // The view is looked up by its player, so a player without a view has nothing to enlarge.
    FakePlayer other;
    EXPECT_FALSE(PlaybackSurface::enterFullScreen(other));
}

} // namespace
} // namespace ostrel
