// Labels of the library page. Titles, paths, tags and catalog notes come from outside, so every
// label shows its text as plain text: Qt would otherwise read "<b>" in a title as markup.
#pragma once

#include "Kit/KitLabel.hpp"

namespace ostrel {

[[nodiscard]] QLabel* libraryLabel(const QString& text, const QFont& font, const QColor& color,
    QWidget* parent = nullptr);

} // namespace ostrel
