// The quick page's review of the take that just stopped: a bar with the take's title, its file
// actions, "Share link", "Export file" and Close/Save (both end the review, neither touches the
// file); under it the movie's damage, as the movie is each time the page shows it (the player then
// shows the movie as it is too), and the export's and the share's outcomes; below them the
// transcript column, the page's one player with the kit's speed, volume and mute controls over
// the clip board, and the inspector of clicks, zooms, motion and sharing. The review's other
// state lives in its QuickReviewModel, the window's when it gives one, which then outlives the
// pane with the work started from it. The pane lives as long as its page, so the volume survives
// leaving and re-entering review; the menu rate and the mute are reset on leaving. Shortcut words
// reach it only while it is shown and its window is the focused one. Main thread; the player must
// outlive the pane.
#pragma once

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Platform/Media/MediaPlayer.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/ClickEvent.hpp"
#endif

#include "Pages/Quick/QuickReviewModel.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace ostrel {

class CaptureController;
class Clipboard;
class ElidedLine;
class WrappedNote;
class KitButton;
class PlaybackView;
class QuickReviewClips;
class QuickReviewInspector;
class QuickReviewTranscript;
class RecoveryController;
class TakeSpeedControls;
class TakeTransport;
class TakeVolumeControls;
class WindowRegistry;
class Workspace;

class QuickReviewPane final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<NotificationCenter> notifications; // none: no shortcut reaches the pane
        Clipboard* clipboard = nullptr;
        Workspace* workspace = nullptr;
        // The share's transport and upload wake-up; none: the application's own.
        std::function<std::shared_ptr<ShareTransport>()> makeTransport;
        std::function<void(const LegacyPaths&)> resumeUploads;
        // The window's review, which outlives the pane with the work it started; none: the pane's
        // own, made with the services above.
        QuickReviewModel* model = nullptr;
    };

    // `captures` tells the take under review and ends it; shortcut words count only while
    // `windows` says the pane's window is focused.
    QuickReviewPane(MediaPlayer& player, CaptureController& captures, RecoveryController& recovery,
        const WindowRegistry& windows, std::string windowID, Services services, QWidget* parent = nullptr);
    ~QuickReviewPane() override;

    // Shows `movie`: on first showing and on a change of take, loads it into the player paused.
    void review(const std::filesystem::path& movie);
    // The review gave way to the capture view: pause, menu rate back to 1×, sound back on.
    void leave();
    [[nodiscard]] bool reviewing() const { return m_reviewing; }

    // The shortcut words of the take player; others are ignored.
    void command(const std::string& word);
    void pressPlay(bool playing);
    void pressSpace();
    void shuttle(const std::string& word);
    void jump(const std::string& direction);
    // Writes "<stem>-export.mp4" beside the take in the background; the note then says where.
    void exportFile();
    [[nodiscard]] bool exporting() const { return m_model->exporting(); }
    [[nodiscard]] KitButton* exportButton() const { return m_export; }
    // Shown while an export runs, beside the export button.
    [[nodiscard]] KitButton* cancelExportButton() const { return m_cancelExport; }
    // The last export's whole failure sentence (shown beside the buttons on one line, cut at its
    // end when too long); empty when hidden.
    [[nodiscard]] QString exportFailureText() const;
    // The movie's damage as the line under the bar says it; empty when hidden (also while the
    // export's failure beside its button says the same).
    [[nodiscard]] QString damageText() const;
    // Beside the buttons: "Exporting…" while an export or a share runs, then the last export's
    // success ("Exported to …"), whole (the line itself cuts a long path); empty when hidden.
    [[nodiscard]] QString exportStatusText() const;
    [[nodiscard]] QString shareStatusText() const;
    [[nodiscard]] KitButton* shareButton() const { return m_share; }
    [[nodiscard]] QuickReviewModel& model() const { return *m_model; }
    [[nodiscard]] QuickReviewTranscript* transcriptColumn() const { return m_transcript; }
    [[nodiscard]] QuickReviewClips* clipsCard() const { return m_clips; }
    [[nodiscard]] QuickReviewInspector* inspector() const { return m_inspector; }
    [[nodiscard]] std::uint64_t playerMs() const;

    [[nodiscard]] QString title() const;
    [[nodiscard]] const std::filesystem::path& movie() const { return m_movie; }
    [[nodiscard]] float menuRate() const { return m_menuRate; }
    [[nodiscard]] float loudness() const { return m_loudness; }
    [[nodiscard]] bool silenced() const { return m_silenced; }
    [[nodiscard]] const std::string& fileNote() const { return m_model->fileNote(); }
    [[nodiscard]] const std::vector<ClickEvent>& clicks() const { return m_model->reviewClicks(); }
    [[nodiscard]] TakeTransport& transport() const { return *m_transport; }
    [[nodiscard]] TakeSpeedControls* speed() const { return m_speed; }
    [[nodiscard]] TakeVolumeControls* volume() const { return m_volume; }
    [[nodiscard]] KitButton* muteButton() const { return m_mute; }
    [[nodiscard]] PlaybackView* playback() const { return m_view; }

protected:
    // A narrower transcript and centre margins where the page is narrow, and a player no taller
    // than its picture's frame.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The close and Save buttons end the review through the controller.
    struct ReviewBar {
        QWidget* bar;
        QWidget* notes; // under the bar
        QAbstractButton* close;
        QAbstractButton* save;
    };
    [[nodiscard]] ReviewBar buildBar();
    [[nodiscard]] QVBoxLayout* buildCentre();
    [[nodiscard]] QWidget* buildInspectorColumn();
    void show(const std::filesystem::path& movie);
    void applyPlayback();
    void present();
    void setNote(std::string note);
    void pickLevel(float level);
    [[nodiscard]] std::filesystem::path recordingFolder() const;

    MediaPlayer& m_player;
    TakeTransport* m_transport;
    QPointer<CaptureController> m_captures;
    QPointer<const WindowRegistry> m_windows;
    std::string m_windowID;
    Services m_services;
    NotificationCenter::Token m_shortcuts = 0;
    bool m_reviewing = false;
    std::filesystem::path m_movie;
    float m_menuRate = 1;
    float m_loudness = 1;
    bool m_silenced = false;
    QuickReviewModel* m_model;
    ElidedLine* m_title;
    PlaybackView* m_view;
    TakeSpeedControls* m_speed;
    TakeVolumeControls* m_volume;
    QWidget* m_fullscreen = nullptr;
    KitButton* m_mute;
    KitButton* m_export = nullptr;
    KitButton* m_cancelExport = nullptr;
    WrappedNote* m_exportFailure = nullptr;
    WrappedNote* m_damage = nullptr;
    WrappedNote* m_exportStatus = nullptr;
    WrappedNote* m_shareStatus = nullptr;
    KitButton* m_share = nullptr;
    QuickReviewTranscript* m_transcript = nullptr;
    QVBoxLayout* m_centre = nullptr;
    QuickReviewClips* m_clips = nullptr;
    QuickReviewInspector* m_inspector = nullptr;
};

} // namespace ostrel
