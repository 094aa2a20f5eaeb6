#include "Kit/FittingLine.hpp"

#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

bool widens(const QLayoutItem& item)
{
    return item.expandingDirections().testFlag(Qt::Horizontal);
}

} // namespace

FittingLine::FittingLine(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FittingLine::~FittingLine()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FittingLine::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int FittingLine::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* FittingLine::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem* FittingLine::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QLayoutItem*> FittingLine::shown() const
{
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            items.append(item);
    return items;
}

int FittingLine::lineWidth() const
{
    const auto items = shown();
    int width = items.isEmpty() ? 0 : m_spacing * static_cast<int>(items.size() - 1);
    for (const QLayoutItem* item : items)
        width += item->sizeHint().width();
    return width;
}

bool FittingLine::stacks(int width) const
{
    return lineWidth() > width;
}

QSize FittingLine::sizeHint() const
{
    int height = 0;
    for (const QLayoutItem* item : shown())
        height = std::max(height, item->sizeHint().height());
    return {lineWidth(), height};
}

QSize FittingLine::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem* item : shown())
        width = std::max(width, item->minimumSize().width());
    return {width, heightForWidth(width)};
}

int FittingLine::heightForWidth(int width) const
{
    const auto items = shown();
    if (!stacks(width))
        return sizeHint().height();
    int height = items.isEmpty() ? 0 : m_spacing * static_cast<int>(items.size() - 1);
    for (const QLayoutItem* item : items)
        height += item->sizeHint().height();
    return height;
}

void FittingLine::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const auto items = shown();
    if (stacks(rect.width())) {
        int y = rect.top();
        for (QLayoutItem* item : items) {
            const QSize ideal = item->sizeHint();
            const int width = widens(*item) ? rect.width() : std::min(ideal.width(), rect.width());
            item->setGeometry(QRect(rect.left(), y, width, ideal.height()));
            y += ideal.height() + m_spacing;
        }
        return;
    }
    const auto widening = std::count_if(items.begin(), items.end(), [](const QLayoutItem* item) { return widens(*item); });
    int spare = rect.width() - lineWidth();
    int x = rect.left();
    auto share = widening;
    for (QLayoutItem* item : items) {
        const QSize ideal = item->sizeHint();
        int width = ideal.width();
        if (widens(*item) && share > 0) {
            const int extra = spare / static_cast<int>(share);
            width += extra;
            spare -= extra;
            --share;
        }
        const int height = std::min(ideal.height(), rect.height());
        item->setGeometry(QRect(x, rect.top() + (rect.height() - height) / 2, width, height));
        x += width + m_spacing;
    }
}

} // namespace ostrel
