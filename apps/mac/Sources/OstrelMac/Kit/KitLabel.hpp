// A label in one of the kit's fonts and ink colours, and the ink changed later; the text keeps
// Qt's automatic format (a caller showing outside text sets plain text itself). A line too long
// for its place (a path) can be shown shortened to the label's width.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

namespace ostrel {

[[nodiscard]] QLabel* kitLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);
void setLabelColor(QLabel& label, const QColor& color);
// Shows `text` in `label` shortened with an ellipsis (at `mode`) to the label's width, again at every
// resize, and whole in its tooltip; the label takes the width its layout gives it. With more than
// one line, the text breaks between words onto up to `lines` lines first, and only the last is
// shortened.
void setElidedText(QLabel& label, const QString& text, Qt::TextElideMode mode = Qt::ElideMiddle, int lines = 1);

} // namespace ostrel
