/*
 * Shows a player's picture with its zoom, captions and fade, and takes it in and out of full
 * screen. PlaybackSurface registers a view under its player, and the full-screen calls and the
 * Escape filter find views through that registry. A visible view follows its player through a
 * periodic observer: tick fetches a changed picture, and paintFrame works out the punch, the look
 * and the rate for the current time from what setEffects stored. paintEvent then draws the zoomed
 * picture, and the MotionOverlay child draws captions and fade above it.
 */
#include "Kit/PlaybackSurface.hpp"

#include "Kit/CaptionPainter.hpp"
#include "Playback/PictureZoom.hpp"
#include "Playback/TakeVolume.hpp"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <map>

namespace ostrel {
namespace {

// Holds one view for each player. The pointer turns null when its view is destroyed, so every
// reader must test it; registered also drops such an entry when it meets one.
std::map<MediaPlayer*, QPointer<PunchPlayerView>>& registry()
{
    static std::map<MediaPlayer*, QPointer<PunchPlayerView>> views;
    return views;
}

PunchPlayerView* registered(MediaPlayer& player)
{
    auto& views = registry();
    const auto found = views.find(&player);
    if (found == views.end())
        return nullptr;
    if (!found->second) {
        views.erase(found);
        return nullptr;
    }
    return found->second.data();
}

bool leave(PunchPlayerView& view)
{
    if (!view.isFullScreen())
        return false;
    // Without the Window flag the view is a child of its parent again. Changing the flags hides a
    // widget, so showNormal has to follow.
    view.setWindowFlags(view.windowFlags() & ~Qt::Window);
    view.showNormal();
    if (view.isFullScreen() || !view.window())
        return !view.isFullScreen();
    view.window()->raise();
    view.window()->activateWindow();
    view.setFocus(Qt::OtherFocusReason);
    return true;
}

// Escape with no modifier takes every live full-screen view out of full screen.
class EscapeMonitor final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers();
        const int code = key->key() == Qt::Key_Escape ? TakeFullscreen::escapeKeyCode : 0;
        bool left = false;
        for (auto& [player, view] : registry()) {
            // leave stands before left in the assignment below, so it runs for every view. The
            // other way round, the first success would short-circuit the rest and keep them in
            // full screen.
            if (view
                && TakeFullscreen::leaves(view->isFullScreen(), code, held.testFlag(Qt::ControlModifier),
                    held.testFlag(Qt::MetaModifier), held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::AltModifier)))
                left = leave(*view) || left;
        }
        // True consumes the key press, so the focused widget does not see an Escape that closed a
        // full-screen view.
        return left || QObject::eventFilter(watched, event);
    }
};

void armEscape()
{
    static EscapeMonitor* monitor = nullptr;
    // One monitor serves the whole process, and the application owns it. Without an application
    // nothing is created, and a later call tries again.
    if (monitor || !qApp)
        return;
    monitor = new EscapeMonitor(qApp);
    qApp->installEventFilter(monitor);
}

QColor withAlpha(QColor colour, double alpha)
{
    // QColor takes an alpha from 0 to 1 only, so values outside are pulled to the nearer end.
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

} // namespace

