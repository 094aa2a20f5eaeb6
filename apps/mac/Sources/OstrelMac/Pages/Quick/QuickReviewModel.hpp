// The state of one quick page's review, apart from its player controls: the page's one note and
// the take it belongs to, export and share with their job token, the share fields and the sign-in,
// the transcript, the clip board and its typed bounds, and the recorded clicks with the zoom
// draft, the kind filter, the legend, the motion summary and the zoom undo history. The review's
// widgets show it and send intents; every edit goes through the take editor's operations, and the
// lists are read back from the take's side files afterwards.
//
// The window keeps its review's model while it is open, so work started from the review goes on
// when the page goes: export, share and transcription run detached on copies, as jobs of the
// studio's RunningJobs, and come back through the main executor; a result is dropped when a newer
// job owns the page or when the take under review changed. A job outlives the window too: when
// the window closed meanwhile, its outcome waits in RunningJobs, and the review of any window
// that shows its take says it as its own. The pane on screen lends the model its player for
// seeks. Everything else runs to completion on the main thread. Nothing throws out of an intent:
// failures become the note. Main thread.
#pragma once

#include "Speech/SpeechDesk.hpp"

// The media and edit headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Editor/ClickKindFilter.hpp"
#include "Editor/ClickZoom.hpp"
#include "Editor/ClickZoomDraft.hpp"
#include "Editor/ClickZoomHistory.hpp"
#include "Editor/MarkerLegend.hpp"
#include "Editor/ReviewClips.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Support/FileStamp.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"
#include "Takes/TranscriptStatus.hpp"
#endif

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class CaptureController;
class Clipboard;
class RecoveryController;
class ShareTransport;
class TakeTransport;
class Workspace;
struct LegacyPaths;

class QuickReviewModel final : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<NotificationCenter> notifications; // none: no sign-in heard, no upload posted
        Clipboard* clipboard = nullptr;                     // none: the desktop's
        Workspace* workspace = nullptr;                     // none: the desktop's
        // The transport of one share; none: the system's own HTTPS transport.
        std::function<std::shared_ptr<ShareTransport>()> makeTransport;
        // Wakes the upload service after a share queued its row; none: UploadService::shared().
        std::function<void(const LegacyPaths&)> resumeUploads;
    };

    // "The words were not saved: " before the store's failure.
    static constexpr std::string_view wordsNotSaved = "The words were not saved: ";
    static constexpr std::string_view transcriptEnd = "Words stay with the onboard transcriber.";

    // `captures` tells the take under review; after a share or export the recovery offers are read
    // again through `recovery`.
    QuickReviewModel(CaptureController& captures, RecoveryController& recovery, Services services,
        QObject* parent = nullptr);
    ~QuickReviewModel() override;

    // The player of the pane that shows the model, until that pane lets go of it (a later pane may
    // have lent its own meanwhile); without one, seeks go nowhere and the playhead reads 0.
    void lendPlayer(MediaPlayer& player, TakeTransport& transport);
    void returnPlayer(const MediaPlayer& player);

    // The pane came on screen with `movie`, or the take under review changed to it.
    void appear(const std::filesystem::path& movie);
    void change(const std::filesystem::path& movie);
    // The page shows the take again: its movie is read again when the file changed since. Whether
    // the file at its place is another than the one last read (mended, emptied, cut).
    bool look();
    // Says how the work of a window closed meanwhile ended on the take under review, while a pane
    // shows it: when the pane shows the take, and as such an outcome comes.
    void sayLeftOutcomes();

    // Export and share. Cancel ends the running export's ffmpeg (a share's too); its note then
    // says so.
    void exportFile();
    void shareLink();
    void cancelExport();
    void signInReview();
    void setNote(std::string note);
    void setBaseURL(std::string text);
    void setEmail(std::string text);

    // The transcript column.
    void transcribe();
    void seekToCue(std::size_t index);

    // The clip board.
    void selectClip(int index);
    void removeClip(int index);
    void setStartField(std::string text);
    void setEndField(std::string text);
    void commitRange();
    void addRange();

    // The clicks list and its zoom and motion edits.
    void chooseClick(const ClickEvent& event);
    void pickFilter(ClickKindFilter pick);
    void setLegend(MarkerLegend legend);
    // The Scale slider's position, 1.0× to 2.0× of the real punch.
    void setDraftScale(double scale);
    void setDraftHold(double milliseconds);
    void setDraftEasing(std::string easing);
    void applyClickZoom();
    void removeClickZoom();
    void applyLengthAndEase();
    void zoomChosen(bool on);
    void suggest(const ClickZoomTool& tool, bool preset);
    void applyMotion(const MotionPresetTool& tool);
    void removeMotion();
    void undoClickZoom();
    // The "zoom" shortcut: toggles the zoom of the click nearest the playhead; failures are silent.
    void toggleZoom();
    // To the previous or next shown marker ("prev", "next"); failures are silent.
    void jump(const std::string& direction);

    [[nodiscard]] const std::filesystem::path& movie() const { return m_movie; }
    [[nodiscard]] bool exporting() const { return m_exporting; }
    [[nodiscard]] bool canExport() const;
    [[nodiscard]] const std::string& fileNote() const { return m_fileNote; }
    // What is wrong with the movie under review as it stood when the page last showed it (the media
    // layer's sentence naming it: empty, cut inside its header, cut short, no plain file); empty
    // for a movie that reads and for a missing one.
    [[nodiscard]] const std::string& movieDamage() const { return m_movieDamage; }
    // The last export's failure, shown beside the export button; empty after a success.
    [[nodiscard]] const std::string& exportFailure() const { return m_exportFailure; }
    // The last export's success ("Exported to …"), shown beside the export button; empty after a
    // failure, while a job runs and after the take changed.
    [[nodiscard]] const std::string& exportDone() const { return m_exportDone; }
    // The last "Share link"'s answer, for the line beside its button.
    [[nodiscard]] const std::string& shareAnswer() const { return m_shareAnswer; }
    [[nodiscard]] const std::string& watchLink() const { return m_watchLink; }
    [[nodiscard]] const std::string& linkedPath() const { return m_linkedPath; }
    [[nodiscard]] const std::string& baseURL() const { return m_baseURL; }
    [[nodiscard]] const std::string& email() const { return m_email; }
    [[nodiscard]] const std::string& desktopToken() const { return m_desktopToken; }
    [[nodiscard]] const TranscriptStatus& transcript() const { return m_transcript; }
    [[nodiscard]] bool transcribing() const { return m_transcribing; }
    // What stopped this review's last Transcribe; none before one ran or when it found words.
    [[nodiscard]] SpeechDesk::Problem transcribeProblem() const;
    // The status line of a column without cues; empty while cues show.
    [[nodiscard]] std::string transcriptStatusText() const;
    [[nodiscard]] const ReviewClips::Board& clipBoard() const { return m_clipBoard; }
    [[nodiscard]] const std::string& startField() const { return m_startField; }
    [[nodiscard]] const std::string& endField() const { return m_endField; }
    [[nodiscard]] const std::string& clipNote() const { return m_clipNote; }
    [[nodiscard]] const std::vector<ClickEvent>& reviewClicks() const { return m_clicks; }
    // "<stem>.timeline.json is damaged and was not replaced" while the take's timeline file holds no
    // readable document (its clicks then cannot be shown); empty otherwise.
    [[nodiscard]] const std::string& timelineNotice() const { return m_timelineNotice; }
    [[nodiscard]] const std::vector<MotionInstance>& reviewMotion() const { return m_motion; }
    [[nodiscard]] const ClickZoomDraft& clickDraft() const { return m_draft; }
    [[nodiscard]] ClickKindFilter clickFilter() const { return m_filter; }
    [[nodiscard]] const MarkerLegend& markerLegend() const { return m_legend; }
    [[nodiscard]] const std::string& motionBeats() const { return m_motionBeats; }
    [[nodiscard]] const ClickZoomHistory& clickHistory() const { return m_history; }
    // No click chosen, or the chosen event is a key press.
    [[nodiscard]] bool chosenClickIsKey() const;
    [[nodiscard]] std::vector<ClickEvent> visibleReviewClicks() const;
    // The Scale slider's value for the draft: its stored magnitude as the punch's scale.
    [[nodiscard]] double draftScale() const;
    [[nodiscard]] double draftHold() const;
    [[nodiscard]] std::uint64_t playerMs() const;

