/*
 * Chooses between a row and a column by comparing the summed ideal widths with the width on offer,
 * then measures or places the items to suit. heightForWidth and setGeometry branch on the same
 * test, stacks, and share onLine for the row and stackedWidth for the column, so the height
 * reported for a width matches the placing; a change to one needs the same change in the other.
 * Empty items are dropped by shown before widths or gaps are counted.
 */
#include "Kit/FittingLine.hpp"

#include <QWidget>

#include <algorithm>

namespace ostrel {

namespace {

bool widens(const QLayoutItem& item)
{
    return item.expandingDirections().testFlag(Qt::Horizontal);
}

// In the column an item that expands sideways takes the whole width, any other its ideal width
// at most.
int stackedWidth(const QLayoutItem& item, int width)
{
    return widens(item) ? width : std::min(item.sizeHint().width(), width);
}

// An item whose height follows its width (wrapped text, a wrapping row) gets the height it needs at
// that width; any other its ideal height.
int heightAt(const QLayoutItem& item, int width)
{
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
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
    // The layout owns its items. takeAt returns null once the list is empty, which ends the loop.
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
    // value() gives null for an index that is negative or past the end, so no range check is
    // needed here.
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
    // Gaps lie only between shown items: three items have two. Without the empty case the count
    // would give a negative gap.
    int width = items.isEmpty() ? 0 : m_spacing * static_cast<int>(items.size() - 1);
    for (const QLayoutItem* item : items)
        width += item->sizeHint().width();
    return width;
}

bool FittingLine::stacks(int width) const
{
    // An exact fit stays on the line: items needing 300 stack at 299 but not at 300. So onLine,
    // called only when this is false, has no negative room to share.
    return lineWidth() > width;
}

QSize FittingLine::sizeHint() const
{
    int height = 0;
    for (const QLayoutItem* item : shown())
        height = std::max(height, heightAt(*item, item->sizeHint().width()));
    return {lineWidth(), height};
}

QSize FittingLine::minimumSize() const
{
    int width = 0;
    for (const QLayoutItem* item : shown())
        width = std::max(width, item->minimumSize().width());
    // Narrowest is the column at the widest single minimum: minimums of 80 and 120 give 120, with
    // the height needed at that width.
    return {width, heightForWidth(width)};
}

int FittingLine::heightForWidth(int width) const
{
    const auto items = shown();
    if (!stacks(width)) {
        const std::vector<int> widths = onLine(items, width);
        int height = 0;
        for (qsizetype i = 0; i < items.size(); ++i)
            height = std::max(height, heightAt(*items[i], widths[static_cast<std::size_t>(i)]));
        return height;
    }
    int height = items.isEmpty() ? 0 : m_spacing * static_cast<int>(items.size() - 1);
    for (const QLayoutItem* item : items)
        height += heightAt(*item, stackedWidth(*item, width));
    return height;
}

std::vector<int> FittingLine::onLine(const QList<QLayoutItem*>& items, int width) const
{
    const auto widening = std::count_if(items.begin(), items.end(), [](const QLayoutItem* item) { return widens(*item); });
    int spare = width - lineWidth();
    auto share = widening;
    std::vector<int> widths;
    for (const QLayoutItem* item : items) {
        int itemWidth = item->sizeHint().width();
        if (widens(*item) && share > 0) {
            // Dividing what is left by the items still waiting loses no pixel to rounding: 5 spare
            // pixels for two items give 5 / 2 = 2, then 3 / 1 = 3.
            const int extra = spare / static_cast<int>(share);
            itemWidth += extra;
            spare -= extra;
            --share;
        }
        widths.push_back(itemWidth);
    }
    return widths;
}

void FittingLine::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const auto items = shown();
    if (stacks(rect.width())) {
        int y = rect.top();
        for (QLayoutItem* item : items) {
            const int width = stackedWidth(*item, rect.width());
            const int height = heightAt(*item, width);
            item->setGeometry(QRect(rect.left(), y, width, height));
            y += height + m_spacing;
        }
        return;
    }
    const std::vector<int> widths = onLine(items, rect.width());
    int x = rect.left();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int width = widths[static_cast<std::size_t>(i)];
        // An item taller than the row is cut to the row's height, which keeps the centring offset
        // below from going negative; 24 in a row of 40 starts 8 down.
        const int height = std::min(heightAt(*items[i], width), rect.height());
        items[i]->setGeometry(QRect(x, rect.top() + (rect.height() - height) / 2, width, height));
        x += width + m_spacing;
    }
}

} // namespace ostrel