MotionOverlay::MotionOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("motionOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void MotionOverlay::setLook(const PictureMotionLook& look)
{
    m_look = look;
    update();
}

QRectF MotionOverlay::captionBox(const PictureCaption& caption, const PictureMotionLook& look, QSizeF view)
{
    return CaptionPainter::box(caption, look.width, look.height, view);
}

void MotionOverlay::paintEvent(QPaintEvent*)
{
    // A fade of up to 0.001 counts as none, here and below.
    if ((m_look.fade <= 0.001 && m_look.captions.empty()) || width() <= 1 || height() <= 1)
        return;
    QPainter painter(this);
    CaptionPainter::paint(painter, m_look.captions, m_look.width, m_look.height, size(), Qt::AlignRight);
    if (m_look.fade > 0.001)
        painter.fillRect(rect(), withAlpha(Qt::black, m_look.fade));
}

PunchPlayerView::PunchPlayerView(QWidget* parent) : QWidget(parent), m_overlay(new MotionOverlay(this))
{
    setObjectName(QStringLiteral("punchPlayerView"));
    // Promises Qt that the view paints all its pixels itself, which paintEvent keeps by filling
    // the whole rectangle first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

PunchPlayerView::~PunchPlayerView()
{
    stopFollowing();
}

void PunchPlayerView::setPlayer(MediaPlayer* player)
{
    // The observer is removed first, while m_player still names the player it was added to.
    stopFollowing();
    m_player = player;
    m_playerLifetime = player ? player->lifetime() : std::weak_ptr<const void>();
    m_frame.reset();
    m_image = QImage();
    followClock();
    update();
}

void PunchPlayerView::followClock()
{
    // Frames are fetched only for a view someone can see: a hidden one catches up when shown.
    MediaPlayer* const followed = player();
    if (!followed || !isVisible()) {
        stopFollowing();
        return;
    }
    // Already following this player, so a second observer would only make tick run twice.
    if (m_followed == followed)
        return;
    stopFollowing();
    m_followed = followed;
    // The player walks a copy of its observers, so a view gone or moved on within a walk is skipped.
    const QPointer<PunchPlayerView> self(this);
    m_follow = followed->addPeriodicObserver([self, followed](MediaPlayer::ItemId, double) {
        if (self && self->m_followed == followed)
            self->tick();
    });
}

void PunchPlayerView::stopFollowing()
{
    // A player that went first took its observers with it.
    if (m_followed && m_followed == player())
        m_followed->removeObserver(m_follow);
    // Cleared even when the player is gone, so neither the old pointer nor the old observer number
    // is used again.
    m_followed = nullptr;
    m_follow = 0;
}

void PunchPlayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followClock();
    // Fetches the current picture at once instead of waiting for the observer's next call.
    tick();
}

void PunchPlayerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The view no longer counts as visible here, so this call removes the observer.
    followClock();
}

void PunchPlayerView::setEffects(std::vector<ClickEvent> events, std::vector<MotionInstance> motion, float manualRate,
    bool reversing, std::vector<TakeSpans::Span> spans)
{
    m_events = std::move(events);
    m_motion = std::move(motion);
    m_manualRate = manualRate;
    m_reversing = reversing;
    m_spans = std::move(spans);
    paintFrame(true);
}

bool PunchPlayerView::isRefreshing() const
{
    // Only motion or a click with a zoom changes the look as time passes. Without either, tick
    // updates the picture and leaves paintFrame alone.
    return !m_motion.empty() || std::any_of(m_events.begin(), m_events.end(), [](const auto& event) { return event.zoom.has_value(); });
}

void PunchPlayerView::tick()
{
    MediaPlayer* const player = this->player();
    if (!player)
        return;
    if (auto frame = player->latestFrame(); frame != m_frame) {
        m_frame = std::move(frame);
        // The image borrows the frame's bytes, so m_frame must be held for as long as m_image is
        // drawn, and the two are replaced together.
        m_image = m_frame ? QImage(m_frame->bgra.data(), m_frame->width, m_frame->height, static_cast<qsizetype>(m_frame->bytesPerRow),
                                QImage::Format_RGB32)
                          : QImage();
        update();
    }
    if (isRefreshing())
        paintFrame(false);
}

