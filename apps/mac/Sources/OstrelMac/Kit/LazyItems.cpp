/*
 * Lays out a long run of keyed items in rows and columns, but keeps widgets just for the rows in
 * or near the scroll area's view. Row positions come from the maker's heights, so the full height
 * is known before any widget exists. New keys, a remake and scrolling go straight to makeInView;
 * showing and resizing go through makeLater, which queues one pass. That pass moves widgets still
 * wanted from m_made into a new map, makes the absent ones and drops the rest.
 */
#include "Kit/LazyItems.hpp"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMetaObject>
#include <QScrollBar>

#include <algorithm>
#include <memory>

namespace ostrel {

LazyItems::LazyItems(Spacing spacing, Maker maker, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_maker(std::move(maker))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The column count follows the width, so the height does too; layouts have to ask
    // heightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int LazyItems::columns(const Spacing& spacing, int width)
{
    if (spacing.minimumColumn <= 0)
        return 1;
    // n columns need n - 1 gaps, so one gap is added to the width before dividing. With a minimum
    // of 100 and a gap of 10, a width of 320 gives 330 / 110 = 3 columns, and 319 gives 2.
    return std::max(1, (width + spacing.columnGap) / (spacing.minimumColumn + spacing.columnGap));
}

// The width each column gets.
static int lazyColumnWidth(const LazyItems::Spacing& spacing, int width)
{
    const int perRow = LazyItems::columns(spacing, width);
    return std::max(spacing.minimumColumn, (width - spacing.columnGap * (perRow - 1)) / perRow);
}

// Holds one top per row and then the total height without a trailing gap: rows of 40 and 60 with a
// gap of 8 give 0, 48, 108. An empty run gives a single 0, so back() is valid in either case.
// There is one cache, refilled when another width is asked for.
const LazyItems::Rows& LazyItems::rowsAt(int width) const
{
    if (m_rows.width == width)
        return m_rows;
    const auto perRow = static_cast<std::size_t>(columns(m_spacing, width));
    const int itemWidth = lazyColumnWidth(m_spacing, width);
    m_rows.width = width;
    m_rows.tops.clear();
    m_rows.tops.reserve(m_count / perRow + 2);
    int y = 0;
    for (std::size_t start = 0; start < m_count; start += perRow) {
        m_rows.tops.push_back(y);
        int row = 0;
        for (std::size_t at = start; at < std::min(m_count, start + perRow); ++at)
            row = std::max(row, m_maker.height(at, itemWidth));
        y += row + m_spacing.rowGap;
    }
    m_rows.tops.push_back(m_count == 0 ? 0 : y - m_spacing.rowGap);
    return m_rows;
}

int LazyItems::heightForWidth(int width) const
{
    return rowsAt(width).tops.back();
}

QSize LazyItems::sizeHint() const
{
    const int width = std::max(this->width(), m_spacing.minimumColumn);
    return {width, heightForWidth(width)};
}

void LazyItems::setKeys(std::vector<std::string> keys)
{
    // The callback shares ownership of the keys, so the references it returns last as long as the
    // callback does. The count is read first because the capture moves `held` away.
    auto held = std::make_shared<const std::vector<std::string>>(std::move(keys));
    const std::size_t count = held->size();
    setKeys(count, [held = std::move(held)](std::size_t index) -> const std::string& { return (*held)[index]; });
}

void LazyItems::setKeys(std::size_t count, KeyAt keyAt)
{
    m_count = count;
    m_keyAt = std::move(keyAt);
    // The cache is matched by width alone, so new items at the same width need it voided.
    m_rows.width = -1;
    // Every widget made is renewed when it is placed in view again; one whose key left the view or
    // the run goes.
    for (const auto& [key, widget] : m_made)
        m_stale.insert(key);
    setMinimumHeight(rowsAt(width()).tops.back());
    updateGeometry();
    // While hidden this returns at once; m_stale then keeps the renewals for the first pass after
    // showing.
    makeInView();
}

QWidget* LazyItems::widgetFor(const std::string& key) const
{
    const auto found = m_made.find(key);
    return found == m_made.end() ? nullptr : found->second;
}

void LazyItems::remake(const std::string& key)
{
    const auto found = m_made.find(key);
    // A key without a widget needs no mark, as its widget will be made afresh when it comes into
    // view.
    if (found == m_made.end())
        return;
    m_remade.insert(key);
    makeInView();
}

std::vector<QWidget*> LazyItems::made() const
{
    std::vector<QWidget*> widgets;
    for (std::size_t index = 0; index < m_count; ++index) {
        if (QWidget* widget = widgetFor(m_keyAt(index)))
            widgets.push_back(widget);
        if (widgets.size() == m_made.size())
            break;
    }
    return widgets;
}

void LazyItems::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setMinimumHeight(rowsAt(width()).tops.back());
    makeLater();
}

void LazyItems::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrollArea();
    makeLater();
}

