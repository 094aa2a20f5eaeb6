// What the settings page decides without widgets: which pane shows, how the pane follows and
// writes the window's settings tab, and which loaders run when the page opens, when a pane is
// chosen, when the application comes to the front and when the share account changes. The
// loaders themselves are the page's (they read the stores); the model only says when.
//
// Opening runs, in order: the update preferences, the shortcut drafts, the recording folder and
// cloud settings with the sharing state after them, the brand kits, the permission rows and the
// speech model status; when the tab opens another pane than the current one, that pane's change
// follows. Choosing "Cloud & sharing" reloads the recording and sharing state and
// "Transcription" the model status, neither writing the tab; every other pane writes its tab
// when it differs and runs its own loader. Choosing the shown pane runs nothing.
//
// Main thread; nothing throws (loaders catch their own failures).
#pragma once

#include "App/SettingsPane.hpp"

#include <QObject>

#include <functional>

namespace ostrel {

class SettingsPageModel final : public QObject {
    Q_OBJECT
public:
    enum class Loader { prefs, drafts, recording, sharing, brand, permissions, model };
    using Run = std::function<void(Loader loader)>;

    // `tab` is the window's, and outlives the model.
    SettingsPageModel(SettingsTab& tab, Run run, QObject* parent = nullptr);

    [[nodiscard]] SettingsPane pane() const { return m_pane; }
    [[nodiscard]] SettingsTab tab() const { return m_tab; }

    void open();
    void choose(SettingsPane pane);
    // Somebody else wrote the window's tab.
    void tabChanged();
    void applicationActivated();
    // "ostrel.sign-in" or "ostrel.account" arrived.
    void sharingChanged();

signals:
    void paneChanged(SettingsPane pane);

private:
    void change(SettingsPane pane);
    void reloadRecording();

    SettingsTab& m_tab;
    Run m_run;
    SettingsPane m_pane = SettingsPane::general;
};

} // namespace ostrel
