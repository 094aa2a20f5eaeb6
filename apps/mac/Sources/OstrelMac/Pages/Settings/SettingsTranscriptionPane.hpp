// The settings page's "Transcription" pane: whether the speech model is on this machine and
// where, and the three ways to get it (download with a progress line and "Cancel", locate a
// folder by hand, download again). It keeps nothing itself: it draws the application's one
// download state (SpeechDownloads), so a download started here runs on, and shows, after the
// page is gone. The status search, the download and the folder check run in the background and
// reach the state through the main loop. Main thread; nothing throws.
#pragma once

#include "Pages/Settings/SettingsPaneKit.hpp"

#include <QWidget>

class QLabel;

namespace ostrel {

class KitButton;
class NoteLine;
class StatusLabel;
struct ParakeetDownloadContext;

class SettingsTranscriptionPane final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsTranscriptionPane(SettingsPaneContext& context, QWidget* parent = nullptr);

    // Determines the model's status again, unless a download runs.
    void refreshModel();
    void startModelDownload();
    void locateModel();

private:
    void redraw();
    [[nodiscard]] ParakeetDownloadContext downloadContext() const;

    SettingsPaneContext& m_context;
    StatusLabel* m_ready;
    QLabel* m_path;
    QLabel* m_missing;
    QLabel* m_progress;
    KitButton* m_cancel;
    QWidget* m_idle;
    KitButton* m_download;
    KitButton* m_redownload;
    NoteLine* m_note;
};

} // namespace ostrel