bool LazyItems::eventFilter(QObject* watched, QEvent* event)
{
    // A taller viewport uncovers more rows even when neither this widget's size nor the scroll
    // position changes.
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        makeLater();
    return QWidget::eventFilter(watched, event);
}

// A window being shown or resized passes through sizes it does not keep: the widgets are made for
// the one it settles on.
void LazyItems::makeLater()
{
    if (m_makeLater)
        return;
    m_makeLater = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the pass, so a request raised during it queues another.
        m_makeLater = false;
        makeInView();
    }, Qt::QueuedConnection);
}

// The nearest scroll area whose viewport holds this widget.
void LazyItems::followScrollArea()
{
    if (m_area)
        return;
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
            m_area = area;
            area->viewport()->installEventFilter(this);
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyItems::makeInView);
            return;
        }
    }
}

void LazyItems::makeInView()
{
    // Making, renewing and placing widgets can lead back here; the guard keeps a nested pass from
    // changing m_made under the loop.
    if (m_placing || !isVisible())
        return;
    m_placing = true;
    followScrollArea();
    const Rows& rows = rowsAt(width());
    const auto rowCount = rows.tops.size() - 1;
    // The band in view, and half a view more each way, so a short scroll finds its rows made.
    int top = 0;
    // Without a scroll area the band is the full height, and every row is made.
    int bottom = rows.tops.back();
    if (m_area) {
        QWidget* viewport = m_area->viewport();
        // The viewport's top edge in this widget's coordinates. Scrolled by 300 with a viewport
        // 400 high, the band runs from 99 to 901.
        const int offset = mapFrom(viewport, QPoint(0, 0)).y();
        const int ahead = viewport->height() / 2 + 1;
        top = offset - ahead;
        bottom = offset + viewport->height() + ahead;
    }
    // Rows whose span meets [top, bottom].
    const auto first = static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(0, std::upper_bound(rows.tops.begin(), rows.tops.end() - 1, top) - rows.tops.begin() - 1));
    // `last` is exclusive: the first row starting at or below `bottom`. With tops 0, 48, 108 and a
    // band from 20 to 48, `first` is 0 and `last` is 1. Both searches leave out the final entry,
    // which is the total and not a row.
    const auto last = static_cast<std::size_t>(std::lower_bound(rows.tops.begin(), rows.tops.end() - 1, bottom) - rows.tops.begin());
    const int perRow = columns(m_spacing, width());
    const int itemWidth = lazyColumnWidth(m_spacing, width());
    std::unordered_map<std::string, QWidget*> inView;
    for (std::size_t row = first; row < std::min(last, rowCount); ++row) {
        // Tops include the gap below a row, except for the last: 48 - 0 - 8 = 40, then 108 - 48 =
        // 60.
        const int height = rows.tops[row + 1] - rows.tops[row] - (row + 1 < rowCount ? m_spacing.rowGap : 0);
        for (int column = 0; column < perRow; ++column) {
            const std::size_t index = row * static_cast<std::size_t>(perRow) + static_cast<std::size_t>(column);
            if (index >= m_count)
                break;
            const std::string& key = m_keyAt(index);
            QWidget* widget = nullptr;
            if (const auto found = m_made.find(key); found != m_made.end()) {
                widget = found->second;
                // Taken out of m_made so that what remains there after the loop is what left the
                // view. Keys must be unique, since either map holds one widget per key.
                m_made.erase(found);
                const bool remake = m_remade.erase(key) > 0;
                const bool renew = m_stale.erase(key) > 0;
                // A remake replaces the widget outright; a stale one is kept if `renew` exists and
                // returns true.
                if (remake || (renew && !(m_maker.renew && m_maker.renew(index, widget)))) {
                    drop(widget);
                    widget = nullptr;
                }
            }
            if (!widget) {
                widget = m_maker.make(index, this);
                // A child added to a parent already on screen stays hidden until shown.
                widget->show();
            }
            widget->setGeometry(column * (itemWidth + m_spacing.columnGap), rows.tops[row], itemWidth, height);
            inView.emplace(key, widget);
        }
    }
    for (auto& [key, widget] : m_made)
        drop(widget);
    m_made = std::move(inView);
    m_stale.clear();
    m_remade.clear();
    m_placing = false;
}

void LazyItems::drop(QWidget* widget)
{
    // Deletion waits for the event loop, as the call may come from a handler of this very widget;
    // hiding takes it off the screen at once.
    widget->hide();
    widget->deleteLater();
}

} // namespace ostrel
