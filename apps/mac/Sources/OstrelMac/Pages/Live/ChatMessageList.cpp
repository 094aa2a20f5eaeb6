#include "Pages/Live/ChatMessageList.hpp"

#include "Pages/Live/ChatMessageModel.hpp"
#include "Pages/Live/ChatText.hpp"

#include <QFontMetrics>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ostrel {

namespace {

// Paints nothing, as every row in view is a widget over the view; gives each row its height.
class RowSpace final : public QStyledItemDelegate {
public:
    explicit RowSpace(ChatMessageList& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        return {m_list.viewport()->width(), m_list.rowHeight(index.row())};
    }
    // The row widgets are views, not editors: nothing to hand them, and they fill their place.
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    ChatMessageList& m_list;
};

int heightOf(QWidget& item, int width)
{
    return item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
}

bool plain(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

} // namespace

ChatMessageList::ChatMessageList(ItemMaker makeItem, QWidget* parent)
    : QListView(parent)
    , m_model(*new ChatMessageModel(this))
    , m_makeItem(std::move(makeItem))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(20);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    viewport()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::NoRole);
    setItemDelegate(new RowSpace(*this));
    setModel(&m_model);

    connect(&m_model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& first, const QModelIndex& last) { forget(first, last); });
    connect(&m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        for (int row = first; row <= last; ++row) {
            m_heights.erase(m_model.fields(row).message.id);
            m_measured.erase(m_model.fields(row).message.id);
        }
    });
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_heights.clear();
        m_kindHeights.clear();
        m_measured.clear();
    });
}

QSize ChatMessageList::sizeHint() const
{
    return {QListView::sizeHint().width(), 220};
}

int ChatMessageList::rowHeight(int row) const
{
    const ChatMessageRow::Fields& fields = m_model.fields(row);
    const int width = viewport()->width();
    Height& known = m_heights[fields.message.id];
    if (known.width == width && known.height > 0)
        return known.height;
    if (QWidget* item = indexWidget(m_model.index(row))) {
        known = {width, heightOf(*item, width)};
        return known.height;
    }
    // A row of one line of plain text is as tall as any other of its kind.
    const std::optional<std::string> kind = oneLineKind(fields, width);
    if (kind) {
        if (const auto same = m_kindHeights.find(*kind); same != m_kindHeights.end()) {
            known = {width, same->second};
            return known.height;
        }
    }
    // Otherwise the row is measured on a widget made for the purpose and not shown; a new
    // message comes into view at once while the list follows the newest, so the widget is kept
    // for that until the rows in view are made.
    auto& spare = m_measured[fields.message.id];
    if (!spare)
        spare.reset(m_makeItem(fields, viewport()));
    known = {width, heightOf(*spare, width)};
    if (kind)
        m_kindHeights[*kind] = known.height;
    return known.height;
}

std::optional<std::string> ChatMessageList::oneLineKind(const ChatMessageRow::Fields& fields, int width) const
{
    // Plain ASCII in the one font, well within the width: one line, whatever the words.
    const ChatMessage& message = fields.message;
    if (!plain(message.text) || !plain(message.author) || message.text.size() > 200
        || std::any_of(message.badges.begin(), message.badges.end(), [](const std::string& badge) { return !plain(badge); }))
        return std::nullopt;
    const int room = width - 3 * QFontMetrics(ZephylTheme::font(12)).averageCharWidth();
    if (QFontMetrics(ZephylTheme::font(12)).horizontalAdvance(chatText(message.text)) >= room / 2)
        return std::nullopt;
    std::string kind = std::to_string(width) + (message.isDeleted ? "d" : "-") + (fields.busy ? "b" : "-");
    for (const auto& flag : message.flags)
        kind += flag.label() + '\n';
    kind += '\n' + fields.error.value_or("");
    return kind;
}

std::vector<int> ChatMessageList::madeRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_model.rowCount(); ++row)
        if (indexWidget(m_model.index(row)))
            rows.push_back(row);
    return rows;
}

void ChatMessageList::doItemsLayout()
{
    QListView::doItemsLayout();
    makeItemsInView();
}

void ChatMessageList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Rows wrap their text to the width: a new width is new heights.
    if (event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    makeItemsInView();
}

void ChatMessageList::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    makeItemsInView();
}

void ChatMessageList::updateGeometries()
{
    QListView::updateGeometries();
    // Fewer rows than the list is tall sit at its bottom.
    const int top = viewportMargins().top();
    const int spare = std::max(0, viewport()->height() + top - contentsSize().height());
    if (spare != top)
        setViewportMargins(0, spare, 0, 0);
}

void ChatMessageList::makeItemsInView()
{
    if (m_making)
        return;
    m_making = true;
    const int count = m_model.rowCount();
    const int bottom = viewport()->height();
    const QModelIndex top = indexAt(QPoint(0, 0));
    const int first = top.isValid() ? top.row() : 0;
    int last = first - 1;
    while (last + 1 < count && visualRect(m_model.index(last + 1)).top() < bottom)
        ++last;
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = m_model.index(row);
        const bool inView = row >= first && row <= last;
        QWidget* made = indexWidget(index);
        if (inView && !made) {
            setIndexWidget(index, madeFor(row).release());
            // A row measured by its kind may wrap otherwise in fact: it takes its own height.
            Height& known = m_heights[m_model.fields(row).message.id];
            const int height = heightOf(*indexWidget(index), viewport()->width());
            if (known.height != height) {
                known = {viewport()->width(), height};
                emit itemDelegate()->sizeHintChanged(index);
            }
        }
        else if (!inView && made)
            release(index, nullptr);
    }
    m_measured.clear();
    m_making = false;
}

std::unique_ptr<QWidget> ChatMessageList::madeFor(int row)
{
    const ChatMessageRow::Fields& fields = m_model.fields(row);
    const auto spare = m_measured.find(fields.message.id);
    if (spare == m_measured.end())
        return std::unique_ptr<QWidget>(m_makeItem(fields, viewport()));
    std::unique_ptr<QWidget> kept = std::move(spare->second);
    m_measured.erase(spare);
    return kept;
}

void ChatMessageList::release(const QModelIndex& index, QWidget* replacement)
{
    // The old widget goes on the next turn of the event loop, as the click that led here may
    // still run in it; hidden now, it draws nothing stale meanwhile. The view would only delete
    // it later, which an event loop turned by processEvents, or a nested one, may put off for
    // good while a busy chat scrolls rows away all the time.
    const QPointer<QWidget> old = indexWidget(index);
    old->hide();
    setIndexWidget(index, replacement);
    QTimer::singleShot(0, this, [old] { delete old.data(); });
}

void ChatMessageList::forget(const QModelIndex& first, const QModelIndex& last)
{
    for (int row = first.row(); row <= last.row(); ++row) {
        const QModelIndex index = m_model.index(row);
        m_heights.erase(m_model.fields(row).message.id);
        m_measured.erase(m_model.fields(row).message.id);
        if (indexWidget(index))
            release(index, m_makeItem(m_model.fields(row), viewport()));
        emit itemDelegate()->sizeHintChanged(index);
    }
}

} // namespace ostrel
