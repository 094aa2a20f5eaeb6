// The application style: Fusion, which draws the stock widgets from the application palette on
// every desktop, with the stock controls a palette cannot make look like the kit drawn as the kit
// draws its fields: the combo box, a rounded field on the background with the kit's chevron, and
// the spin box, the same field with an up and a down chevron in a column at its right; each border
// green while the keyboard gave it the focus. Editable combo boxes stay Fusion's. Main thread;
// nothing throws.
#pragma once

#include <QProxyStyle>

namespace ostrel {

class ZephylStyle final : public QProxyStyle {
    Q_OBJECT
public:
    ZephylStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    [[nodiscard]] QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
        const QWidget* widget = nullptr) const override;
    [[nodiscard]] QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget = nullptr) const override;
};

} // namespace ostrel
