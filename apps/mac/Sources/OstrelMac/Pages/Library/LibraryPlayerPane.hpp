// The main area while a take is open: a bar with the way back, the take's title and its file
// actions and Share; the player column (the picture with its markers, the speed, volume and full
// screen controls, the "Click N of M" line and the page's message); and the inspector with the
// Name section, a session's Tracks (only for a take recorded as one), the Folder, Share and Clicks
// sections and the page's notes. The pane keeps no state: it draws the window's LibraryPageModel
// and hands every press to it. Lists (track rows, folder chips, upload rows, click rows) are
// rebuilt only when what they show changed, so a refresh leaves them be.
// Main thread; the model (and its player) must outlive the pane.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Library/LibraryPageTexts.hpp"
#include "Share/UploadJob.hpp"
#endif

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace ostrel {

class ElidedLine;
class KitButton;
class InspectorSection;
class KitField;
class LibraryPageModel;
class MarkerLegendToggles;
class NoteLine;
class PageNotes;
class PlaybackView;
class ShareAccountControls;
class ShareLinkRow;
class TakeSpeedControls;
class TakeVolumeControls;

class LibraryPlayerPane final : public QWidget {
    Q_OBJECT
public:
    explicit LibraryPlayerPane(LibraryPageModel& model, QWidget* parent = nullptr);

    [[nodiscard]] ElidedLine* title() const { return m_title; }
    [[nodiscard]] KitButton* backButton() const { return m_back; }
    [[nodiscard]] KitButton* revealButton() const { return m_reveal; }
    [[nodiscard]] KitButton* copyButton() const { return m_copy; }
    [[nodiscard]] KitButton* trashButton() const { return m_trash; }
    [[nodiscard]] KitButton* shareButton() const { return m_share; }
    [[nodiscard]] PlaybackView* playback() const { return m_view; }
    [[nodiscard]] TakeSpeedControls* speed() const { return m_speed; }
    [[nodiscard]] TakeVolumeControls* volume() const { return m_volume; }
    [[nodiscard]] QLabel* placeLine() const { return m_place; }
    [[nodiscard]] NoteLine* messageLine() const { return m_message; }
    [[nodiscard]] KitField* nameField() const { return m_name; }
    [[nodiscard]] KitButton* renameButton() const { return m_rename; }
    [[nodiscard]] InspectorSection* trackSection() const { return m_trackSection; }
    [[nodiscard]] QWidget* trackRows() const { return m_tracks; }
    [[nodiscard]] ShareAccountControls* account() const { return m_account; }
    [[nodiscard]] ShareLinkRow* linkRow() const { return m_link; }
    [[nodiscard]] NoteLine* shareNote() const { return m_shareNote; }
    [[nodiscard]] QWidget* uploadRows() const { return m_uploads; }
    [[nodiscard]] NoteLine* uploadQueueProblem() const { return m_queueProblem; }
    [[nodiscard]] MarkerLegendToggles* legend() const { return m_legend; }
    [[nodiscard]] QWidget* clickRows() const { return m_clicks; }
    [[nodiscard]] PageNotes* notes() const { return m_notes; }

protected:
    void showEvent(QShowEvent* event) override;
    // Beside the inspector in a narrow window the player's sides narrow, so that its controls fit.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildBar();
    QWidget* buildPlayer();
    QWidget* buildInspector();
    // The inspector's sections, top to bottom, in `content`.
    [[nodiscard]] QWidget* buildNameSection(QWidget& content);
    [[nodiscard]] QWidget* buildTrackSection(QWidget& content);
    [[nodiscard]] QWidget* buildFolderSection(QWidget& content);
    [[nodiscard]] QWidget* buildShareSection(QWidget& content);
    [[nodiscard]] QWidget* buildClickSection(QWidget& content);
    void refresh();
    void rebuildTracks();
    void rebuildFolders();
    void rebuildUploads();
    void rebuildClicks();

    QPointer<LibraryPageModel> m_model;
    QVBoxLayout* m_playerColumn = nullptr;
    QWidget* m_inspector = nullptr;
    KitButton* m_back = nullptr;
    QLabel* m_backText = nullptr;
    ElidedLine* m_title = nullptr;
    KitButton* m_reveal = nullptr;
    KitButton* m_copy = nullptr;
    KitButton* m_trash = nullptr;
    KitButton* m_share = nullptr;
    PlaybackView* m_view = nullptr;
    TakeSpeedControls* m_speed = nullptr;
    TakeVolumeControls* m_volume = nullptr;
    QLabel* m_place = nullptr;
    NoteLine* m_message = nullptr;
    KitField* m_name = nullptr;
    KitButton* m_rename = nullptr;
    InspectorSection* m_trackSection = nullptr;
    QWidget* m_tracks = nullptr;
    QWidget* m_folders = nullptr;
    ShareAccountControls* m_account = nullptr;
    ShareLinkRow* m_link = nullptr;
    NoteLine* m_shareNote = nullptr;
    QWidget* m_uploads = nullptr;
    NoteLine* m_queueProblem = nullptr;
    MarkerLegendToggles* m_legend = nullptr;
    QWidget* m_clicks = nullptr;
    PageNotes* m_notes = nullptr;
    std::optional<std::vector<LibraryPageTexts::TrackLine>> m_tracksShown;
    std::optional<QString> m_foldersShown;
    std::optional<std::vector<UploadJob>> m_uploadsShown;
    std::optional<QString> m_clicksShown;
};

} // namespace ostrel
