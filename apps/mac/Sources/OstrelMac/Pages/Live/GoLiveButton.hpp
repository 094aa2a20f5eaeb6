// The button that starts and stops publishing to the live destinations: "Go live", "Starting"
// (pressable, but a press does nothing) and "Live". The page sets the three flags and hands in
// the start and stop; the phase, the enablement and the label are GoLiveChrome's reading. Main
// thread.
#pragma once

#include "App/StudioChrome.hpp"

#include <QAbstractButton>

#include <functional>

class QTimer;

namespace ostrel {

class KitEase;

class GoLiveButton final : public QAbstractButton {
    Q_OBJECT
public:
    GoLiveButton(std::function<void()> onStart, std::function<void()> onStop, QWidget* parent = nullptr);
    void setState(bool starting, bool publishing, bool canStart, const QString& help);
    [[nodiscard]] const GoLiveReading& reading() const { return m_reading; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& pos) const override;

private:
    void press();

    std::function<void()> m_onStart;
    std::function<void()> m_onStop;
    GoLiveReading m_reading;
    KitEase* m_hover;
    QTimer* m_spin; // turns the spinner and pulses the live dot
    int m_frame = 0;
};

} // namespace ostrel
