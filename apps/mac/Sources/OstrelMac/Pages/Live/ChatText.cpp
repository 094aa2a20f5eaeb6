#include "Pages/Live/ChatText.hpp"

#include <QPalette>

namespace ostrel {

QLabel* chatLabel(const QString& text, double size, const QColor& color, QWidget* parent, ZephylTheme::Weight weight)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ZephylTheme::font(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace ostrel
