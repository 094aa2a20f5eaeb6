// The text of a chat message in its row: plain, selectable, wrapped, and bounded as the card shows
// messages (chatShownText). Its menu's "Copy" copies the part selected, or, with nothing or the
// whole shown text selected, the message's full text, also where the row shows it cut. Main thread.
#pragma once

#include "Kit/ZephylTheme.hpp"

#include <QLabel>

#include <string>

class QMenu;

namespace ostrel {

class ChatMessageText final : public QLabel {
    Q_OBJECT
public:
    ChatMessageText(std::string text, double size, const QColor& color, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& fullText() const { return m_full; }
    // What "Copy" puts on the clipboard now.
    [[nodiscard]] QString copiedText() const;
    // The menu a right click shows: "Copy" and "Select All". The caller owns it.
    [[nodiscard]] QMenu* makeMenu(QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string m_full;
};

} // namespace ostrel
