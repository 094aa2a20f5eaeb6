#include "Pages/Live/ChatText.hpp"

#include "Kit/KitButton.hpp"

#include <QPalette>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace ostrel {

void styleChatLabel(QLabel& label, double size, const QColor& color, ZephylTheme::Weight weight)
{
    label.setTextFormat(Qt::PlainText);
    label.setFont(ZephylTheme::font(size, weight));
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

KitButton* chatButton(const QString& title, QWidget* parent)
{
    return new KitButton(title, OutlineButtonStyle {24, 6, 11, ZephylTheme::Weight::medium, 8}, parent);
}

QLabel* chatLabel(const QString& text, double size, const QColor& color, QWidget* parent, ZephylTheme::Weight weight)
{
    auto* label = new QLabel(text, parent);
    styleChatLabel(*label, size, color, weight);
    return label;
}

QString chatShownText(const std::string& text)
{
    // A UTF-8 character is at most four bytes: this many bytes hold more characters than are
    // shown, so a long text is never converted whole.
    constexpr std::size_t enough = 4 * chatShownCharacters + 8;
    const QString head = QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(text.size(), enough)));
    qsizetype end = std::min<qsizetype>(head.size(), chatShownCharacters);
    qsizetype lineEnd = -1;
    for (int lines = 0; lines < chatShownLines; ++lines)
        if ((lineEnd = head.indexOf('\n', lineEnd + 1)) < 0)
            break;
    if (lineEnd >= 0)
        end = std::min(end, lineEnd);
    if (end == head.size() && text.size() <= enough)
        return head;
    // Cut between characters as the reader sees them, never inside an accent or an emoji.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(end);
    if (!finder.isAtBoundary())
        end = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    return head.left(end) + QChar(0x2026);
}

QString chatIsolated(const QString& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace ostrel
