// The kit's on/off controls: the switch (a 34 x 20 pt track with a sliding knob) and the check
// box (a 16 pt box with a check mark), each with an optional label to its right. The control
// shows the value its caller sets and asks for the opposite on a click through
// `toggleRequested`; it does not flip itself. Clicking anywhere on the row flips it, and so does
// Space while it has the focus; a disabled one draws at 40 % as one layer and ignores clicks.
// Main thread; nothing throws.
#pragma once

#include <QAbstractButton>

namespace ostrel {

class KitEase;

class KitToggle final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { switchTrack, checkBox };

    // The theme's switch and check box show `label`; the page kit's switch shows none.
    KitToggle(Kind kind, const QString& label = {}, QWidget* parent = nullptr);

    void setOn(bool on);
    [[nodiscard]] bool isOn() const { return m_on; }
    [[nodiscard]] Kind kind() const { return m_kind; }
    // The knob's place from 0 (leading, off) to 1 (trailing, on), while it eases.
    [[nodiscard]] double knobPosition() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The track or box, without the label.
    [[nodiscard]] QRectF controlRect() const;

    Kind m_kind;
    bool m_on = false;
    KitEase* m_knob;
};

} // namespace ostrel
