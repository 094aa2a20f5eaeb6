#include "Pages/Live/ChatMessageModel.hpp"

#include "Pages/Live/ChatText.hpp"


namespace ostrel {

int ChatMessageModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ChatMessageModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ChatMessage& message = fields(index.row()).message;
    switch (role) {
    case Qt::DisplayRole: return chatShownText(message.text);
    case fullTextRole: return chatText(message.text);
    default: return {};
    }
}

namespace {

// The inbox's order: by send time, then arrival, then id.
bool comesBefore(const ChatMessage& a, const ChatMessage& b)
{
    if (a.sentAt != b.sentAt)
        return a.sentAt < b.sentAt;
    if (a.receivedAt != b.receivedAt)
        return a.receivedAt < b.receivedAt;
    return a.id < b.id;
}

} // namespace

void ChatMessageModel::show(std::vector<ChatMessageRow::Fields> rows)
{
    // Both lists are in the inbox's order: walked side by side, a message that comes first in the
    // old list is gone, one that comes first in the new list is new, one in both is kept. The
    // walk ends with the new list whatever the order, at worst with more rows moved than needed.
    std::size_t at = 0;
    std::size_t next = 0;
    while (at < m_rows.size() || next < rows.size()) {
        const auto gone = [&](std::size_t row) {
            return next == rows.size() || (m_rows[row].message.id != rows[next].message.id
                && comesBefore(m_rows[row].message, rows[next].message));
        };
        const auto fresh = [&](std::size_t row) {
            return at == m_rows.size() || (m_rows[at].message.id != rows[row].message.id
                && !comesBefore(m_rows[at].message, rows[row].message));
        };
        if (at < m_rows.size() && gone(at)) {
            std::size_t end = at + 1;
            while (end < m_rows.size() && gone(end))
                ++end;
            beginRemoveRows({}, static_cast<int>(at), static_cast<int>(end - 1));
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(at), m_rows.begin() + static_cast<std::ptrdiff_t>(end));
            endRemoveRows();
            continue;
        }
        if (fresh(next)) {
            std::size_t end = next + 1;
            while (end < rows.size() && fresh(end))
                ++end;
            beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + end - next - 1));
            m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(next)),
                std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(end)));
            endInsertRows();
            at += end - next;
            next = end;
            continue;
        }
        if (!(m_rows[at] == rows[next])) {
            m_rows[at] = std::move(rows[next]);
            emit dataChanged(index(static_cast<int>(at)), index(static_cast<int>(at)));
        }
        ++at;
        ++next;
    }
}

} // namespace ostrel
