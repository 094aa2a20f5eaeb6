// Labels and small buttons of the chat card. Names and messages come from the chat's viewers, so every label shows
// its text as typed: Qt would otherwise read "<img src=…>" in a message as markup. A message's text
// is shown bounded (chatShownText): laying out a 64 KiB message for every look at it would hold up
// the studio, and a message of a thousand lines would fill the card.
#pragma once

#include "Kit/ZephylTheme.hpp"

#include <QLabel>
#include <QString>

#include <string>

namespace ostrel {

class KitButton;

// At most this many characters and lines of a message are shown.
inline constexpr int chatShownCharacters = 500;
inline constexpr int chatShownLines = 10;

[[nodiscard]] QLabel* chatLabel(const QString& text, double size, const QColor& color, QWidget* parent,
    ZephylTheme::Weight weight = ZephylTheme::Weight::regular);
// The card's small outlined button (24 pt high, 11 pt title).
[[nodiscard]] KitButton* chatButton(const QString& title, QWidget* parent);
// Gives a label the chat card's plain text, font and colour.
void styleChatLabel(QLabel& label, double size, const QColor& color, ZephylTheme::Weight weight = ZephylTheme::Weight::regular);
[[nodiscard]] inline QString chatText(const std::string& text) { return QString::fromStdString(text); }
// The text as the card shows it: whole when it is within chatShownCharacters and chatShownLines,
// otherwise cut at the last whole character within them and ended with "…".
[[nodiscard]] QString chatShownText(const std::string& text);
// A viewer's text set apart (first-strong isolate) where it shares a line with other text, so a
// direction override or a right-to-left name in it never reorders its neighbours.
[[nodiscard]] QString chatIsolated(const QString& text);

} // namespace ostrel
