// The settings section of a main window: a 240 pt navigation column with the seven panes and the
// installed version, and a scrolling column that shows the chosen pane. The page is built anew
// each time the section shows and keeps nothing of its own but the window's settings tab, which
// it reads to pick the pane it opens on and writes back as panes are chosen (SettingsPageModel).
// While shown it re-reads the permission rows when the application comes to the front and the
// sharing state on "ostrel.sign-in" and "ostrel.account".
//
// Every pane is built with the page and lives as long as it, holding its drafts and notes; only
// the chosen one shows. Main thread; nothing throws.
#pragma once

#include "App/SettingsPane.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"
#include "Update/UpdateReport.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QVBoxLayout;

namespace ostrel {

class BackgroundTasks;
class FileManager;
class Keychain;
class MainExecutor;
class NotificationCenter;
class NoteLine;
class Permissions;
class SettingsBrandPane;
class SettingsCloudPane;
class SettingsGeneralPane;
class SettingsPageModel;
class SettingsRecordingPane;
class SettingsShortcutsPane;
class SettingsTranscriptionPane;
class SpeechDownloads;
class UpdateSession;
class Workspace;

class SettingsPage final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        SettingsStudio studio;
        UpdateSession& updates;
        SettingsTab& tab; // the window's; outlives the page
        std::shared_ptr<NotificationCenter> notifications;
        // Opens a web page (the About pane's links); none: the desktop's browser.
        std::function<void(const std::string& url)> openURL;
        FileManager* fileManager = nullptr; // none: the process's
        // Every member below left unset takes the application's own.
        Permissions* permissions = nullptr; // none: the machine's, read afresh
        Keychain* keychain = nullptr;
        BackgroundTasks* background = nullptr;
        MainExecutor* main = nullptr;
        FolderChooser chooseFolder; // none: the desktop's folder dialog
        Workspace* workspace = nullptr;
        SpeechDownloads* downloads = nullptr; // none: the application's one
        std::function<ParakeetHub()> hub;    // none: the build's, as the environment overrides it
        ShareKitServices share;              // the account bar's; unset members as it fills them
    };

    explicit SettingsPage(Services services, QWidget* parent = nullptr);
    ~SettingsPage() override;

    [[nodiscard]] SettingsPageModel& model() const { return *m_model; }
    [[nodiscard]] SettingsPane pane() const;
    [[nodiscard]] const UpdatePrefs& prefs() const { return m_prefs; }

    [[nodiscard]] SettingsGeneralPane& general() const { return *m_general; }
    [[nodiscard]] SettingsRecordingPane& recording() const { return *m_recording; }
    [[nodiscard]] SettingsShortcutsPane& shortcuts() const { return *m_shortcuts; }
    [[nodiscard]] SettingsBrandPane& brand() const { return *m_brand; }
    [[nodiscard]] SettingsCloudPane& cloud() const { return *m_cloud; }
    [[nodiscard]] SettingsTranscriptionPane& transcription() const { return *m_transcription; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QWidget* buildNavigation();
    [[nodiscard]] QWidget* buildContent();
    void buildPanes(QWidget& column);
    void showPane(SettingsPane pane);
    void run(int loader);
    [[nodiscard]] QWidget* buildAbout();

    Services m_services;
    std::unique_ptr<SettingsPaneContext> m_context;
    SettingsSharedNote m_recordingNote;
    SettingsPageModel* m_model;
    UpdatePrefs m_prefs;
    bool m_opened = false;
    std::map<SettingsPane, QWidget*> m_buttons;
    std::map<SettingsPane, QWidget*> m_panes;
    QVBoxLayout* m_content;
    NoteLine* m_damagedSettings = nullptr;
    SettingsGeneralPane* m_general = nullptr;
    SettingsRecordingPane* m_recording = nullptr;
    SettingsShortcutsPane* m_shortcuts = nullptr;
    SettingsBrandPane* m_brand = nullptr;
    SettingsCloudPane* m_cloud = nullptr;
    SettingsTranscriptionPane* m_transcription = nullptr;
    std::uint64_t m_signInObserver = 0;
    std::uint64_t m_accountObserver = 0;
};

} // namespace ostrel
