/*
 * Turns one chrome value into painted state and button presses into callbacks. The constructor
 * lays the buttons out in a row, then setChrome hands each of them the chrome, from which it keeps
 * its own on and hidden flags for painting later. A press travels the other way: the click calls
 * the stored callback with the control, and the look changes once setChrome passes a new chrome.
 * The widths, gaps and margins of the row add up to the fixed size hint, so they have to change
 * together.
 */
#include "BubbleToolbarFace.hpp"

#include "Kit/Paper.hpp"
#include "Studio/BubbleSize.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace ostrel {

namespace {

using Control = LiveBubbleToolbar::Control;

// The row's height follows from these: 30 for a button plus a margin of 5 and an edge of 1 on both
// sides gives 42, the height in the face's sizeHint.
constexpr int rowHeight = 30;
constexpr int margin = 5;
constexpr int edge = 1;

// Lets through only controls with a lasting state. The size, corner, quality and reset buttons
// stay unlit whatever their title begins with.
bool canBeOn(Control control)
{
    switch (control) {
    case Control::circle:
    case Control::round:
    case Control::square:
    case Control::cutout:
    case Control::border:
    case Control::flip:
    case Control::hide: return true;
    default: return false;
    }
}

bool isShape(Control control)
{
    return control == Control::circle || control == Control::round || control == Control::square;
}

// The glyphs that stand for the toolbar's symbols, drawn in the system font.
QString symbolText(Control control)
{
    switch (control) {
    case Control::flip: return QStringLiteral("\u21C6");
    case Control::quality: return QStringLiteral("\u2726");
    case Control::topLeft: return QStringLiteral("\u2196");
    case Control::topRight: return QStringLiteral("\u2197");
    case Control::bottomLeft: return QStringLiteral("\u2199");
    case Control::bottomRight: return QStringLiteral("\u2198");
    case Control::reset: return QStringLiteral("\u21BA");
    case Control::smaller: return QStringLiteral("\u2212");
    case Control::larger: return QStringLiteral("+");
    default: return {};
    }
}

// A plain QWidget that draws nothing itself: it reserves 9 × 18 in the row, and the face finds it
// by its object name and paints the line there. With another name the gap would stay empty.
QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedSize(9, 18);
    line->setObjectName("toolbarDivider");
    return line;
}

} // namespace

BubbleToolbarButton::BubbleToolbarButton(Control control, int width, QWidget* parent)
    : QAbstractButton(parent)
    , m_control(control)
    , m_width(width)
{
    setFixedSize(width, rowHeight);
    setCursor(Qt::PointingHandCursor);
    const QString label = QString::fromUtf8(LiveBubbleToolbar::accessibilityLabel(control));
    setToolTip(label);
    setAccessibleName(label);
}

QSize BubbleToolbarButton::sizeHint() const
{
    return {m_width, rowHeight};
}

// Copies what painting needs out of the chrome, since paintEvent gets none. This overload hides
// QWidget::show() for calls made through a BubbleToolbarButton pointer, so making the widget
// visible needs the base class named.
void BubbleToolbarButton::show(const LiveBubbleToolbar::Chrome& chrome)
{
    m_on = BubbleToolbarFace::isOn(m_control, chrome);
    m_hidden = chrome.hidden;
    setAccessibleDescription(QString::fromStdString(LiveBubbleToolbar::buttonTitle(m_control, chrome)));
    update();
}

void BubbleToolbarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect());
    if (m_on) {
        QPainterPath shape;
        shape.addRoundedRect(plate, 7, 7);
        painter.fillPath(shape, Paper::switchOff());
    }
    const QColor ink = m_on ? ZephylTheme::text() : ZephylTheme::muted();
    drawGlyph(painter, plate, ink);
}

void BubbleToolbarButton::drawGlyph(QPainter& painter, const QRectF& box, const QColor& ink) const
{
    const QPointF centre = box.center();
    if (isShape(m_control)) {
        // A 14 × 14 outline stroked inside its edge.
        const double stroke = 1.75;
        // The pen straddles its path, so the box shrinks by half the stroke, 0.875, on each side:
        // a path 12.25 wide with a 1.75 stroke measures 14 on the outside.
        const QRectF shape = QRectF(centre.x() - 7, centre.y() - 7, 14, 14)
            .adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
        painter.setPen(QPen(ink, stroke));
        painter.setBrush(Qt::NoBrush);
        if (m_control == Control::circle)
            painter.drawEllipse(shape);
        else if (m_control == Control::round)
            painter.drawRoundedRect(shape, 4, 4);
        else
            painter.drawRect(shape);
        return;
    }
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(Qt::NoBrush);
    switch (m_control) {
    case Control::cutout: {
        // A person: head and shoulders.
        painter.drawEllipse(QPointF(centre.x(), centre.y() - 3), 3, 3);
        QPainterPath shoulders;
        shoulders.moveTo(centre.x() - 6, centre.y() + 7);
        // The curve only leans towards its control point: it peaks at centre + 2.5, which leaves a
        // gap below the head, whose circle ends at the centre's height.
        shoulders.quadTo(centre.x(), centre.y() - 2, centre.x() + 6, centre.y() + 7);
        painter.drawPath(shoulders);
        return;
    }
    case Control::border:
        painter.drawEllipse(centre, 6.5, 6.5);
        painter.drawEllipse(centre, 3, 3);
        return;
    case Control::hide:
        // The open eye while the bubble is hidden (press to show), else the crossed-out eye.
        painter.drawEllipse(centre, 7, 4);
        // The brush is set only after the eye's outline is drawn, so the pupil is filled and the
        // eye stays hollow.
        painter.setBrush(ink);
        painter.drawEllipse(centre, 1.8, 1.8);
        if (!m_hidden)
            painter.drawLine(QPointF(centre.x() - 7, centre.y() + 6), QPointF(centre.x() + 7, centre.y() - 6));
        return;
    default:
        break;
    }
    // What is left is drawn as text. The minus and plus get a larger font than the arrows and
    // other symbols, and a control without a symbol draws an empty string.
    const bool sign = m_control == Control::smaller || m_control == Control::larger;
    painter.setPen(sign ? ZephylTheme::muted() : ink);
    painter.setFont(ZephylTheme::font(sign ? 16 : 13, ZephylTheme::Weight::medium));
    painter.drawText(box, Qt::AlignCenter, symbolText(m_control));
}

