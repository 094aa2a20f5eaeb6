#include "Kit/PlaybackView.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PlaybackSurface.hpp"
#include "Kit/TakeScrubBar.hpp"
#include "Playback/TakeVolume.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

constexpr int punchMilliseconds = 33;

bool paintsOverlay(const std::vector<ClickEvent>& events, const std::vector<MotionInstance>& motion)
{
    return !motion.empty() || std::any_of(events.begin(), events.end(), [](const ClickEvent& event) { return event.zoom.has_value(); });
}

} // namespace

PlaybackView::PlaybackView(MediaPlayer& player, QWidget* parent)
    : QWidget(parent)
    , m_surface(PlaybackSurface::view(player, this))
    , m_scrub(new TakeScrubBar(player, this))
    , m_punchClock(new QTimer(this))
{
    setObjectName(QStringLiteral("playbackView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_surface, 1);
    layout->addWidget(m_scrub);
    m_scrub->hide();
    m_punchClock->setInterval(punchMilliseconds);
    m_punchClock->setTimerType(Qt::PreciseTimer);
    connect(m_punchClock, &QTimer::timeout, this, [this] { PlaybackSurface::refresh(*m_surface); });
    PlaybackSurface::show({}, {}, 1, false, {}, *m_surface);
}

PlaybackView::~PlaybackView()
{
    m_punchClock->stop();
    PlaybackSurface::show({}, {}, 1, false, {}, *m_surface);
}

void PlaybackView::present(MediaPlayer& player, Effects effects)
{
    PlaybackSurface::attach(player, *m_surface);
    m_controls = effects.controls;
    m_scrub->setPlayer(player);
    m_scrub->setVisible(m_controls);
    m_paints = paintsOverlay(effects.events, effects.motion);
    PlaybackSurface::show(std::move(effects.events), std::move(effects.motion), effects.manualRate, effects.reversing,
        std::move(effects.spans), *m_surface);
    follow();
}

bool PlaybackView::isPunchClockRunning() const
{
    return m_punchClock->isActive();
}

void PlaybackView::follow()
{
    if (m_paints && isVisible()) {
        if (!m_punchClock->isActive())
            m_punchClock->start();
        return;
    }
    m_punchClock->stop();
}

void PlaybackView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void PlaybackView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_punchClock->stop();
}

TakeFullscreenButton::TakeFullscreenButton(MediaPlayer& player, QWidget* parent)
    : QWidget(parent), m_player(&player), m_button(new KitButton(QString(), IconButtonStyle{28, 6, Qt::transparent}, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    const QString label = QString::fromUtf8(TakeFullscreen::label.data(), static_cast<qsizetype>(TakeFullscreen::label.size()));
    m_button->setObjectName(QStringLiteral("takeFullscreenButton"));
    m_button->setIcon(KitSymbols::icon(KitSymbol::fullscreen, 12, ZephylTheme::Weight::semibold));
    m_button->setIconSize(QSize(12, 12));
    m_button->setToolTip(label);
    m_button->setAccessibleName(label);
    connect(m_button, &QAbstractButton::clicked, this, [this] { (void)PlaybackSurface::enterFullScreen(*m_player); });
}

} // namespace ostrel
