/*
 * Lets the user set the bubble's shape, size, position and look, with the controller as the one
 * holder of those values. A click or drag is passed to the controller together with the default
 * home, and the handlers do not update the widgets themselves. The controller's changed signal
 * runs each control's refresh(), which reads the values back, so a change made elsewhere shows up
 * in the same way. Each control also refreshes once at the end of its constructor, and checks its
 * controller pointer before using it.
 */
#include "Pages/Record/BubbleControls.hpp"

#include "App/BubbleControlRows.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "Studio/BubbleSize.hpp"
#include "Studio/BubbleSnap.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Pages/PageText.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Replaces one colour in a copy of the label's palette and sets the copy back, since palette()
// gives read access only; the other roles stay as they were.
void setInk(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

// A corner button of the pad: a dot at its own corner.
class CornerButton final : public QAbstractButton {
public:
    CornerButton(BubbleLayouts::Point corner, std::string_view label, QWidget* parent)
        : QAbstractButton(parent)
        , m_corner(corner)
    {
        setFixedSize(58, 34);
        setAccessibleName(pageText(label));
        setToolTip(pageText(label));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::roundedCard(painter, QRectF(rect()), 6, ZephylTheme::bg(), ZephylTheme::line());
        // Corner coordinates are 0 or 1, and 0.5 separates them. With the fixed size of 58 by 34,
        // the 9-point dot starts at 6 on the left or 58 - 6 - 9 = 43 on the right, and at 6 on top
        // or 34 - 6 - 9 = 19 at the bottom.
        const double x = m_corner.x < 0.5 ? 6 : width() - 6 - 9;
        const double y = m_corner.y < 0.5 ? 6 : height() - 6 - 9;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZephylTheme::muted());
        painter.drawEllipse(QRectF(x, y, 9, 9));
    }

private:
    BubbleLayouts::Point m_corner;
};

} // namespace

// The glyph covers a cell of the shape bar, so it must let the mouse through or the segment below
// would not receive the click.
ShapeGlyph::ShapeGlyph(BubbleShape shape, QWidget* parent)
    : QWidget(parent)
    , m_shape(shape)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(pageText(shape.label()));
}

void ShapeGlyph::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void ShapeGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = m_on ? ZephylTheme::text() : ZephylTheme::muted();
    // The cutout has no outline to draw, so it is shown as a word and skips the geometry below.
    if (m_shape == BubbleShape::cutout) {
        painter.setPen(ink);
        painter.setFont(ZephylTheme::font(12, ZephylTheme::Weight::medium));
        painter.drawText(rect(), Qt::AlignCenter, "Cutout");
        return;
    }
    const double line = 1.75;
    // A pen straddles its path, so the frame is inset by half the line width on each side: 14 -
    // 1.75 = 12.25 points of path plus the stroke makes a mark exactly 14 points across, centred
    // in the widget. The rounded square's radius shrinks by the same half line, 4 - 0.875 = 3.125,
    // to leave an outer radius of 4.
    const QRectF frame(QPointF(width() / 2.0 - 7 + line / 2, height() / 2.0 - 7 + line / 2),
        QSizeF(14 - line, 14 - line));
    painter.setPen(QPen(ink, line));
    painter.setBrush(Qt::NoBrush);
    if (m_shape == BubbleShape::circle)
        painter.drawEllipse(frame);
    else if (m_shape == BubbleShape::roundedSquare)
        painter.drawRoundedRect(frame, 4 - line / 2, 4 - line / 2);
    else
        painter.drawRect(frame);
}

// The segment gets four empty labels because the glyphs supply the visible content. The loop asks
// for a cell for each entry of barShapes, so the number of labels and that list must change
// together.
BubbleShapeBar::BubbleShapeBar(BubbleController& bubble, QWidget* parent)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_segment(new PaperSegment({"", "", "", ""}, SegmentSize::wide, ZephylTheme::bg(), true, this))
{
    setObjectName("bubbleShapeBar");
    setAccessibleName("Shape");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_segment);
    for (std::size_t i = 0; i < BubbleControlRows::barShapes.size(); ++i) {
        QWidget* cell = m_segment->segment(static_cast<int>(i));
        auto* glyph = new ShapeGlyph(BubbleControlRows::barShapes[i], cell);
        auto* fill = new QHBoxLayout(cell);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(glyph);
        cell->setAccessibleName(pageText(BubbleControlRows::barShapes[i].label()));
        m_glyphs.push_back(glyph);
    }
    // Cells were filled in barShapes order, so the picked index is also the index into that list;
    // an index outside it is ignored.
    connect(m_segment, &PaperSegment::picked, this, [this](int index) {
        if (m_bubble && index >= 0 && index < static_cast<int>(BubbleControlRows::barShapes.size()))
            m_bubble->setBubbleShape(BubbleControlRows::barShapes[static_cast<std::size_t>(index)],
                SourceBoard::defaultHome());
    });
    connect(&bubble, &BubbleController::changed, this, &BubbleShapeBar::refresh);
    refresh();
}

