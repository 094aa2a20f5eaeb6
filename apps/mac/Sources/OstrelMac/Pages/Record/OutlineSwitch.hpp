// The camera bubble's outline: on or off, and while on its colour (the desktop's colour dialog)
// and width (1 to 16; below 1 the studio picks a width for the bubble's size and the value reads
// "Auto"), followed by the camera background group. Each change is one controller operation,
// which stores it and refuses a recording or streaming compositor; the placing page disables the
// whole while the window's compositor is busy. Main thread.
#pragma once

#include "Pages/Record/CameraBackgroundControls.hpp"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace ostrel {

class BubbleController;
class KitButton;
class PaperSlider;
class SwitchRow;

class OutlineSwitch final : public QWidget {
    Q_OBJECT
public:
    // The colour the user picked starting from `current`, none when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current, QWidget* owner)>;

    // Empty choosers: the desktop's colour and file dialogs.
    explicit OutlineSwitch(BubbleController& bubble, QWidget* parent = nullptr, ColorChooser chooseColor = {},
        CameraBackgroundControls::ImageChooser chooseImage = {});
    void refresh();
    [[nodiscard]] SwitchRow* outline() const { return m_outline; }
    [[nodiscard]] KitButton* colorButton() const { return m_color; }
    [[nodiscard]] PaperSlider* widthSlider() const { return m_width; }
    [[nodiscard]] QLabel* widthValue() const { return m_widthValue; }
    [[nodiscard]] CameraBackgroundControls* backgrounds() const { return m_backgrounds; }

    // The outline colour text for a picked colour: each sRGB component times 255, rounded half
    // away from zero and kept to 0 ... 255; white for a colour that cannot be converted.
    [[nodiscard]] static std::string hexText(const QColor& color);
    // The colour an outline colour text shows: white for text that is not six hex digits.
    [[nodiscard]] static QColor shownColor(const std::string& text);

private:
    void chooseColor();

    QPointer<BubbleController> m_bubble;
    ColorChooser m_chooseColor;
    SwitchRow* m_outline;
    QWidget* m_details;
    KitButton* m_color;
    PaperSlider* m_width;
    QLabel* m_widthValue;
    CameraBackgroundControls* m_backgrounds;
};

} // namespace ostrel