BubbleToolbarFace::BubbleToolbarFace(LiveBubbleToolbar::Chrome chrome, Press press, QWidget* parent)
    : QWidget(parent)
    , m_chrome(chrome)
    , m_press(std::move(press))
    , m_size(new QLabel(this))
{
    setObjectName("bubbleToolbarFace");
    setAccessibleName(QString::fromUtf8(LiveBubbleToolbar::title));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(margin + edge, margin + edge, margin + edge, margin + edge);
    row->setSpacing(2);
    // The face owns each button as its Qt parent, and the map only points to them. The handler
    // copies the control because the parameter is gone once this lambda returns. The buttons are
    // not checkable, so a click alone lights nothing, and an empty callback is skipped.
    const auto add = [this, row](Control control, int width) {
        auto* entry = new BubbleToolbarButton(control, width, this);
        connect(entry, &QAbstractButton::clicked, this, [this, control] {
            if (m_press)
                m_press(control);
        });
        m_buttons[control] = entry;
        row->addWidget(entry);
    };
    for (Control control : {Control::circle, Control::round, Control::square, Control::cutout})
        add(control, 32);
    row->addWidget(divider(this));
    add(Control::smaller, 30);
    m_size->setFixedSize(38, rowHeight);
    m_size->setAlignment(Qt::AlignCenter);
    m_size->setFont(ZephylTheme::monoFont(11));
    m_size->setAccessibleName(QString::fromUtf8(LiveBubbleToolbar::accessibilityLabel(Control::size)));
    // QLabel takes its text colour from the WindowText role, so that one role is replaced in a
    // copy of the palette.
    QPalette ink = m_size->palette();
    ink.setColor(QPalette::WindowText, ZephylTheme::text());
    m_size->setPalette(ink);
    row->addWidget(m_size);
    add(Control::larger, 30);
    row->addWidget(divider(this));
    for (Control control : {Control::border, Control::flip, Control::hide, Control::quality})
        add(control, 32);
    row->addWidget(divider(this));
    for (Control control : {Control::topLeft, Control::topRight, Control::bottomLeft, Control::bottomRight, Control::reset})
        add(control, 32);
    // Comes last because it walks the filled button map and writes the readout's first text.
    setChrome(chrome);
}

// Reads the state from the button's title instead of working it out again, so the title's leading
// mark decides both the wording and the lit plate.
bool BubbleToolbarFace::isOn(Control control, const LiveBubbleToolbar::Chrome& chrome)
{
    return canBeOn(control) && LiveBubbleToolbar::buttonTitle(control, chrome).starts_with("\u25CF");
}

void BubbleToolbarFace::setChrome(const LiveBubbleToolbar::Chrome& chrome)
{
    m_chrome = chrome;
    for (const auto& [control, entry] : m_buttons)
        entry->show(chrome);
    m_size->setText(QString::fromStdString(BubbleSize::percent(chrome.size)));
}

// Gives null for a control without a button, such as size, which is a label here.
BubbleToolbarButton* BubbleToolbarFace::button(Control control) const
{
    const auto found = m_buttons.find(control);
    return found == m_buttons.end() ? nullptr : found->second;
}

QSize BubbleToolbarFace::sizeHint() const
{
    // Controls and dividers take 541 across, the 18 gaps of 2 between the 19 items add 36, and the
    // 6 at each end adds 12: 589.
    return {589, 42};
}

void BubbleToolbarFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate = QRectF(rect()).adjusted(edge, edge, -edge, -edge);
    QPainterPath shape;
    shape.addRoundedRect(plate, 12, 12);
    painter.fillPath(shape, ZephylTheme::withOpacity(ZephylTheme::surface(), 0.94));
    painter.setPen(QPen(Paper::floatEdge(), 1));
    painter.drawPath([&] {
        QPainterPath inside;
        // Half a unit further in, with the radius cut from 12 to 11.5, the one-unit line lies
        // wholly inside the filled plate and follows its corners.
        inside.addRoundedRect(plate.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
        return inside;
    }());
    painter.setPen(Qt::NoPen);
    for (QWidget* child : findChildren<QWidget*>("toolbarDivider", Qt::FindDirectChildrenOnly))
        painter.fillRect(QRectF(child->geometry()).adjusted(4, 0, -4, 0), Paper::clip());
}

} // namespace ostrel