// Disabling stops input, and the half-opacity effect makes that visible on the custom-painted
// glyphs. The widget owns the effect: setting null deletes it, and the check for an existing one
// keeps repeated calls from building it anew.
void BubbleShapeBar::setActive(bool enabled)
{
    setEnabled(enabled);
    if (enabled) {
        setGraphicsEffect(nullptr);
        return;
    }
    if (!graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(this);
        dim->setOpacity(0.5);
        setGraphicsEffect(dim);
    }
}

void BubbleShapeBar::refresh()
{
    if (!m_bubble)
        return;
    // A shape the bar does not offer can leave this empty. An empty optional equals no index, so
    // the comparison below then turns all the glyphs off.
    const std::optional<int> marked = BubbleControlRows::barSelection(m_bubble->bubbleShape());
    m_segment->setSelection(marked);
    for (std::size_t i = 0; i < m_glyphs.size(); ++i)
        m_glyphs[i]->setOn(marked == static_cast<int>(i));
}

BubbleSizeRow::BubbleSizeRow(BubbleController& bubble, QWidget* parent)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_slider(new PaperSlider(bubble.bubbleSize(), 0.12, 0.60, 0.01, ZephylTheme::text(), "Bubble size", this))
    , m_readout(new QLabel(this))
{
    setObjectName("bubbleSizeRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::mediumWide);
    auto* title = new QLabel("Size", this);
    title->setFont(ZephylTheme::font(13));
    title->setFixedWidth(44);
    setInk(*title, ZephylTheme::muted());
    m_readout->setObjectName("bubbleSizeReadout");
    m_readout->setFont(ZephylTheme::monoFont(12));
    // The fixed width and right alignment keep the slider from changing length as the number
    // beside it gains or loses a digit.
    m_readout->setFixedWidth(36);
    m_readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setInk(*m_readout, ZephylTheme::text());
    row->addWidget(title);
    row->addWidget(m_slider, 1);
    row->addWidget(m_readout);
    // The requested value goes to the controller and not to the readout; refresh() then shows what
    // the controller actually holds.
    connect(m_slider, &PaperSlider::valueRequested, this, [this](double value) {
        if (m_bubble)
            m_bubble->setBubbleSize(value, SourceBoard::defaultHome());
    });
    connect(&bubble, &BubbleController::changed, this, &BubbleSizeRow::refresh);
    refresh();
}

QString BubbleSizeRow::readout() const
{
    return m_readout->text();
}

// Slider and readout are both set from the controller's size, so they cannot drift apart.
void BubbleSizeRow::refresh()
{
    if (!m_bubble)
        return;
    m_slider->setValue(m_bubble->bubbleSize());
    m_readout->setText(QString::fromStdString(BubbleSize::percent(m_bubble->bubbleSize())));
}

BubbleCornerPad::BubbleCornerPad(BubbleController& bubble, const WindowRegistry& windows, QWidget* parent)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_windows(&windows)
    , m_swap(new KitButton(pageText(BubbleSnap::swapLabel), TagChipStyle {false, 24, 9, 6}, this))
    , m_position(new QLabel(this))
{
    setObjectName("bubbleCornerPad");
    setAccessibleName("Position");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::mediumWide);
    auto* grid = new QGridLayout;
    grid->setSpacing(Space::small);
    // Corners are given as unit coordinates, x to the right and y downwards, listed row by row.
    // The grid cell follows from the position in this list: the third entry has index 2, so row 2
    // / 2 = 1 and column 2 % 2 = 0, the bottom left.
    const std::pair<BubbleLayouts::Point, std::string_view> corners[] = {
        {{0, 0}, BubbleSnap::topLeftLabel}, {{1, 0}, BubbleSnap::topRightLabel},
        {{0, 1}, BubbleSnap::bottomLeftLabel}, {{1, 1}, BubbleSnap::bottomRightLabel}};
    int index = 0;
    for (const auto& [corner, label] : corners) {
        auto* button = new CornerButton(corner, label, this);
        grid->addWidget(button, index / 2, index % 2);
        ++index;
        // The corner is copied into the handler, because the loop's binding is gone by the time
        // the button is clicked.
        connect(button, &QAbstractButton::clicked, this, [this, corner = corner] {
            if (!m_bubble)
                return;
            const std::filesystem::path home = SourceBoard::defaultHome();
            // Looked up at the click, not when the pad is built, so the move applies to the window
            // that is current then. Without one there is no preview or display to pass on, and the
            // click does nothing.
            const std::optional<WindowStudio> studio = m_windows->current();
            if (!studio)
                return;
            const std::uint32_t display = CameraMirrorStore::displayID(studio->sources->picture(),
                studio->sources->displays(), m_windows->mainDisplay());
            m_bubble->moveBubble(corner, *studio->preview, display, home);
        });
    }
    row->addLayout(grid);
    auto* column = new QVBoxLayout;
    column->setSpacing(Space::small);
    m_swap->setAccessibleName(pageText(BubbleSnap::swapLabel));
    auto* reset = new KitButton(pageText(BubbleLayouts::resetLabel), TagChipStyle {false, 24, 9, 6}, this);
    reset->setAccessibleName(pageText(BubbleLayouts::resetLabel));
    m_position->setFont(ZephylTheme::monoFont(11));
    m_position->setAccessibleName("Bubble position");
    setInk(*m_position, ZephylTheme::faint());
    column->addWidget(m_swap, 0, Qt::AlignLeft);
    column->addWidget(reset, 0, Qt::AlignLeft);
    column->addWidget(m_position);
    column->addStretch(1);
    row->addLayout(column);
    row->addStretch(1);
    // Swap and reset need neither preview nor display, so unlike the corner buttons they reach the
    // controller even when no window is current.
    connect(m_swap, &QAbstractButton::clicked, this, [this] {
        if (m_bubble)
            m_bubble->swapBubbleCorner(SourceBoard::defaultHome());
    });
    connect(reset, &QAbstractButton::clicked, this, [this] {
        if (m_bubble)
            m_bubble->resetBubbleCorner(SourceBoard::defaultHome());
    });
    connect(&bubble, &BubbleController::changed, this, &BubbleCornerPad::refresh);
    refresh();
}

