// The content of the "Software Update" window: it checks for updates the moment it is shown and
// whenever "ostrel.check-for-updates" arrives, shows the update session's state in the texts of
// the update desk, and offers "Install and Relaunch" (the window's default button: Return presses
// it) or "Check Again". It keeps no state of its own; closing it stops nothing, since the work
// belongs to the session. Main thread; nothing throws.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

class QLabel;

namespace ostrel {

class BusyIndicator;
class KitButton;
class NotificationCenter;
class UpdateSession;

class UpdateCheckWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "software-update";
    static constexpr const char* checkForUpdatesName = "ostrel.check-for-updates";

    UpdateCheckWindow(UpdateSession& updates, std::shared_ptr<NotificationCenter> notifications,
        QWidget* parent = nullptr);
    ~UpdateCheckWindow() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    UpdateSession& m_updates;
    std::shared_ptr<NotificationCenter> m_notifications;
    std::uint64_t m_observer = 0;
    BusyIndicator* m_spinner;
    QLabel* m_status;
    QLabel* m_notes;
    QLabel* m_progress;
    QLabel* m_checkError;
    KitButton* m_install;
    KitButton* m_checkAgain;
};

} // namespace ostrel