signals:
    void changed();

private:
    void loadClips();
    // Whether the movie's damage changed.
    bool readMovieDamage();
    void loadClicks();
    void recoveryRefresh();
    void seekTo(std::uint64_t ms);
    void afterEdit(const std::vector<ClickEvent>& previous, const std::vector<ClickEvent>& saved,
        const MotionUndo& undo, std::string note, bool reconcile);
    void failed(const std::exception& failure);
    void claimLink(const std::string& path, const std::optional<std::string>& reviewing);
    // Starts an export or a share of the take: its token, or none (with the page's note) when one
    // runs already or the take cannot be exported.
    std::optional<int> beginExport();
    [[nodiscard]] std::optional<std::string> reviewingPath() const;
    [[nodiscard]] std::uint64_t durationMs() const;

    MediaPlayer* m_player = nullptr;
    QPointer<TakeTransport> m_transport;
    QPointer<CaptureController> m_captures;
    QPointer<RecoveryController> m_recovery;
    Services m_services;
    NotificationCenter::Token m_signIn = 0;
    std::filesystem::path m_movie;

    bool m_exporting = false;
    int m_exportToken = 0;
    std::shared_ptr<std::atomic<bool>> m_exportCancel;
    std::string m_exportFailure;
    std::string m_exportDone;
    std::string m_fileNote;
    std::string m_movieDamage;
    std::optional<FileStamp> m_movieStamp; // of the movie as its damage was read
    std::string m_watchLink;
    std::string m_linkedPath;
    std::string m_baseURL;
    std::string m_desktopToken;
    std::string m_email;

    TranscriptStatus m_transcript = TranscriptStatus::unavailable();
    bool m_transcribing = false;
    int m_transcriptionToken = 0; // the newest Transcribe's
    // The outcome of this review's last Transcribe: the stored reason is no answer to a press.
    std::optional<TranscriptStatus> m_attempt;
    std::string m_shareAnswer;
    // The take the export and share lines were written for.
    std::filesystem::path m_exportedTake;

    ReviewClips::Board m_clipBoard = ReviewClips::Board::empty();
    std::string m_startField;
    std::string m_endField;
    std::string m_clipNote;

    std::vector<ClickEvent> m_clicks;
    std::string m_timelineNotice;
    std::vector<MotionInstance> m_motion;
    ClickZoomDraft m_draft = ClickZoomDraft::empty();
    ClickKindFilter m_filter = ClickKindFilter::all;
    MarkerLegend m_legend = MarkerLegend::all();
    std::string m_motionBeats;
    ClickZoomHistory m_history = ClickZoomHistory::empty();
    std::string m_clickTakePath;
};

} // namespace ostrel
