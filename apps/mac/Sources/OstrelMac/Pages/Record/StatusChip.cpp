/*
 * Turns the capture state into one reading (text, state and accessible name) and restyles the chip
 * only when that reading changes. The timer and the studio's change signal both end in redraw,
 * which sets the text, colours and visible dot. The choice between the two faces is made in
 * fitText, after a new text and after each resize, by comparing the width given with the width
 * sizeHint asks for.
 */
#include "Pages/Record/StatusChip.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Kit/ElidedLine.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/NavRail.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Pages/ActiveWindowTimer.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/StudioChanges.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace ostrel {

namespace {

// Digits and letters of equal width, so the running clock does not jitter; closer and a size
// smaller, with narrower insets, where the bar is short of room for the usual face.
QFont chipFace(bool close)
{
    QFont font = ZephylTheme::monoFont(close ? 10 : 11, ZephylTheme::Weight::medium);
    // The letter spacing is part of the measured width, so sizeHint has to use this same font.
    font.setLetterSpacing(QFont::AbsoluteSpacing, close ? 0 : 0.6);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

} // namespace

StatusChip::StatusChip(std::shared_ptr<DisplayPreview> preview, const CaptureController& captures,
    const StudioChanges& studio, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_captures(&captures)
    , m_dot(new StatusDot(ZephylTheme::faint(), 6, this))
    , m_pulse(new PulsingDot(Qt::white, 6, this))
    , m_text(new ElidedLine(Qt::ElideRight, this))
    // At the big clock's pace: read half a second apart, the two clocks showed different seconds.
    , m_timeline(new ActiveWindowTimer(*this, 1000 / 30, [this] { redraw(std::chrono::steady_clock::now()); }))
{
    setObjectName("statusChip");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::regular, Space::tight, Space::regular, Space::tight);
    row->setSpacing(Space::compact);
    row->addWidget(m_dot);
    row->addWidget(m_pulse);
    // Starts with the usual face and the regular insets together; fitText later takes the face as
    // the sign of which insets are set.
    m_text->setFont(chipFace(false));
    row->addWidget(m_text);
    // As wide as its text, and narrower where the bar is short of room.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(&studio, &StudioChanges::changed, this, [this] { redraw(std::chrono::steady_clock::now()); });
    redraw(std::chrono::steady_clock::now());
}

// Brings the chip up to date for the given moment. Once the capture controller is gone it returns
// at once and the last reading stays shown.
void StatusChip::redraw(std::chrono::steady_clock::time_point now)
{
    if (!m_captures)
        return;
    Compositor& compositor = m_preview->compositor();
    const std::string_view note = StageReadings::shownNote(m_captures->recordNote(), m_preview->missingPicture());
    // The note is chosen first because both the saving state and the final reading depend on it.
    const bool saving = StageReadings::saving(note, compositor.isFinishingRecording());
    StageReadings::ChipReading reading = StageReadings::chip(compositor.isRecording(), saving,
        compositor.recordingFailure(), note, compositor.pictureMilliseconds(now));
    // Most timer steps find the same reading and stop here. The test for an empty text lets the
    // first call through even if the reading equals the default one.
    if (reading == m_reading && !m_text->text().isEmpty())
        return;
    m_reading = std::move(reading);
    const bool recording = m_reading.state == StageReadings::ChipState::recording;
    m_text->setFullText(QString::fromStdString(m_reading.text));
    // A new text changes sizeHint, so the layout around the chip is told. fitText still runs
    // directly, since no resize event follows when the width stays the same.
    updateGeometry();
    fitText();
    QPalette ink = m_text->palette();
    ink.setColor(QPalette::WindowText, recording ? QColor(Qt::white) : ZephylTheme::muted());
    m_text->setPalette(ink);
    // Just one of the two dots shows at a time. Both are made with size 6, and the row gives no
    // room to the hidden one.
    m_pulse->setVisible(recording);
    m_dot->setVisible(!recording);
    m_dot->setColor(m_reading.state == StageReadings::ChipState::saving ? ZephylTheme::amber() : ZephylTheme::faint());
    setAccessibleName(QString::fromStdString(m_reading.accessibleName));
    update();
}

QSize StatusChip::sizeHint() const
{
    // As wide as the dot and the text in the usual face and insets, whichever are drawn now.
    const QMargins margins = m_text->contentsMargins();
    const int text = static_cast<int>(std::ceil(QFontMetricsF(chipFace(false)).horizontalAdvance(m_text->fullText())))
        + margins.left() + margins.right();
    // Measured with the usual face even while the closer one is set. If it followed the current
    // face, the hint would shrink after the switch, the chip would seem wide enough again, and
    // fitText would flip back and forth.
    return {2 * Space::regular + m_dot->minimumWidth() + Space::compact + text, QWidget::sizeHint().height()};
}

void StatusChip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitText();
}

void StatusChip::fitText()
{
    const bool close = width() < sizeHint().width();
    const QFont face = chipFace(close);
    // Face and insets change together, so an unchanged face means the insets are right as well.
    if (m_text->font() == face)
        return;
    m_text->setFont(face);
    auto* row = static_cast<QHBoxLayout*>(layout());
    const int inset = close ? Space::tight : Space::regular;
    row->setContentsMargins(inset, Space::tight, inset, Space::tight);
    row->setSpacing(close ? Space::tight : Space::compact);
}

QString StatusChip::shownText() const
{
    // The font's capitalization affects drawing only and leaves the string's own case, so the
    // capitals are made here.
    return m_text->text().toUpper();
}

bool StatusChip::ticking() const
{
    return m_timeline->isRunning();
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool recording = m_reading.state == StageReadings::ChipState::recording;
    KitPainting::roundedCard(painter, QRectF(rect()), 6, recording ? ZephylTheme::tally() : ZephylTheme::raised(),
        recording ? QColor(Qt::transparent) : ZephylTheme::line());
}

} // namespace ostrel
