// Small helpers every page shares: the one conversion of the core's UTF-8 texts into Qt's (with
// the studio's own texts in this system's words), and a
// scroll area that lets its column's surface show through. Main thread; nothing throws.
#pragma once

#include "App/PlatformWords.hpp"

#include <QPalette>
#include <QScrollArea>
#include <QString>

#include <string_view>

namespace ostrel {

[[nodiscard]] inline QString pageText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A text of the studio's own in this system's words (the Finder is the file manager, ...); never
// for a person's own words, which are shown as written.
[[nodiscard]] inline QString saidText(std::string_view text)
{
    return pageText(PlatformWords::said(text));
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
