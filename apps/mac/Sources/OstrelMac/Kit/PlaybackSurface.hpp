// Where a take plays: the player's picture painted aspect-fit into the view, with the click zoom
// and the motion look painted live over it. The picture is drawn under PictureZoom::affine (y
// down) so that the zoom crop fills the video rectangle, clipped to the view unless it shows the
// full frame; a transparent overlay above it draws captions, bubble marks and the transition fade
// and never takes the mouse; the player's rate follows speed ramps. Full screen is entered per
// player and left with Escape alone.
//
// The surface recomputes the look on every update and at each tick of its player's observer while
// the take has a zoomed click or any motion, and touches the picture, the overlay and the player's
// rate only when they change (the rate only beyond 0.03). It repaints the picture whenever the
// player has a new one. The player's observer runs only while the player moves, so a paused take
// costs a shown view nothing. Main thread; nothing throws; a view that is gone is simply skipped;
// the player must outlive the view.
#pragma once

#include "Editor/TakeSpans.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/PictureMotion.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

namespace ostrel {

// The transparent layer over the picture.
class MotionOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit MotionOverlay(QWidget* parent = nullptr);

    void setLook(const PictureMotionLook& look);
    [[nodiscard]] const PictureMotionLook& look() const { return m_look; }

    // A caption's box in overlay points: callouts and bubble moves scaled from picture pixels, the
    // others a banner 80 % wide and 44 high (lower thirds at 92 % of the height less 44, the
    // rest at 10 %).
    [[nodiscard]] static QRectF captionBox(const PictureCaption& caption, const PictureMotionLook& look, QSizeF view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PictureMotionLook m_look;
};

class PunchPlayerView final : public QWidget {
    Q_OBJECT
public:
    explicit PunchPlayerView(QWidget* parent = nullptr);
    ~PunchPlayerView() override;

    void setPlayer(MediaPlayer* player);
    // The player shown; none once it has gone, even while its owner has not told the view.
    [[nodiscard]] MediaPlayer* player() const { return m_playerLifetime.expired() ? nullptr : m_player; }
    void setEffects(std::vector<ClickEvent> events, std::vector<MotionInstance> motion, float manualRate, bool reversing,
        std::vector<TakeSpans::Span> spans);
    // Recomputes the punch and the look at the player's time; `force` touches them even unchanged.
    void paintFrame(bool force);

    [[nodiscard]] const PicturePunch& painted() const { return m_painted; }
    [[nodiscard]] MotionOverlay* overlay() const { return m_overlay; }
    [[nodiscard]] bool ownsRamp() const { return m_ownsRamp; }
    // The rectangle the whole picture is shown in, aspect-fit; the view itself before a picture.
    [[nodiscard]] QRectF videoRect() const;
    [[nodiscard]] bool isRefreshing() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    // The view follows its player's observer while a player is set and the view is shown.
    void followClock();
    void stopFollowing();
    void applyRate(const PictureMotionLook& look);

    MediaPlayer* m_player = nullptr;
    std::weak_ptr<const void> m_playerLifetime;
    std::vector<ClickEvent> m_events;
    std::vector<MotionInstance> m_motion;
    std::vector<TakeSpans::Span> m_spans;
    float m_manualRate = 1;
    bool m_reversing = false;
    MotionOverlay* m_overlay;
    PicturePunch m_painted;
    PictureMotionLook m_paintedLook;
    bool m_ownsRamp = false;
    std::shared_ptr<const PlayerFrame> m_frame;
    QImage m_image;
    MediaPlayer* m_followed = nullptr;
    MediaPlayer::ObserverId m_follow = 0;
};

namespace PlaybackSurface {

// A new view showing `player`, registered as the view of that player.
[[nodiscard]] PunchPlayerView* view(MediaPlayer& player, QWidget* parent = nullptr);
// Shows `player` in `view` (when it is not already) and registers the view as the player's.
void attach(MediaPlayer& player, PunchPlayerView& view);
// Replaces all of the view's effects at once and repaints with force.
void show(std::vector<ClickEvent> events, std::vector<MotionInstance> motion, float manualRate, bool reversing,
    std::vector<TakeSpans::Span> spans, QWidget& view);
// Repaints without force (the rate rule still runs); any widget that is not a view is left alone.
void refresh(QWidget& view);
// The player's view into full screen on its window's screen; false without a view or a window.
bool enterFullScreen(MediaPlayer& player);
// Back out of full screen, the view's window in front with the view focused; false when it was not.
bool leaveFullScreen(MediaPlayer& player);

} // namespace PlaybackSurface
} // namespace ostrel
