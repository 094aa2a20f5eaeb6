// Labels of the chat card. Names and messages come from the chat's viewers, so every label shows
// its text as typed: Qt would otherwise read "<img src=…>" in a message as markup.
#pragma once

#include "Kit/ZephylTheme.hpp"

#include <QLabel>
#include <QString>

#include <string>

namespace ostrel {

[[nodiscard]] QLabel* chatLabel(const QString& text, double size, const QColor& color, QWidget* parent,
    ZephylTheme::Weight weight = ZephylTheme::Weight::regular);
[[nodiscard]] inline QString chatText(const std::string& text) { return QString::fromStdString(text); }

} // namespace ostrel
