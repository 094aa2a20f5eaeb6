/*
 * Links a speaker symbol and a PaperSlider to a level that the host owns. A move on the slider
 * goes out through picked, narrowed from double to float, and changes nothing here; the host
 * answers with setLevel, which updates symbol and slider together. The player hears the level only
 * in showEvent.
 */
#include "Kit/TakeVolumeControls.hpp"

#include "Kit/KitSymbols.hpp"
#include "Kit/ValueControls.hpp"
#include "Playback/TakeVolume.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>

#include <algorithm>

namespace ostrel {

namespace {

KitSymbol speakerFor(float level)
{
    return level <= 0 ? KitSymbol::speakerSlash : KitSymbol::speakerWave;
}

} // namespace

namespace {

constexpr int sliderWidth = 100;

} // namespace

TakeVolumeControls::TakeVolumeControls(float level, MediaPlayer& player, QWidget* parent)
    : QWidget(parent)
    , m_level(level)
    , m_player(&player)
    , m_speaker(new SymbolView(speakerFor(level), 12, ZephylTheme::muted(), ZephylTheme::Weight::regular, this))
    , m_slider(new PaperSlider(level, 0, 1, 0.05, ZephylTheme::text(),
          QString::fromUtf8(TakeVolume::label.data(), static_cast<qsizetype>(TakeVolume::label.size())), this))
{
    setObjectName(QStringLiteral("takeVolumeControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_speaker->setObjectName(QStringLiteral("takeVolumeSpeaker"));
    m_speaker->setFixedWidth(16);
    m_slider->setObjectName(QStringLiteral("takeVolumeSlider"));
    m_slider->setFixedWidth(sliderWidth);
    row->addWidget(m_speaker);
    row->addWidget(m_slider);
    connect(m_slider, &PaperSlider::valueRequested, this, [this](double value) { emit picked(static_cast<float>(value)); });
}

// Margins are 0, the speaker takes 16 and the spacing 8, so 24 lie beside the slider: a width of
// 100 gives it 76, 124 or more gives 100, and 50 stops at 33, a third in whole numbers.
void TakeVolumeControls::fitWidth(int width)
{
    const QMargins margins = layout()->contentsMargins();
    const int beside = margins.left() + margins.right() + m_speaker->width() + layout()->spacing();
    m_slider->setFixedWidth(std::clamp(width - beside, sliderWidth / 3, sliderWidth));
}

// PaperSlider::setValue emits nothing, so answering picked with this call cannot loop.
void TakeVolumeControls::setLevel(float level)
{
    m_level = level;
    m_speaker->setSymbol(speakerFor(level));
    m_slider->setValue(level);
}

void TakeVolumeControls::showEvent(QShowEvent* event)
{
    m_player->setVolume(m_level);
    QWidget::showEvent(event);
}

} // namespace ostrel
