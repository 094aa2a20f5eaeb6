/*
 * Checks the playback view as a whole, its surface and its scrub bar, and the helper that jumps
 * over removed ranges during playback. All of it runs on fake players: a test sets the time, then
 * ticks the observers or lets the bar's clock run, and reads the painted zoom, the bar's text or
 * the list of seeks. The fake player's time is set by hand after a seek, so a test decides when a
 * jump has landed. Handing the view another player through present must move both the picture and
 * the controls over to it.
 */
#include "Kit/PlaybackView.hpp"

#include "Kit/EditorPlaybackSkips.hpp"
#include "Kit/PlaybackSurface.hpp"
#include "Kit/TakeScrubBar.hpp"
#include "Kit/ValueControls.hpp"
#include "Platform/Media/FakePlayer.hpp"

#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

ClickEvent zoomedClick(std::uint64_t atMs)
{
    ClickEvent event;
    event.id = "click-1";
    event.kind = "single";
    event.timeMs = atMs;
    event.zoom = ZoomEdit{1.0, 800, "ease-in-out"};
    return event;
}

// The zoom is painted as the player moves, at its ticks, by the view of whichever player it shows;
// a shown view follows one player, and a hidden one none.
TEST(PlaybackView, PaintsAZoomAtThePlayersTicksWhileShown)
{
    FakePlayer first;
    FakePlayer second;
    // Both players need an item and a picture size before a zoom can be worked out for them.
    for (FakePlayer* player : {&first, &second}) {
        (void)player->replace(testing::TestHome::path() / "take.mp4");
        player->setPresentationSize({200, 100});
    }
    auto view = std::make_unique<PlaybackView>(first);
    view->resize(320, 180);
    view->show();
    PlaybackView::Effects zoomed;
    zoomed.events = {zoomedClick(500)};
    view->present(first, zoomed);
    EXPECT_TRUE(view->surface()->painted().showsFullFrame()) << "before the click";

    first.setTime(0.5);
    first.tickObservers();
    EXPECT_FALSE(view->surface()->painted().showsFullFrame()) << "the tick at the click zooms";

    // The same effects with another player: the surface must drop its observer on the first and
    // start from the second player's own time, which is still before the click.
    view->present(second, zoomed);
    EXPECT_EQ(view->surface()->player(), &second);
    EXPECT_EQ(first.observerCount(), 0U);
    EXPECT_EQ(second.observerCount(), 1U);
    EXPECT_TRUE(view->surface()->painted().showsFullFrame()) << "the second player at its start";
    second.setTime(0.5);
    second.tickObservers();
    EXPECT_FALSE(view->surface()->painted().showsFullFrame());

    view->hide();
    EXPECT_EQ(second.observerCount(), 0U) << "nothing repaints off screen";
    view->show();
    EXPECT_EQ(second.observerCount(), 1U);
}

TEST(PlaybackView, ControlsShowAScrubBarThatFollowsThePlayerAndSeeksByPointerAndKeys)
{
    FakePlayer player;
    (void)player.replace(testing::TestHome::path() / "take.mp4");
    player.setDuration(80);
    // Times are shown to a tenth of a second: 12.34 reads 0:12.3, and the 80 seconds in all read
    // 1:20.0.
    player.setTime(12.34);
    PlaybackView view(player);
    view.resize(640, 400);
    view.show();
    view.present(player, {});
    TakeScrubBar* bar = view.scrubBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden()) << "no controls unless the host asks";

    PlaybackView::Effects withControls;
    withControls.controls = true;
    view.present(player, withControls);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->elapsedText(), "0:12.3");
    EXPECT_EQ(bar->totalText(), "1:20.0");

    // The player moves on by itself: the bar follows on its clock.
    player.setTime(40);
    QTRY_COMPARE(bar->elapsedText(), QStringLiteral("0:40.0"));

    // A click at three quarters of the track and the arrow keys seek exactly.
    PaperSlider* slider = bar->slider();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_FALSE(player.seeks().empty());
    // Three quarters of 80 seconds is 60. The tolerance of 2 allows for the pointer's place on the
    // track not mapping to the exact second.
    EXPECT_NEAR(player.seeks().back(), 60, 2);
    // The player is put where the seek was aimed and the bar told to follow, so the key press
    // steps from there.
    player.setTime(player.seeks().back());
    bar->follow();
    const double before = player.seeks().back();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_NEAR(player.seeks().back(), before + 4, 1e-6) << "a twentieth of the take";
    // A step is 80 ÷ 20 = 4 seconds, so from 79 it would reach 83; it is held at the duration.
    player.setTime(79);
    bar->follow();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(player.seeks().back(), 80) << "never past the end";

    FakePlayer empty;
    view.present(empty, withControls);
    EXPECT_EQ(bar->totalText(), "0:00.0");
    const std::size_t seeks = empty.seeks().size();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(empty.seeks().size(), seeks) << "nothing to seek without a take";
}

TEST(EditorPlaybackSkips, JumpsOverRemovedRangesOnlyWhilePlayingForward)
{
    FakePlayer player;
    (void)player.replace(testing::TestHome::path() / "take.mp4");
    player.setDuration(10);
    EditorPlaybackSkips skips;
    // Ranges are in milliseconds while the player's times and seeks are in seconds, so the jump
    // out of this one goes to 8.0.
    skips.skips.ranges = {{2000, 8000}};
    const auto tick = [&] {
        player.tickObservers();
        QCoreApplication::processEvents();
    };

    skips.follow(player);
    // Following the same player twice must not add a second observer, which would make every jump
    // happen twice.
    skips.follow(player);
    player.setTime(2.5);
    tick();
    EXPECT_TRUE(player.seeks().empty()) << "a paused player never jumps";

    player.play();
    skips.scrubbing = true;
    tick();
    EXPECT_TRUE(player.seeks().empty()) << "nor while the ruler is dragged";
    skips.scrubbing = false;
    tick();
    EXPECT_EQ(player.seeks(), std::vector<double>{8.0}) << "one observer, one jump";
    // The player still stands at 2.5, inside the range, because the seek has not completed.
    // Without a guard each tick would ask for the same jump again.
    tick();
    EXPECT_EQ(player.seeks().size(), 1u) << "no second jump before the first lands";

    // A seek of the timeline's own, started while the jump is in flight, owns navigating now.
    const auto serial = ++skips.navigationSerial;
    skips.navigating = true;
    player.completeSeek();
    EXPECT_TRUE(skips.navigating);
    EXPECT_EQ(skips.navigationSerial, serial);
    skips.navigating = false;

    // A range holds its start but not its end. If 8.0 still counted as removed, the jump would
    // land in the range it had just left.
    player.setTime(8.0);
    tick();
    EXPECT_EQ(player.seeks().size(), 1u) << "the range's end belongs to the kept time";

    skips.enabled = false;
    player.setTime(3);
    tick();
    EXPECT_EQ(player.seeks().size(), 1u) << "skipping off plays through";

    skips.enabled = true;
    // The player is still at 3, inside the range, and skipping is on again, so only the stop
    // explains why no jump follows.
    skips.stop();
    tick();
    EXPECT_EQ(player.seeks().size(), 1u);
    EXPECT_EQ(skips.player(), nullptr);
}

} // namespace
} // namespace ostrel
