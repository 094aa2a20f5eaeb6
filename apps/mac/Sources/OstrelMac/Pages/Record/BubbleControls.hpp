// The inspector controls of the camera bubble: the shape bar, the size row, the corner pad and the
// chosen shape's look sliders. Each reads the controller's bubble fields afresh when the
// controller changes and turns one user action into one controller operation, which refuses what
// the moment does not allow; the placing page decides whether the control is enabled. Main thread.
#pragma once

#include "Takes/BubbleShape.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class BubbleController;
class KitButton;
class PaperSegment;
class PaperSlider;
class SliderRow;
class WindowRegistry;

class ShapeGlyph final : public QWidget {
    Q_OBJECT
public:
    ShapeGlyph(BubbleShape shape, QWidget* parent = nullptr);
    void setOn(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BubbleShape m_shape;
    bool m_on = false;
};

class BubbleShapeBar final : public QWidget {
    Q_OBJECT
public:
    BubbleShapeBar(BubbleController& bubble, QWidget* parent = nullptr);
    void setActive(bool enabled);
    [[nodiscard]] PaperSegment* segment() const { return m_segment; }

private:
    void refresh();

    QPointer<BubbleController> m_bubble;
    PaperSegment* m_segment;
    std::vector<ShapeGlyph*> m_glyphs;
};

class BubbleSizeRow final : public QWidget {
    Q_OBJECT
public:
    BubbleSizeRow(BubbleController& bubble, QWidget* parent = nullptr);
    [[nodiscard]] PaperSlider* slider() const { return m_slider; }
    [[nodiscard]] QString readout() const;

private:
    void refresh();

    QPointer<BubbleController> m_bubble;
    PaperSlider* m_slider;
    QLabel* m_readout;
};

class BubbleCornerPad final : public QWidget {
    Q_OBJECT
public:
    BubbleCornerPad(BubbleController& bubble, const WindowRegistry& windows, QWidget* parent = nullptr);
    void setSwapEnabled(bool enabled);
    [[nodiscard]] KitButton* swapButton() const { return m_swap; }
    [[nodiscard]] QString positionText() const;

private:
    void refresh();

    QPointer<BubbleController> m_bubble;
    QPointer<const WindowRegistry> m_windows;
    KitButton* m_swap;
    QLabel* m_position;
};

class BubbleLookSliders final : public QWidget {
    Q_OBJECT
public:
    BubbleLookSliders(BubbleController& bubble, QWidget* parent = nullptr);
    // The titles of the rows shown, top to bottom.
    [[nodiscard]] QStringList titles() const;

private:
    void refresh();

    QPointer<BubbleController> m_bubble;
    QVBoxLayout* m_rows;
    std::optional<BubbleShape> m_builtFor;
    std::vector<SliderRow*> m_sliders;
};

} // namespace ostrel
