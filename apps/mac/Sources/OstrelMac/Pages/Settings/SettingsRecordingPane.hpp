// The settings page's "Recording" pane: the recording folder (shown with the home folder as "~",
// revealed, chosen or typed and saved through the library store), and the studio controller's
// Quick count-down switch, which is not stored. A folder that holds no catalog yet starts its
// own; takes already recorded stay where they are. The note line is the one the cloud pane
// shares. The folder in use is read off the main thread (SettingsOffersRead). Main thread; nothing
// throws.
#pragma once

#include "Pages/Settings/SettingsOffersRead.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"

#include <QWidget>

namespace ostrel {

class KitField;
class KitToggle;
class NoteLine;
class RowValue;

class SettingsRecordingPane final : public QWidget {
    Q_OBJECT
public:
    SettingsRecordingPane(SettingsPaneContext& context, SettingsSharedNote& note, QWidget* parent = nullptr);

    // Reads the folder in use, which the draft becomes once it lands.
    void reloadFolder();
    void saveFolder();
    void chooseFolder();
    void revealFolder();

    [[nodiscard]] QString folderDraft() const;
    // The "Save takes to" text of the folder in force, whatever the field holds: "Not set",
    // "~/..." or the path.
    [[nodiscard]] QString shownFolder() const;

signals:
    // A folder was saved: the shortcut drafts come from its catalog now.
    void folderSaved();

private:
    // The folder read or saved, in the row and in the field.
    void showFolder(const QString& inForce);

    SettingsPaneContext& m_context;
    SettingsOffersRead m_read {m_context};
    SettingsSharedNote& m_note;
    RowValue* m_folder;
    KitToggle* m_countdown;
    KitField* m_path;
    NoteLine* m_noteLine;
    QString m_inForce;
};

} // namespace ostrel
