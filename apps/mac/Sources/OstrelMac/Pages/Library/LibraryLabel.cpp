/*
 * Wraps kitLabel and pins the text format before handing the label to its caller.
 */
#include "Pages/Library/LibraryLabel.hpp"

namespace ostrel {

QLabel* libraryLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    QLabel* label = kitLabel(text, font, color, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace ostrel
