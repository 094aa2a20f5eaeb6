// The content of a main window. Each main window is a studio of its own: the view makes the
// window's capture objects (screen preview with its compositor, camera and microphone, second
// camera, source board) and a random window id, keeps them while the window is open, and shows the
// navigation rail beside the page the controller keeps for the window, with the recovery banner
// and the note of a take that went wrong over it. It registers the window with the controller and the delegate when it appears and hands
// its stop to a background thread when it disappears, and it opens and closes the prompter window
// as the controller wants. Main thread.
#pragma once

#include "App/SettingsPane.hpp"
#include "App/SettingsTab.hpp"
#include "App/ShellModel.hpp"
#include "Controllers/StudioMenu.hpp"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGridLayout;

namespace ostrel {

class AudioOutputs;
class EditorPageModel;
class LibraryPageModel;
class MediaPlayer;
class LiveBubbleHost;
class NavRailView;
class PaperCard;
class QuickPage;
class QuickReviewModel;
class SectionPage;
class ShellStartup;
class TakeNoteBanner;
struct ShellServices;

class ShellView final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize minimum {960, 640};

    ShellView(ShellServices& services, QWidget* parent = nullptr);
    ~ShellView() override;

    [[nodiscard]] const std::string& windowID() const { return m_windowID; }
    [[nodiscard]] const WindowStudio& studio() const { return m_studio; }
    // The page frame of a section whose own page is not built; none on the studio and looks pages.
    [[nodiscard]] SectionPage* page() const;
    // The quick section's page; none while another section shows.
    [[nodiscard]] QuickPage* quickPage() const;
    [[nodiscard]] QWidget* pageWidget() const { return m_page; }
    [[nodiscard]] bool showsRecoveryBanner() const;
    [[nodiscard]] bool showsTakeNote() const;
    [[nodiscard]] LiveBubbleHost* bubbleHost() const { return m_bubbleHost; }
    [[nodiscard]] SettingsTab& settingsTab() { return m_settingsTab; }

    // The window's content appeared: registers it and starts its tasks. The look restore runs on
    // the first appearance only.
    void appear();
    // The window's content disappeared: deregisters it and stops its output in the background.
    void disappear();
    // The window became the key window.
    void becameKey();

private:
    void refresh();
    void showPage(ShellSection section);
    // A page's speech model advice ("Open Settings"): the settings section on its Transcription pane.
    void openTranscriptionSettings();
    [[nodiscard]] EditorPageModel& editorModel();
    [[nodiscard]] QuickReviewModel& quickReviewModel();
    [[nodiscard]] LibraryPageModel& libraryModel();
    [[nodiscard]] QWidget* makeGoLivePage(QWidget* parent);

    ShellServices& m_services;
    QPointer<StudioMenu> m_menu;
    std::string m_windowID;
    WindowStudio m_studio;
    SettingsTab m_settingsTab = SettingsTab::updates;
    // The pane the next settings page opens on, when a page asked for one (the editor's speech
    // model advice opens Transcription); none: the window's tab decides.
    std::optional<SettingsPane> m_settingsOpening;
    bool m_openedOnLook = false;
    bool m_appeared = false;
    std::optional<ShellSection> m_section;
    std::optional<bool> m_prompterOpen;

    NavRailView* m_rail;
    QGridLayout* m_pageArea;
    QWidget* m_page = nullptr;
    // Pages switched away from, waiting for their deferred delete.
    std::vector<QPointer<QWidget>> m_leaving;
    // The editor's state lives as long as the window; its page comes and goes with the section.
    EditorPageModel* m_editor = nullptr;
    // So is the Quick review's, with the exports, shares and transcriptions it started.
    QuickReviewModel* m_quickReview = nullptr;
    // So is the library's, with its player and card pictures.
    std::unique_ptr<AudioOutputs> m_libraryOutputs;
    std::unique_ptr<MediaPlayer> m_libraryPlayer;
    LibraryPageModel* m_library = nullptr;
    PaperCard* m_banner;
    TakeNoteBanner* m_takeNote;
    LiveBubbleHost* m_bubbleHost;
    ShellStartup* m_startup;
};

} // namespace ostrel
