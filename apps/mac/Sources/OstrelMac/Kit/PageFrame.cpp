/*
 * Builds the pieces of a page from theme colours and Qt layouts. The bar and the side column each
 * create an EdgeLine as a child; it belongs to no layout, but filters its parent's events and
 * places itself over the chosen edge. The card and the column hand out their content layout for
 * the caller to fill, while the bar takes widgets into its two groups.
 */
#include "Kit/PageFrame.hpp"

#include "Kit/KitPainting.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace ostrel {

namespace {

void colourText(QLabel& label, const QColor& color)
{
    // Works on a copy of the label's own palette, so the roles other than the text colour keep
    // their values.
    QPalette colours = label.palette();
    colours.setColor(QPalette::WindowText, color);
    label.setPalette(colours);
}

} // namespace

ZephylBackdrop::ZephylBackdrop(QWidget* parent)
    : QWidget(parent)
{
}

void ZephylBackdrop::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ZephylTheme::bg());
}

Kicker::Kicker(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(parent)
{
    setFont(ZephylTheme::kickerFont());
    colourText(*this, color);
    setWordWrap(false);
    setCaption(text);
}

void Kicker::setCaption(const QString& text)
{
    // The string itself is upper-cased, so text() gives back the upper-case form and not what the
    // caller passed.
    setText(text.toUpper());
}

PageTitle::PageTitle(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    QFont title = ZephylTheme::font(22, ZephylTheme::Weight::bold);
    // The spacing is absolute and does not follow the font: -0.44 is 2 % of 22, so another size
    // needs another value.
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.44);
    setFont(title);
    colourText(*this, ZephylTheme::text());
    setWordWrap(false);
}

HairLine::HairLine(bool vertical, QWidget* parent)
    : QWidget(parent)
    , m_vertical(vertical)
{
    if (vertical) {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

void HairLine::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ZephylTheme::line());
}

// The parent must not be null: the line installs itself as its event filter and measures it at
// once.
EdgeLine::EdgeLine(Edge edge, QWidget* parent)
    : QWidget(parent)
    , m_edge(edge)
{
    // The line lies above its siblings, so without this it would take the clicks on its row or
    // column.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    parent->installEventFilter(this);
    follow();
}

bool EdgeLine::eventFilter(QObject* watched, QEvent* event)
{
    // A resize moves the edge, and a child added later is stacked above the line, so both need a
    // new placement. The event still goes on to the parent.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded || event->type() == QEvent::Show)
        follow();
    return QWidget::eventFilter(watched, event);
}

void EdgeLine::follow()
{
    const QWidget* owner = parentWidget();
    switch (m_edge) {
    // For a parent 300 wide and 52 high this gives x 0, y 51, width 300, height 1.
    case Edge::bottom: setGeometry(0, owner->height() - 1, owner->width(), 1); break;
    case Edge::leading: setGeometry(0, 0, 1, owner->height()); break;
    case Edge::trailing: setGeometry(owner->width() - 1, 0, 1, owner->height()); break;
    }
    raise();
}

void EdgeLine::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ZephylTheme::line());
}

PageBar::PageBar(double height, double leadingPadding, double trailingPadding, QWidget* parent)
    : QWidget(parent)
    , m_leading(new QHBoxLayout)
    , m_trailing(new QHBoxLayout)
{
    // The casts here and for the paddings drop the fraction, so 52.9 becomes 52.
    setFixedHeight(static_cast<int>(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(static_cast<int>(leadingPadding), 0, static_cast<int>(trailingPadding), 0);
    row->setSpacing(16);
    for (QHBoxLayout* group : {m_leading, m_trailing}) {
        group->setSpacing(16);
        group->setContentsMargins(0, 0, 0, 0);
    }
    row->addLayout(m_leading);
    // Pushes the groups to opposite ends and, unlike a plain stretch, keeps a minimum width of 12.
    row->addItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addLayout(m_trailing);
    new EdgeLine(EdgeLine::Edge::bottom, this);
}

void PageBar::addLeading(QWidget* widget)
{
    m_leading->addWidget(widget, 0, Qt::AlignVCenter);
}

void PageBar::addTrailing(QWidget* widget)
{
    m_trailing->addWidget(widget, 0, Qt::AlignVCenter);
}

void PageBar::setGroupSpacing(int leading, int trailing)
{
    m_leading->setSpacing(leading);
    m_trailing->setSpacing(trailing);
}

PaperCard::PaperCard(const QColor& fill, double radius, const QColor& edge, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
    , m_edge(edge)
    , m_content(new QVBoxLayout(this))
{
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
}

void PaperCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitPainting::roundedCard(painter, QRectF(rect()), m_radius, m_fill, m_edge);
}

SideColumn::SideColumn(double width, Edge edge, QWidget* parent)
    : QWidget(parent)
    , m_content(new QVBoxLayout(this))
{
    // Created before the column has any content; the line raises itself again as each widget is
    // added.
    new EdgeLine(edge == Edge::leading ? EdgeLine::Edge::leading : EdgeLine::Edge::trailing, this);
    setFixedWidth(static_cast<int>(width));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    // Aligns the layout as a whole, so spare height stays below the content instead of being
    // spread among its widgets, unless one of them expands.
    m_content->setAlignment(Qt::AlignTop);
}

void SideColumn::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ZephylTheme::surface());
}

SideColumn* inspectorColumn(double width, QWidget* parent)
{
    return new SideColumn(width, SideColumn::Edge::leading, parent);
}

SideColumn* sidebarColumn(double width, QWidget* parent)
{
    return new SideColumn(width, SideColumn::Edge::trailing, parent);
}

} // namespace ostrel
