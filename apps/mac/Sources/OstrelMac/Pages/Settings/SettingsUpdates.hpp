// The settings page's updates section: the status of the last check with "Install update" and
// "Check now", then the install line, the release notes, the update preferences (shown, never
// changed here) and what the two buttons do. It keeps no state: it redraws from the update
// session on each of its changes, and starts checks and installs only through it. Main thread;
// nothing throws.
#pragma once

#include "Update/UpdateReport.hpp"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace ostrel {

class KitButton;
class SettingsRow;
class UpdateSession;

class SettingsUpdates final : public QWidget {
    Q_OBJECT
public:
    SettingsUpdates(UpdateSession& updates, QWidget* parent = nullptr);

    void setPrefs(const UpdatePrefs& prefs);

private:
    void refresh();

    QPointer<UpdateSession> m_updates;
    UpdatePrefs m_prefs;
    SettingsRow* m_row;
    QLabel* m_status;
    KitButton* m_install;
    KitButton* m_check;
    QLabel* m_installLine;
    QLabel* m_notes;
    QLabel* m_prefsLine;
};

} // namespace ostrel
