// The small indeterminate progress indicator: a quarter arc turning once a second in the theme's
// muted colour, drawn only while shown. Main thread; nothing throws.
#pragma once

#include <QWidget>

class QTimer;

namespace ostrel {

class BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(double side = 16, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double m_side;
    int m_angle = 0;
    QTimer* m_timer;
};

} // namespace ostrel
