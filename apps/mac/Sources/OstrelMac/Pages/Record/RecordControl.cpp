/*
 * Draws the round record button and lays it out beside a right-aligned clock and status sentence.
 * A redraw for one moment takes the note and the compositor's state, has StageReadings turn them
 * and the page's action into clock text, sentence and tone, then passes the recording flag and
 * ring angle to the button. The button keeps its own short animation between dot and square, while
 * the ring moves only as redraws arrive. Widths run the other way: the container reads the narrow
 * width and hands back spare room, which sets how wide the sentence may grow.
 */
#include "Pages/Record/RecordControl.hpp"

#include "Pages/Record/RecordStatusLine.hpp"

#include "App/StageReadings.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Kit/Paper.hpp"
#include "Controllers/CaptureController.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace ostrel {

namespace {

constexpr double buttonSide = 72;
// Past this the status sentence takes a second line even where its row has more room.
constexpr int statusWidest = 260;

// QLabel draws its text in the palette's WindowText colour, so that role alone is changed in a
// copy of the label's palette and the rest stays.
void setInk(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

QColor toneColor(StageReadings::Tone tone)
{
    switch (tone) {
    case StageReadings::Tone::amber: return ZephylTheme::amber();
    case StageReadings::Tone::tally: return ZephylTheme::tally();
    case StageReadings::Tone::muted: break;
    }
    return ZephylTheme::muted();
}

} // namespace

RecordButtonShape::RecordButtonShape(double side, QWidget* parent)
    : QAbstractButton(parent)
    , m_side(side)
    , m_swap(new QVariantAnimation(this))
{
    setObjectName("recordButton");
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName("Record");
    setToolTip("Record");
    // The value runs from dot (0) to square (1). OutBack passes 1 before settling, which gives the
    // mark its small bounce, and the painting has to allow for values above 1.
    m_swap->setStartValue(0.0);
    m_swap->setEndValue(1.0);
    m_swap->setDuration(280);
    m_swap->setEasingCurve(QEasingCurve::OutBack);
    connect(m_swap, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize RecordButtonShape::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_side));
    return {side, side};
}

// Hides QWidget::show for callers holding this type. The angle is stored even when nothing is
// repainted, so angle() gives the last one passed in.
void RecordButtonShape::show(bool recording, double angle)
{
    // The angle turns the ring only while recording; a still button is not drawn again.
    const bool turned = recording && angle != m_angle;
    m_angle = angle;
    if (recording != m_recording) {
        m_recording = recording;
        const QString title = recording ? "Stop recording" : "Record";
        setAccessibleName(title);
        setToolTip(title);
        // Stopping first makes setDirection rewind to the proper end: 0 for forward, the full 280
        // ms for backward. A flip in the middle of a swap therefore starts from a whole mark.
        m_swap->stop();
        m_swap->setDirection(recording ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        // A hidden button skips the animation; paintEvent then takes the resting mark from
        // m_recording, so it is right when first shown.
        if (isVisible())
            m_swap->start();
    } else if (!turned) {
        return;
    }
    update();
}

// Paints from back to front: the full brand disc, a smaller disc in the background colour that
// leaves only a ring of it, then the marks.
void RecordButtonShape::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face(0, 0, m_side, m_side);
    const QPointF centre = face.center();
    painter.setPen(Qt::NoPen);
    if (m_recording) {
        painter.save();
        // QPainter rotates about its origin, so the centre is moved there and back. The restore
        // keeps the marks drawn later from turning with the ring.
        painter.translate(centre);
        painter.rotate(m_angle);
        painter.translate(-centre);
        painter.setBrush(ZephylTheme::brandRing(centre));
        painter.drawEllipse(face);
        painter.restore();
    } else {
        painter.setBrush(Paper::brandDiagonal(face));
        painter.drawEllipse(face);
    }
    // For a side of 72 this is about 3, the ring's thickness. The dot below is inset by the same
    // fraction without the 4, about 7, which leaves a gap of 4 between ring and dot.
    const double ring = m_side * 0.0972 - 4;
    painter.setBrush(ZephylTheme::bg());
    painter.drawEllipse(face.adjusted(ring, ring, -ring, -ring));

    // The two marks cross-fade and scale as the spring moves between them.
    const double progress = m_swap->state() == QAbstractAnimation::Running ? m_swap->currentValue().toDouble()
                                                                           : (m_recording ? 1.0 : 0.0);
    // At a progress of 1.1 the square is drawn a tenth larger than at rest, about 28.5 instead of
    // 25.9 for a side of 72, while the dot's share clamps to 0 and is skipped. Opacity is held at
    // 1 during the overshoot.
    const double stop = std::clamp(progress, 0.0, 1.2);
    const double dot = std::clamp(1.0 - progress, 0.0, 1.2);
    if (dot > 0.00001) {
        const double inset = m_side * 0.0972;
        const double radius = (m_side / 2 - inset) * dot;
        QColor fill = ZephylTheme::tally();
        if (m_hovering)
            fill = fill.lighter(106);
        painter.setOpacity(std::min(dot, 1.0));
        painter.setBrush(fill);
        painter.drawEllipse(centre, radius, radius);
    }
    if (stop > 0.00001) {
        const double side = m_side * 0.36 * stop;
        painter.setOpacity(std::min(stop, 1.0));
        painter.setBrush(ZephylTheme::tally());
        painter.drawRoundedRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), 7 * stop, 7 * stop);
    }
}

