// The editor section of a main window: the take picker while no take is open, else the take (or
// the edit it owns) with the transcript column, its tool row, the timeline area and the inspector
// column (click zooms, suggestions, motion, clicks, cut); the top
// bar above both with the way back, the take menu, the page's message and the page-wide actions
// (undo, add take, export). The add-take sheet is a modal dialog over the page.
//
// A thin view of its EditorPageModel: it shows the model's state after every change and sends the
// presses to it. While shown it reloads the model every 3 seconds. Main thread.
#pragma once

#include "Takes/TakeFile.hpp"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QDialog;
class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace ostrel {

class EditorInspector;
class EditorTakeMenu;
class ElidedLine;
class WrappedNote;
class LazyItems;
class EditorPageModel;
class EditorTimeline;
class EditorToolRow;
class TranscriptColumn;
class KitButton;
class KitField;
class MediaPlayer;
class NotificationCenter;
class PlayheadClock;

class EditorPage final : public QWidget {
    Q_OBJECT
public:
    // What the timeline plays through: its player (the studio's FFmpeg player by default) and the
    // notifications its transport shortcuts arrive by (none: no shortcuts).
    struct Playback {
        std::function<std::unique_ptr<MediaPlayer>()> makePlayer;
        std::shared_ptr<NotificationCenter> notifications;
    };

    explicit EditorPage(EditorPageModel& model, QWidget* parent = nullptr);
    EditorPage(EditorPageModel& model, Playback playback, QWidget* parent = nullptr);
    ~EditorPage() override;

    [[nodiscard]] EditorPageModel& model() const { return m_model; }
    [[nodiscard]] QDialog* addTakeSheet() const { return m_sheet; }
    [[nodiscard]] EditorTimeline* timeline() const { return m_timeline; }
    [[nodiscard]] PlayheadClock& clock() const { return *m_clock; }
    [[nodiscard]] EditorInspector* inspector() const { return m_inspector; }
    [[nodiscard]] TranscriptColumn* transcript() const { return m_transcript; }
    [[nodiscard]] EditorToolRow* tools() const { return m_tools; }

signals:
    // The transcript card's "Open Settings": the window shows its settings section.
    void openSettingsRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Narrower side margins and transcript where the page is narrow, so the centre keeps room for
    // the transport and the tools.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildTopBar();
    QWidget* buildNoteStrip();
    QWidget* buildPicker();
    QWidget* buildEditor();
    QWidget* buildCutSection();
    void buildSheet();
    // The take menu's items, from the takes the page lists now.
    void refresh();
    void refreshPicker();
    void refreshSheet();
    QWidget* buildTimeline(QWidget* parent);
    void refreshTimeline();

    EditorPageModel& m_model;
    Playback m_playback;
    PlayheadClock* m_clock;
    EditorTimeline* m_timeline = nullptr;
    QTimer* m_reloads;
    QStackedWidget* m_body = nullptr;
    KitButton* m_back = nullptr;
    ElidedLine* m_breadcrumb = nullptr;
    KitButton* m_takeMenuButton = nullptr;
    EditorTakeMenu* m_takeMenu = nullptr;
    WrappedNote* m_message = nullptr;
    WrappedNote* m_damage = nullptr;
    KitButton* m_undo = nullptr;
    KitButton* m_addTake = nullptr;
    KitButton* m_transcribe = nullptr;
    KitButton* m_export = nullptr;
    KitButton* m_cancelExport = nullptr;
    WrappedNote* m_exportFailure = nullptr;
    WrappedNote* m_exportDone = nullptr;
    QVBoxLayout* m_centreColumn = nullptr;
    TranscriptColumn* m_transcript = nullptr;
    EditorToolRow* m_tools = nullptr;
    EditorInspector* m_inspector = nullptr;
    QLabel* m_noTakes = nullptr;
    LazyItems* m_rows = nullptr;
    std::vector<TakeFile> m_pickerTakes;
    QLabel* m_pickerNote = nullptr;
    ElidedLine* m_takeTitle = nullptr;
    QLabel* m_exportNote = nullptr;
    KitField* m_trimStart = nullptr;
    KitField* m_trimEnd = nullptr;
    KitField* m_bubbleX = nullptr;
    KitField* m_bubbleY = nullptr;
    QDialog* m_sheet = nullptr;
    QLabel* m_sheetLine = nullptr;
    QLabel* m_sheetEmpty = nullptr;
    LazyItems* m_sheetRows = nullptr;
    std::vector<TakeFile> m_sheetTakes;
};

} // namespace ostrel
