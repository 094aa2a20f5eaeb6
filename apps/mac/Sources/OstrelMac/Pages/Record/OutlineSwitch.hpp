// The camera bubble's outline: on or off, and while on its colour and width (0 lets the studio
// pick a width for the bubble's size). Each change is one controller operation, which stores it
// and refuses a recording or streaming compositor; the placing page disables the whole while the
// window's compositor is busy. Main thread.
#pragma once

#include <QPointer>
#include <QWidget>

namespace ostrel {

class BubbleController;
class KitField;
class SliderRow;
class SwitchRow;

class OutlineSwitch final : public QWidget {
    Q_OBJECT
public:
    explicit OutlineSwitch(BubbleController& bubble, QWidget* parent = nullptr);
    void refresh();
    [[nodiscard]] SwitchRow* outline() const { return m_outline; }

private:
    QPointer<BubbleController> m_bubble;
    SwitchRow* m_outline;
    QWidget* m_details;
    KitField* m_color;
    SliderRow* m_width;
};

} // namespace ostrel
