// The in-window view of a broadcast's live alerts: one card per current alert with "Retry" (for
// an alert about one destination) and "Dismiss", and an amber note when system notifications are
// refused. It keeps nothing of its own and redraws at every change of its controller. Main
// thread; nothing throws.
#pragma once

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ostrel {

class LiveAlerts;
struct LiveWatchdogAlert;
class NoteLine;

class LiveAlertBanners final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* deniedNote = "Live notifications are off. Alerts still appear in Live.";

    explicit LiveAlertBanners(std::shared_ptr<LiveAlerts> controller, QWidget* parent = nullptr);
    ~LiveAlertBanners() override;
    LiveAlertBanners(const LiveAlertBanners&) = delete;
    LiveAlertBanners& operator=(const LiveAlertBanners&) = delete;

    [[nodiscard]] const std::shared_ptr<LiveAlerts>& controller() const { return m_controller; }

private:
    void redraw();
    QWidget* makeRow(const LiveWatchdogAlert& alert);

    std::shared_ptr<LiveAlerts> m_controller;
    int m_observer = 0;
    QVBoxLayout* m_rows;
    NoteLine* m_note;
};

} // namespace ostrel
