// The kit's value controls: the thin slider (dragged anywhere on it, with an optional step grid
// and the accessible adjust action), the titled slider row and the titled switch row. None keeps
// the value: the caller sets it and hears each change (`valueRequested`, `setRequested`), and the
// control moves only when the caller sets the new value. Keyboard focus rings the slider's thumb;
// a disabled slider draws at 40 % as one layer, its thumb no more see-through than the rest.
// Main thread; nothing throws.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace ostrel {

class KitToggle;

class PaperSlider final : public QWidget {
    Q_OBJECT
public:
    PaperSlider(double value, double lower, double upper, double step, const QColor& tint, const QString& label,
        QWidget* parent = nullptr);

    void setValue(double value);
    [[nodiscard]] double value() const { return m_value; }
    // A new range for a slider whose bounds follow what it controls (a take's length).
    void setRange(double lower, double upper);
    [[nodiscard]] double upper() const { return m_upper; }
    // The part of the range the value fills, 0 to 1; 0 for an empty range or a non-finite value.
    [[nodiscard]] double fraction() const;
    // The value for a pointer at `x` on a slider `width` wide: the thumb's half is taken off, the
    // step grid counts from 0, and the result is clamped to the range.
    [[nodiscard]] static double snapped(double x, double width, double lower, double upper, double step);

public slots:
    // The adjust action: one step (a twentieth of the range without one), up to the bound, not
    // snapped to the grid.
    void increment();
    void decrement();

signals:
    void valueRequested(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] double usableWidth() const;
    [[nodiscard]] QRectF thumbRect() const;
    [[nodiscard]] double adjustStep() const;
    void drag(double x);

    double m_value;
    double m_lower;
    double m_upper;
    double m_step;
    QColor m_tint;
};

// A 13 pt title and the caller's formatted value (12 pt monospaced) over a PaperSlider.
class SliderRow final : public QWidget {
    Q_OBJECT
public:
    SliderRow(const QString& title, const QString& shown, double value, double lower, double upper, double step,
        const QColor& tint, double spacing, QWidget* parent = nullptr);
    void setValue(double value, const QString& shown);
    [[nodiscard]] PaperSlider* slider() const { return m_slider; }

signals:
    void valueRequested(double value);

private:
    QLabel* m_shown;
    PaperSlider* m_slider;
};

// An inspector row whose trailing control is the page kit's switch.
class SwitchRow final : public QWidget {
    Q_OBJECT
public:
    SwitchRow(const QString& title, bool on, double height, QWidget* parent = nullptr);
    void setOn(bool on);
    [[nodiscard]] KitToggle* toggle() const { return m_toggle; }

signals:
    void setRequested(bool on);

private:
    KitToggle* m_toggle;
};

} // namespace ostrel