// Affects the swap button alone; the corners and the reset stay usable.
void BubbleCornerPad::setSwapEnabled(bool enabled)
{
    m_swap->setEnabled(enabled);
}

QString BubbleCornerPad::positionText() const
{
    return m_position->text();
}

// The position line is all that follows the controller here; the corner buttons do not mark where
// the bubble is.
void BubbleCornerPad::refresh()
{
    if (m_bubble)
        m_position->setText(QString::fromStdString(BubbleControlRows::positionText(m_bubble->bubblePoint())));
}

BubbleLookSliders::BubbleLookSliders(BubbleController& bubble, QWidget* parent)
    : QWidget(parent)
    , m_bubble(&bubble)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName("bubbleLookSliders");
    setAccessibleName("Shape settings");
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(Space::large);
    connect(&bubble, &BubbleController::changed, this, &BubbleLookSliders::refresh);
    refresh();
}

// The titles are worked out again from the shape the rows were built for, not read from the rows,
// and the list is empty while nothing has been built.
QStringList BubbleLookSliders::titles() const
{
    QStringList titles;
    if (m_builtFor) {
        for (const BubbleControlRows::Slider& slider : BubbleControlRows::lookSliders(*m_builtFor))
            titles.push_back(pageText(slider.title));
    }
    return titles;
}

// Rows are rebuilt when the shape changes, since the shape decides which sliders exist; otherwise
// their values are updated in place. Rebuilding on each change could delete the row being dragged
// while its own signal is still running.
void BubbleLookSliders::refresh()
{
    if (!m_bubble)
        return;
    const BubbleShape shape = m_bubble->bubbleShape();
    const std::vector<BubbleControlRows::Slider> sliders = BubbleControlRows::lookSliders(shape);
    const BubbleShapeLook::Paint& paint = m_bubble->bubbleLook();
    // m_builtFor starts empty and so differs from any shape, which makes the first refresh build
    // the rows.
    if (m_builtFor != shape) {
        // Deleting a widget also takes it out of its layout, so m_rows needs no clearing of its
        // own, but the list of pointers must be emptied before it is used again.
        for (SliderRow* row : m_sliders)
            delete row;
        m_sliders.clear();
        m_builtFor = shape;
        for (const BubbleControlRows::Slider& slider : sliders) {
            const double value = BubbleControlRows::value(paint, slider.field);
            auto* row = new SliderRow(pageText(slider.title),
                QString::fromStdString(BubbleControlRows::valueText(slider.field, value)), value, slider.lower,
                slider.upper, slider.step, ZephylTheme::text(), 8, this);
            // The field is captured by value, which ties the handler to its setting and not to a
            // position in a list that goes away.
            connect(row, &SliderRow::valueRequested, this, [this, field = slider.field](double next) {
                if (m_bubble)
                    m_bubble->setShapeField(field, next, SourceBoard::defaultHome());
            });
            m_rows->addWidget(row);
            m_sliders.push_back(row);
        }
        return;
    }
    // The shape is unchanged here, so rows and sliders pair up by position; the double bound keeps
    // the index inside both lists should their lengths differ.
    for (std::size_t i = 0; i < sliders.size() && i < m_sliders.size(); ++i) {
        const double value = BubbleControlRows::value(paint, sliders[i].field);
        m_sliders[i]->setValue(value, QString::fromStdString(BubbleControlRows::valueText(sliders[i].field, value)));
    }
}

} // namespace ostrel