void RecordButtonShape::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    update();
}

void RecordButtonShape::leaveEvent(QEvent*)
{
    m_hovering = false;
    update();
}

// Clicks count only inside the circle, not in the corners of the square widget: for a side of 72,
// the point (5, 5) lies about 44 from the centre, past the radius of 36.
bool RecordButtonShape::hitButton(const QPoint& pos) const
{
    const QPointF offset = QPointF(pos) - QPointF(m_side / 2, m_side / 2);
    return std::hypot(offset.x(), offset.y()) <= m_side / 2;
}

RecordControl::RecordControl(std::shared_ptr<DisplayPreview> preview, const CaptureController& captures, QWidget* parent)
    : QWidget(parent)
    , m_preview(std::move(preview))
    , m_captures(&captures)
    , m_clock(new QLabel(this))
    , m_status(new RecordStatusLine(this))
    , m_button(new RecordButtonShape(buttonSide, this))
{
    setObjectName("recordControl");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::roomy);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(Space::tight);
    QFont clockFont = ZephylTheme::monoFont(24, ZephylTheme::Weight::medium);
    clockFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.24);
    m_clock->setObjectName("recordClock");
    m_clock->setFont(clockFont);
    m_clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInk(*m_clock, ZephylTheme::text());
    m_status->setObjectName("recordStatus");
    m_status->setFont(ZephylTheme::font(12));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As wide as the clock until the container gives it the free width of its row.
    texts->addWidget(m_clock);
    texts->addWidget(m_status);
    row->addLayout(texts);
    row->addWidget(m_button);
    // The action is looked up at the click, so setAction needs no new connection. Running a local
    // copy keeps the callable alive if the press destroys this control and m_action with it.
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The action may rebuild the page that holds this control.
        if (const std::function<void()> press = m_action.press)
            press();
    });
    // Fills the clock and status from the default action, so the labels have text and a size
    // before the page sets its own.
    redraw(std::chrono::steady_clock::now());
}

// A new press counts from the next click, but caption, count-down and recording state show only at
// the next redraw.
void RecordControl::setAction(RecordAction action)
{
    m_action = std::move(action);
}

void RecordControl::redraw(std::chrono::steady_clock::time_point now)
{
    // Once the controller is gone the last reading stays on screen. The preview has no such check
    // and must not be null.
    if (!m_captures)
        return;
    Compositor& compositor = m_preview->compositor();
    const std::string_view note = StageReadings::shownNote(m_captures->recordNote(), m_preview->missingPicture());
    const bool saving = StageReadings::saving(note, compositor.isFinishingRecording());
    const StageReadings::ControlReading reading = StageReadings::control(m_action.recording, m_action.counting,
        m_action.caption, note, saving, compositor.recordingFailure(), compositor.pictureMilliseconds(now));
    m_clock->setText(QString::fromStdString(reading.clock));
    // Comes after the clock's new text, because the sentence's limits are measured from the
    // clock's size hint.
    holdStatus();
    m_status->setFullText(QString::fromStdString(reading.status));
    setInk(*m_status, toneColor(reading.tone));
    // The angle depends on the time given, not on how many redraws came before, so an uneven frame
    // rate does not change the ring's speed.
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    m_button->show(m_action.recording, StageReadings::ringAngle(seconds));
}

QString RecordControl::clockText() const
{
    return m_clock->text();
}

QString RecordControl::statusText() const
{
    return m_status->fullText();
}

int RecordControl::narrowWidth() const
{
    return m_clock->sizeHint().width() + layout()->spacing() + m_button->width();
}

void RecordControl::setStatusRoom(int spare)
{
    // A container short of room may pass a negative number; it counts as no spare width.
    m_statusSpare = std::max(spare, 0);
    holdStatus();
}

// The clock's width is the floor, and the cap is 260 or the clock, whichever is wider. With a
// clock of 90, a spare of 100 allows 190, a spare of 400 stops at 260, and no spare leaves 90.
void RecordControl::holdStatus()
{
    const int clock = m_clock->sizeHint().width();
    m_status->setWidest(std::min(clock + m_statusSpare, std::max(clock, statusWidest)), clock);
}

} // namespace ostrel
