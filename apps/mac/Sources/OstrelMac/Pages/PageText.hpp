// Small helpers every page shares: the one conversion of the core's UTF-8 texts into Qt's, and a
// scroll area that lets its column's surface show through. Main thread; nothing throws.
#pragma once

#include <QPalette>
#include <QScrollArea>
#include <QString>

#include <string_view>

namespace ostrel {

[[nodiscard]] inline QString pageText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The stock scroll area paints the base colour behind its content; the pages' columns draw their own.
inline void clearBackground(QScrollArea& scroll)
{
    QPalette clear = scroll.palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    clear.setColor(QPalette::Window, Qt::transparent);
    scroll.setPalette(clear);
    scroll.viewport()->setAutoFillBackground(false);
}

} // namespace ostrel
