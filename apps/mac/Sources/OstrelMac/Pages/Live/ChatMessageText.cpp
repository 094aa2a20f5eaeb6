/*
 * Shows the bounded text while keeping the full text aside for copying. Both the menu and the
 * copying work on the label's selection.
 */
#include "Pages/Live/ChatMessageText.hpp"

#include "Pages/Live/ChatText.hpp"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>

namespace ostrel {

// The base class is built first, so the shown text is made before `text` is moved into m_full.
ChatMessageText::ChatMessageText(std::string text, double size, const QColor& color, QWidget* parent)
    : QLabel(chatShownText(text), parent)
    , m_full(std::move(text))
{
    styleChatLabel(*this, size, color);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// For a one-line message of 600 plain letters the label holds 500 and "…"; selecting all 501
// copies the 600.
QString ChatMessageText::copiedText() const
{
    const QString selected = selectedText();
    if (selected.isEmpty() || selected == text())
        return chatText(m_full);
    return selected;
}

QMenu* ChatMessageText::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName("chatTextMenu");
    // The selection is read when Copy is chosen, not when the menu opens.
    connect(menu->addAction("Copy"), &QAction::triggered, this,
        [this] { QGuiApplication::clipboard()->setText(copiedText()); });
    connect(menu->addAction("Select All"), &QAction::triggered, this,
        [this] { setSelection(0, static_cast<int>(text().size())); });
    return menu;
}

void ChatMessageText::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

} // namespace ostrel
