// Small helpers every page shares: the one conversion of the core's UTF-8 texts into Qt's (with
// the studio's own texts in this system's words), a scroll area that lets its column's surface
// show through, and a row that scrolls sideways once its controls are wider than its room.
// Main thread; nothing throws.
#pragma once

#include "App/PlatformWords.hpp"
#include "Support/Text.hpp"

#include <QFrame>
#include <QLayout>
#include <QPalette>
#include <QScrollArea>
#include <QString>

#include <string>
#include <string_view>

namespace ostrel {

// Bytes that are not UTF-8 (a file name written in another encoding) show as "\xE9", as in the
// other programs' words the pages show, never as replacement characters that hide which they were.
[[nodiscard]] inline QString pageText(std::string_view text)
{
    const std::string shown = escapedBytes(text);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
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

// Holds a row of controls at their minimum widths when the window is narrow: the row scrolls
// sideways instead of laying its controls over each other. With room enough it looks as the row
// alone does (no bar, the controls stretched as their layout says).
[[nodiscard]] inline QScrollArea* sidewaysScroll(QLayout* row, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its height is the bar's or the column's it sits in, never one of its own.
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    clearBackground(*scroll);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    row->setContentsMargins(0, 0, 0, 0);
    // The content never gets less than its controls need, also after their texts change.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    content->setLayout(row);
    scroll->setWidget(content);
    scroll->setMinimumWidth(0);
    return scroll;
}

} // namespace ostrel
