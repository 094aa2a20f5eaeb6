// The messages the chat panel lists, as a Qt list model: one row per message with what its row
// shows (pinned, on program, why it cannot be moderated, its refusal, a request in flight). Each
// redraw hands in the whole list; rows that stay are kept and changed in place, the messages that
// went are removed and the new ones inserted, so that a view keeps its rows and its place while a
// busy chat adds and drops messages. The display role is the shown (bounded) text, the full text is
// in fullTextRole. Main thread.
#pragma once

#include "Pages/Live/ChatMessageRow.hpp"

#include <QAbstractListModel>

#include <vector>

namespace ostrel {

class ChatMessageModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { fullTextRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] const ChatMessageRow::Fields& fields(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    // `rows` in inbox order, as the panel shows them now.
    void show(std::vector<ChatMessageRow::Fields> rows);

private:
    std::vector<ChatMessageRow::Fields> m_rows;
};

} // namespace ostrel
