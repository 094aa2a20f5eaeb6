// The settings page's "Shortcuts" pane: one field per studio action holding its chord as typed
// (the draft), saved through the library store when the field is left or Return is pressed, with
// the store's refusal in the note line, and "Reset to defaults". After a save or reset the studio
// controller re-reads the bindings, so the chord works at once, as a global hot key too. Where the
// hot keys cannot reach the studio from other applications, a line under the hint says why; where
// the desktop chose the keys itself, a line names the keys it bound for each action, following the
// desktop's changes while the pane is shown.
//
// Leaving a field commits it from the event loop rather than inside the focus change: "Reset to
// defaults" takes the focus first and restores the drafts before that commit runs, which then
// finds nothing to save, so a pending edit is dropped. The saved chords are read off the main
// thread (SettingsOffersRead) and kept: a commit compares the field with them, and a save or reset
// shows the chords its edit returned. Main thread; nothing throws.
#pragma once

#include "Pages/Settings/SettingsOffersRead.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"

#include <QWidget>

#include <map>
#include <string>
#include <vector>

class QLabel;

namespace ostrel {

class KitField;
class NoteLine;
struct LibraryShortcut;
struct LibraryView;

class SettingsShortcutsPane final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsShortcutsPane(SettingsPaneContext& context, QWidget* parent = nullptr);

    // Reads the saved chords; once they land every field shows its action's, and unsaved drafts are
    // lost.
    void reloadDrafts();
    void commit(const std::string& action);
    void resetShortcuts();

    [[nodiscard]] QString draft(const std::string& action) const;
    [[nodiscard]] QString note() const { return m_noteText; }
    // Why the hot keys work only in the studio's windows; empty where they work everywhere.
    [[nodiscard]] QString hotKeyLimit() const;
    // The keys the desktop bound, as the pane shows them; empty where it bound none of its own.
    [[nodiscard]] QString desktopKeys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] std::string savedKeys(const std::string& action) const;
    void showStored(const LibraryView& stored);
    void showDrafts(const std::vector<LibraryShortcut>& saved);
    // What was done in the calm colour, a refusal in amber.
    void setNote(const QString& text, bool done = false);
    void showHotKeyLimit();
    void showDesktopKeys();

    SettingsPaneContext& m_context;
    SettingsOffersRead m_read {m_context};
    std::map<std::string, std::string> m_saved; // the stored chords, by action
    std::map<std::string, KitField*> m_fields;
    QString m_noteText;
    NoteLine* m_note;
    QLabel* m_limit;
    QLabel* m_desktopKeys;
    std::map<std::string, std::string> m_shownTriggers;
};

} // namespace ostrel
