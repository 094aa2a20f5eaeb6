#include "Kit/KitLabel.hpp"

#include <QPalette>

namespace ostrel {

QLabel* kitLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    setLabelColor(*label, color);
    return label;
}

void setLabelColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

} // namespace ostrel
