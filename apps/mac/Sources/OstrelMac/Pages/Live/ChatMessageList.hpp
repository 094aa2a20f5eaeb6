// The chat panel's scrolling list of messages: a list view over its ChatMessageModel in which only
// the rows in view are widgets (made by `makeItem`, the message row and what goes under it), laid
// over the view at their places and made afresh when their message changes; a row out of view is
// only its height, measured once for its message and the list's width. So a busy chat costs the
// rows on screen, not the whole inbox. While the rows are fewer than the list is tall they sit at
// its bottom, next to the reply box. Main thread.
#pragma once

#include "Pages/Live/ChatMessageRow.hpp"

#include <QListView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace ostrel {

class ChatMessageModel;

class ChatMessageList final : public QListView {
    Q_OBJECT
public:
    using ItemMaker = std::function<QWidget*(const ChatMessageRow::Fields& fields, QWidget* parent)>;

    explicit ChatMessageList(ItemMaker makeItem, QWidget* parent = nullptr);

    [[nodiscard]] ChatMessageModel& messages() const { return m_model; }

    [[nodiscard]] QSize sizeHint() const override;
    // The height of a row at the list's present width.
    [[nodiscard]] int rowHeight(int row) const;
    // The rows that are widgets now, first to last.
    [[nodiscard]] std::vector<int> madeRows() const;

    void doItemsLayout() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

private:
    struct Height {
        int width = 0;
        int height = 0;
    };

    void makeItemsInView();
    // What a row of one short line of plain text shares with the rows as tall as it (its width,
    // flags, deletion, refusal); none for any other row.
    [[nodiscard]] std::optional<std::string> oneLineKind(const ChatMessageRow::Fields& fields, int width) const;
    // The widget of a row: the one made to measure it, or a new one.
    [[nodiscard]] std::unique_ptr<QWidget> madeFor(int row);
    void forget(const QModelIndex& first, const QModelIndex& last);
    // Puts `replacement` (or nothing) in place of the row's widget.
    void release(const QModelIndex& index, QWidget* replacement);

    ChatMessageModel& m_model;
    ItemMaker m_makeItem;
    mutable std::unordered_map<std::string, Height> m_heights;
    // The height of a row of one line of plain text, by its kind (oneLineKind).
    mutable std::unordered_map<std::string, int> m_kindHeights;
    // Widgets made to measure rows, until the rows in view are made.
    mutable std::unordered_map<std::string, std::unique_ptr<QWidget>> m_measured;
    bool m_making = false;
};

} // namespace ostrel
