/*
 * Shows a player's state on a round button and offers its speeds in a menu, without ever driving
 * the player itself. A press or a pick goes out as a signal carrying the state shown at that
 * moment. The button changes only when note() reads the player or the reversing flag again, and
 * the menu title only when the host calls setMenuRate(). One observer is registered on the current
 * player at a time, and it must be removed from that same player.
 */
#include "Kit/TakeSpeedControls.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Playback/TakeShuttle.hpp"
#include "Playback/TakeSpeed.hpp"
#include "Kit/PopoverPlace.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QAbstractButton>
#include <QMenu>
#include <QPainter>
#include <QPointer>

namespace ostrel {

namespace {

constexpr double playSide = 40;
constexpr double speedHeight = 24;

QString qText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The round play button: the theme's text colour as the disc, the symbol in the background colour,
// the triangle nudged right by 1.5 pt so that it looks centred.
class PlayDisc final : public QAbstractButton {
public:
    explicit PlayDisc(QWidget* parent) : QAbstractButton(parent) { setFixedSize(int(playSide), int(playSide)); }

    void setPlaying(bool playing)
    {
        m_playing = playing;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isDown() ? 0.8 : 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::text());
        painter.drawEllipse(QRectF(rect()));
        const QRectF glyph = QRectF(rect()).translated(m_playing ? 0 : 1.5, 0);
        KitSymbols::draw(painter, m_playing ? KitSymbol::pauseFill : KitSymbol::playFill, glyph, 15, ZephylTheme::bg(),
            ZephylTheme::Weight::bold);
    }

    [[nodiscard]] bool hitButton(const QPoint& pos) const override
    {
        // Only the disc takes clicks, not the corners of its square. With the centre at (20, 20)
        // and a squared radius of 400, a press at (2, 2) gives 18² + 18² = 648 and misses, while
        // (20, 1) gives 361 and hits.
        const QPointF offset = QPointF(pos) - QRectF(rect()).center();
        return offset.x() * offset.x() + offset.y() * offset.y() <= playSide * playSide / 4;
    }

private:
    bool m_playing = false;
};

} // namespace

TakeSpeedControls::TakeSpeedControls(float menuRate, bool reversing, MediaPlayer& player, QWidget* parent)
    : QWidget(parent)
    , m_menuRate(menuRate)
    , m_reversing(reversing)
    , m_player(&player)
    , m_play(new PlayDisc(this))
    , m_speed(new KitButton(QString(), OutlineButtonStyle{speedHeight, 6, 11, ZephylTheme::Weight::regular, 8}, this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("takeSpeedControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignVCenter);
    m_play->setObjectName(QStringLiteral("takePlayButton"));
    m_speed->setObjectName(QStringLiteral("takeSpeedMenu"));
    m_speed->setToolTip(qText(TakeSpeed::label));
    m_speed->setAccessibleName(qText(TakeSpeed::label));
    m_menu->setObjectName(QStringLiteral("takeSpeedList"));
    row->addWidget(m_play);
    row->addWidget(m_speed);
    // The state sent is the one before the press; nothing is toggled here, so a press the host
    // ignores leaves the button as it was.
    connect(m_play, &QAbstractButton::clicked, this, [this] { emit playPressed(m_playing); });
    connect(m_speed, &QAbstractButton::clicked, this, [this] {
        m_menu->popup(PopoverPlace::under(*m_speed, *m_menu));
    });
    rebuildMenu();
    note();
    watch();
}

TakeSpeedControls::~TakeSpeedControls()
{
    unwatch();
}

std::vector<float> TakeSpeedControls::menuList(float menuRate)
{
    std::vector<float> rates(TakeSpeed::choices.begin(), TakeSpeed::choices.end());
    // A rate outside the choices is added at the end, so the menu can still offer the rate named
    // on the speed button.
    if (!TakeSpeed::lists(menuRate))
        rates.push_back(menuRate);
    return rates;
}

void TakeSpeedControls::setMenuRate(float rate)
{
    if (rate == m_menuRate)
        return;
    m_menuRate = rate;
    rebuildMenu();
}

void TakeSpeedControls::setReversing(bool reversing)
{
    if (reversing == m_reversing)
        return;
    m_reversing = reversing;
    note();
}

void TakeSpeedControls::setPlayer(MediaPlayer& player)
{
    if (&player == m_player)
        return;
    // The observer id belongs to the old player, so it is removed before the pointer changes.
    unwatch();
    m_player = &player;
    watch();
    note();
}

void TakeSpeedControls::showEvent(QShowEvent* event)
{
    note();
    QWidget::showEvent(event);
}

// Our player reads "waiting" while a paused seek lands; a take that really waits to play has a
// forward rate, so that is what "playing" follows.
void TakeSpeedControls::note()
{
    const bool now = m_player->rate() > 0 || m_reversing;
    // The flag starts out false, so a paused player looks unchanged on the first call. The
    // accessible name, still empty then, tells that call apart and lets it set the label.
    const bool first = m_play->accessibleName().isEmpty();
    if (now == m_playing && !first)
        return;
    m_playing = now;
    // The cast holds because the constructor always makes this button a PlayDisc, a type the
    // header does not know.
    static_cast<PlayDisc*>(m_play)->setPlaying(now);
    m_play->setAccessibleName(qText(now ? TakeSpeed::pauseLabel : TakeSpeed::playLabel));
}

void TakeSpeedControls::watch()
{
    // The observer holds a guarded pointer, which turns null when the controls are destroyed. It
    // is tested before the call is queued and again when it runs, since the controls may go in
    // between. The queued call runs note() on the controls' own thread, and one left over from a
    // previous player does no harm because note() reads the current player.
    const QPointer<TakeSpeedControls> self(this);
    m_watch = m_player->addPeriodicObserver([self](MediaPlayer::ItemId, double) {
        if (self)
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->note();
            }, Qt::QueuedConnection);
    });
}

void TakeSpeedControls::unwatch()
{
    // Needs the player still alive, also when called from the destructor.
    if (m_watch)
        m_player->removeObserver(*m_watch);
    m_watch.reset();
}

void TakeSpeedControls::rebuildMenu()
{
    m_speed->setText(QString::fromStdString(TakeShuttle::title(m_menuRate)));
    m_speed->updateGeometry();
    // Clearing deletes the actions the menu owns, and their connections with them, so repeated
    // rebuilds do not pile up handlers.
    m_menu->clear();
    for (const float rate : menuList(m_menuRate)) {
        QAction* item = m_menu->addAction(QString::fromStdString(TakeShuttle::title(rate)));
        // The rate is copied for each action, while the playing state is read when the action is
        // picked.
        connect(item, &QAction::triggered, this, [this, rate] { emit ratePicked(rate, m_playing); });
    }
}

} // namespace ostrel