QRectF PunchPlayerView::videoRect() const
{
    const QRectF bounds = rect();
    MediaPlayer* const player = this->player();
    const auto size = player ? player->presentationSize() : MediaSize{};
    // Written as negations so that a size that is not a number is caught as well. The empty result
    // makes paintEvent use the whole view.
    if (!(size.width > 0) || !(size.height > 0))
        return {};
    // A 1920 by 1080 picture in an 800 by 600 view has ratios of about 0.417 and 0.556. The
    // smaller gives 800 by 450, with bars of 75 above and below.
    const double scale = std::min(bounds.width() / size.width, bounds.height() / size.height);
    const double width = size.width * scale;
    const double height = size.height * scale;
    return {(bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height};
}

void PunchPlayerView::paintFrame(bool force)
{
    MediaPlayer* const player = this->player();
    const double seconds = player ? player->currentTime() : 0;
    const auto ms = std::isfinite(seconds) && seconds > 0 ? static_cast<std::uint64_t>(std::llround(seconds * 1000)) : 0;
    const auto size = player ? player->presentationSize() : MediaSize{};
    const auto width = static_cast<int>(std::lround(size.width));
    const auto height = static_cast<int>(std::lround(size.height));
    const auto effects = TakeSpans::effects(m_events, m_motion, m_spans, ms);
    const auto frame = PictureMotion::frame(effects.events, effects.motion, ms, width, height);
    // Comes before the early return, because the player's rate may need correcting even when the
    // look has not changed.
    applyRate(frame.look);
    // Skips the repaint when nothing differs from what was last painted. New effects and a resize
    // pass force, so they get past this.
    if (!force && frame.punch == m_painted && frame.look == m_paintedLook)
        return;
    m_painted = frame.punch;
    update();
    m_overlay->setLook(frame.look);
    m_overlay->setVisible(frame.look.showsOverlay());
    m_paintedLook = frame.look;
}

void PunchPlayerView::applyRate(const PictureMotionLook& look)
{
    MediaPlayer* const player = this->player();
    if (!player || m_reversing)
        return;
    const float current = player->rate();
    // A player that is not running forward is left alone.
    if (!(current > 0))
        return;
    // A manual rate of 0 stands for normal speed.
    const double base = m_manualRate == 0 ? 1.0 : m_manualRate;
    const bool ramped = std::any_of(m_motion.begin(), m_motion.end(),
        [](const auto& instance) { return instance.params.enabled && instance.preset == "speed-ramp"; });
    if (ramped) {
        const double target = PictureMotion::playingRate(m_manualRate, look.rate);
        // Differences of up to 0.03 count as no ramp. With a base of 1, a target of 1.5 is taken
        // over and set, while 1.02 goes on to the hand-back below.
        if (std::fabs(target - base) > 0.03) {
            m_ownsRamp = true;
            if (std::fabs(current - target) > 0.03)
                player->setRate(static_cast<float>(target));
            return;
        }
    }
    // A rate that the ramp did not set is not touched.
    if (!m_ownsRamp)
        return;
    // Handing back takes two passes: one sets the base rate, and ownership ends only when a later
    // pass finds the player running at it.
    if (std::fabs(current - base) > 0.0001)
        player->setRate(static_cast<float>(base));
    else
        m_ownsRamp = false;
}

void PunchPlayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    auto plane = videoRect();
    if (plane.width() <= 1 || plane.height() <= 1)
        plane = rect();
    const auto affine = PictureZoom::affine(m_painted, {plane.x(), plane.y(), plane.width(), plane.height()}, /*yDown=*/true);
    // The clip is the whole view and not the picture's rectangle, so an enlarged picture may
    // spread over the black bars.
    if (!m_painted.showsFullFrame())
        painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(QTransform(affine.scaleX, 0, 0, affine.scaleY, affine.tx, affine.ty));
    painter.drawImage(plane, m_image);
}

void PunchPlayerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so it gets its size here, before the forced paint hands it the
    // look again.
    m_overlay->setGeometry(rect());
    paintFrame(true);
}

PunchPlayerView* PlaybackSurface::view(MediaPlayer& player, QWidget* parent)
{
    auto* view = new PunchPlayerView(parent);
    attach(player, *view);
    show({}, {}, 1, false, {}, *view);
    return view;
}

void PlaybackSurface::attach(MediaPlayer& player, PunchPlayerView& view)
{
    // Attaching the same player again keeps the picture already fetched, which setPlayer would
    // throw away.
    if (view.player() != &player)
        view.setPlayer(&player);
    // Replaces an earlier view of this player, so the full-screen calls act on the one attached
    // last.
    registry()[&player] = &view;
}

void PlaybackSurface::show(std::vector<ClickEvent> events, std::vector<MotionInstance> motion, float manualRate, bool reversing,
    std::vector<TakeSpans::Span> spans, QWidget& view)
{
    // A widget of another type is passed over without any effect.
    if (auto* punch = qobject_cast<PunchPlayerView*>(&view))
        punch->setEffects(std::move(events), std::move(motion), manualRate, reversing, std::move(spans));
}

void PlaybackSurface::refresh(QWidget& view)
{
    if (auto* punch = qobject_cast<PunchPlayerView*>(&view))
        punch->paintFrame(false);
}

bool PlaybackSurface::enterFullScreen(MediaPlayer& player)
{
    auto* view = registered(player);
    if (!view || !view->window())
        return false;
    // Already in full screen, so only the Escape filter is made sure of.
    if (view->isFullScreen()) {
        armEscape();
        return true;
    }
    // Only a top-level window can fill the screen, so the view becomes one first. The flag change
    // hides it, and showFullScreen brings it back.
    view->setWindowFlags(view->windowFlags() | Qt::Window);
    view->showFullScreen();
    if (!view->isFullScreen() && !(view->windowState() & Qt::WindowFullScreen))
        return false;
    armEscape();
    return true;
}

bool PlaybackSurface::leaveFullScreen(MediaPlayer& player)
{
    auto* view = registered(player);
    if (!view)
        return false;
    return leave(*view);
}

} // namespace ostrel
