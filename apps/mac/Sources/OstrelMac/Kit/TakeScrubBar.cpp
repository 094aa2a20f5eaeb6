/*
 * Keeps a slider and two time labels in step with a media player. Data flows from the player to
 * the widgets in follow(), and from the slider back to the player in seek(). The timer that
 * repeats follow() runs only between the show and hide events, so a hidden bar keeps its last
 * reading unless follow() is called directly.
 */
#include "Kit/TakeScrubBar.hpp"

#include "Kit/KitLabel.hpp"
#include "Kit/ValueControls.hpp"
#include "Kit/ZephylTheme.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Playback/PlayheadText.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr int followMilliseconds = 100;

// A length or time that is NaN, infinite or negative counts as 0, so the later rounding and the
// cast to an unsigned number get a finite value that is not negative.
double finiteOrZero(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

QString clockText(double seconds)
{
    // Seconds are rounded to whole milliseconds first: 1.2346 s becomes 1235 ms.
    return QString::fromStdString(PlayheadText::tenths(static_cast<std::uint64_t>(std::llround(finiteOrZero(seconds) * 1000))));
}

QLabel* timeLabel(const char* name, QWidget* parent)
{
    QLabel* label = kitLabel(QString(), ZephylTheme::monoFont(12), ZephylTheme::text2(), parent);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

} // namespace

TakeScrubBar::TakeScrubBar(MediaPlayer& player, QWidget* parent)
    : QWidget(parent)
    , m_player(&player)
    , m_elapsed(timeLabel("takeScrubElapsed", this))
    , m_slider(new PaperSlider(0, 0, 0, 0, ZephylTheme::signal(), QStringLiteral("Playback position"), this))
    , m_total(timeLabel("takeScrubTotal", this))
    , m_clock(new QTimer(this))
{
    setObjectName(QStringLiteral("takeScrubBar"));
    m_slider->setObjectName(QStringLiteral("takeScrubSlider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::small, Space::tight, Space::small, Space::tight);
    row->setSpacing(Space::regular);
    row->addWidget(m_elapsed);
    row->addWidget(m_slider, 1);
    row->addWidget(m_total);
    m_clock->setInterval(followMilliseconds);
    connect(m_clock, &QTimer::timeout, this, &TakeScrubBar::follow);
    connect(m_slider, &PaperSlider::valueRequested, this, &TakeScrubBar::seek);
    follow();
}

void TakeScrubBar::setPlayer(MediaPlayer& player)
{
    m_player = &player;
    // Read at once, because the timer does not run while the bar is hidden.
    follow();
}

void TakeScrubBar::follow()
{
    const double length = finiteOrZero(m_player->duration());
    // A player slightly past its end, say 12.05 s of a 12 s take, shows 12 s.
    const double played = std::min(finiteOrZero(m_player->currentTime()), length);
    // The range goes before the value, so that the position is set against the current take's
    // length.
    m_slider->setRange(0, length);
    m_slider->setValue(played);
    m_slider->setEnabled(length > 0);
    m_elapsed->setText(clockText(played));
    m_total->setText(clockText(length));
    m_elapsed->setAccessibleName(QStringLiteral("Played ") + m_elapsed->text());
    m_total->setAccessibleName(QStringLiteral("Length ") + m_total->text());
}

QString TakeScrubBar::elapsedText() const
{
    return m_elapsed->text();
}

QString TakeScrubBar::totalText() const
{
    return m_total->text();
}

void TakeScrubBar::seek(double seconds)
{
    const double length = finiteOrZero(m_player->duration());
    if (length <= 0)
        return;
    const double target = std::clamp(seconds, 0.0, length);
    m_player->seek(target, {});
    // Shown right away rather than at the next tick, up to 100 ms later.
    m_slider->setValue(target);
    m_elapsed->setText(clockText(target));
}

void TakeScrubBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer's first tick comes only after a full interval, so the bar would show old times
    // until then.
    follow();
    m_clock->start();
}

void TakeScrubBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_clock->stop();
}

} // namespace ostrel
