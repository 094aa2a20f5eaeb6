// A label in one of the kit's fonts and ink colours, and the ink changed later; the text keeps
// Qt's automatic format (a caller showing outside text sets plain text itself).
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace ostrel {

[[nodiscard]] QLabel* kitLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setLabelColor(QLabel& label, const QColor& color);

} // namespace ostrel
