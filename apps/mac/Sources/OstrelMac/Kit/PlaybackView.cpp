/*
 * Stacks a playback surface above a scrub bar and hands a page's effects on to the surface, which
 * does the painting. A page calls present() for each update; that one call switches the player for
 * both children, sets the bar's visibility and replaces the effects. The full-screen button is
 * separate: it holds just a player and finds the view through the surface's registration.
 */
#include "Kit/PlaybackView.hpp"

#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PlaybackSurface.hpp"
#include "Kit/TakeScrubBar.hpp"
#include "Playback/TakeVolume.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

PlaybackView::PlaybackView(MediaPlayer& player, QWidget* parent)
    : QWidget(parent), m_surface(PlaybackSurface::view(player, this)), m_scrub(new TakeScrubBar(player, this))
{
    setObjectName(QStringLiteral("playbackView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_surface, 1);
    layout->addWidget(m_scrub);
    m_scrub->hide();
    PlaybackSurface::show({}, {}, 1, false, {}, *m_surface);
}

PlaybackView::~PlaybackView()
{
    // The surface is a child widget, deleted by the QWidget base destructor after this body, so it
    // can still be reached here.
    PlaybackSurface::show({}, {}, 1, false, {}, *m_surface);
}

void PlaybackView::present(MediaPlayer& player, Effects effects)
{
    // Attach comes first because show() repaints with force: run earlier, it would paint the new
    // effects over the previous player's picture.
    PlaybackSurface::attach(player, *m_surface);
    m_controls = effects.controls;
    m_scrub->setPlayer(player);
    m_scrub->setVisible(m_controls);
    PlaybackSurface::show(std::move(effects.events), std::move(effects.motion), effects.manualRate, effects.reversing,
        std::move(effects.spans), *m_surface);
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
    // The player is read at the click, so setPlayer() needs no new connection.
    connect(m_button, &QAbstractButton::clicked, this, [this] { (void)PlaybackSurface::enterFullScreen(*m_player); });
}

} // namespace ostrel
