/*
 * Wraps items onto lines with two static passes over plain sizes: measure gives the room they
 * take, place gives their frames. Both break a line by the same rule, so the height from
 * heightForWidth agrees with the frames setGeometry hands out; change the rule in both or lines
 * fall outside the reported height. The member functions feed them the ideal sizes of the items
 * that are not empty.
 */
#include "Kit/FlowLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

FlowLayout::FlowLayout(double spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QSizeF FlowLayout::measure(const std::vector<QSizeF>& items, double spacing, std::optional<double> width)
{
    const double available = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0, used = 0, line = 0, widest = 0;
    for (const QSizeF& item : items) {
        // x already includes the gap after the previous item. Widths of 40, 40 and 40 with spacing
        // 10 in 100: the second ends at 90, the third would end at 140 and wraps. x > 0 keeps an
        // item that is too wide from leaving an empty line before it.
        if (x > 0 && x + item.width() > available) {
            used += line + spacing;
            x = 0;
            line = 0;
        }
        x += item.width() + spacing;
        // The gap after the last item is not part of the line's width, so it comes off again.
        widest = std::max(widest, x - spacing);
        line = std::max(line, item.height());
    }
    return QSizeF(std::isfinite(available) ? available : widest, used + line);
}

std::vector<QRectF> FlowLayout::place(const std::vector<QSizeF>& items, double spacing, const QRectF& area)
{
    std::vector<QRectF> result;
    QPointF pen = area.topLeft();
    double line = 0;
    for (const QSizeF& item : items) {
        // QRectF's right edge is left plus width, so this is the same limit measure compares with.
        if (pen.x() > area.left() && pen.x() + item.width() > area.right()) {
            pen = QPointF(area.left(), pen.y() + line + spacing);
            line = 0;
        }
        result.emplace_back(pen, item);
        line = std::max(line, item.height());
        pen.rx() += item.width() + spacing;
    }
    return result;
}

QList<QLayoutItem*> FlowLayout::shown() const
{
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            items.append(item);
    }
    return items;
}

std::vector<QSizeF> FlowLayout::ideals() const
{
    std::vector<QSizeF> sizes;
    for (QLayoutItem* item : shown())
        sizes.emplace_back(item->sizeHint());
    return sizes;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::sizeHint() const
{
    return measure(ideals(), m_spacing, std::nullopt).toSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize smallest;
    for (QLayoutItem* item : m_items)
        smallest = smallest.expandedTo(item->sizeHint());
    // Takes the largest ideal width and height among the items, not the height of the wrapped
    // lines, which depends on the width.
    return smallest;
}

int FlowLayout::heightForWidth(int width) const
{
    // Rounded up so that a fractional height does not cut the last line.
    return static_cast<int>(std::ceil(measure(ideals(), m_spacing, static_cast<double>(width)).height()));
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QLayoutItem*> items = shown();
    // ideals walks shown in the same order, so frame i belongs to item i.
    const std::vector<QRectF> frames = place(ideals(), m_spacing, QRectF(rect));
    for (std::size_t i = 0; i < frames.size(); ++i)
        items[static_cast<qsizetype>(i)]->setGeometry(frames[i].toRect());
}

} // namespace ostrel
