// The state of a window's editor page, for the window's life: the takes of the recording folder,
// the take open in the editor (or the multi-take edit it owns), what the timeline, the transcript
// column and the inspector show of it, and the page's one-line message. The page's actions (pick
// a take, take actions of an edit, scrub, trim, bubble, undo, add take, click zooms and their
// undo, motion presets, placed clips, captions, transcription, export) go through
// the take editor and the edit sequence, which hold the take's lock and rewrite its side files;
// the model then reloads from those files.
//
// reload() reads the open take's files on the main thread, as the page does every 3 s while
// shown; the whole-library part (the take-layout migration and its followers, the list of takes)
// runs as one pass off the main thread whose results are applied here, one pass at a time. Writes that would restart the timeline are guarded by equality, and a non-empty
// message is never overwritten by a reload. Exports and transcriptions run on the application's
// pool as jobs of the studio's RunningJobs and outlive a closed page and a closed window: their
// results are applied on the main thread, where the export's hold on its take is released too
// (only by the export that took it, and still when the page has closed meanwhile). The outcome
// of a job whose window closed meanwhile is said by the editor of another window once it shows
// the take, as its own would be. Errors of the actions become `message`: an EditorError's sentence
// word for word, else the error's description. Main thread; the destructor never waits for the
// background work, so the file manager must outlive it (the app's is the process-wide one).
#pragma once

// The edit's headers hold C++20 library parts that moc cannot parse; moc needs none of them.
#ifndef Q_MOC_RUN
#include "Editor/ClickKindFilter.hpp"
#include "Editor/ClickZoom.hpp"
#include "Editor/ClickZoomDraft.hpp"
#include "Editor/ClickZoomHistory.hpp"
#include "Editor/EditorCommand.hpp"
#include "Editor/EditorPicks.hpp"
#include "Editor/MarkerLegend.hpp"
#include "Library/LibraryStamp.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Takes/CleanCutSpan.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/EditorPeek.hpp"
#include "Takes/MotionSpec.hpp"
#include "Takes/TakeFile.hpp"
#include "Takes/TakeLayout.hpp"
#endif

#include <QObject>
#include <QPointer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class BackgroundTasks;
class EditorPlaybackSkips;
class FileManager;
class MainExecutor;
struct LegacyPaths;
class NotificationCenter;
class RecoveryController;

struct EditorPageState {
    std::vector<TakeFile> takes;
    // A pass has looked at the recording folder: until then an empty `takes` says nothing yet
    // (a library of 100,000 takes is read for seconds).
    bool takesRead = false;
    std::optional<std::filesystem::path> selected;
    EditorPeek peek;
    bool playing = false;
    std::string trimStart = "0";
    std::string trimEnd = "0";
    ClipPick clipPick = ClipPick::none();
    std::optional<LinePick> captionPick;
    std::string captionText;
    std::optional<EditSequence> sequence;
    // The edit's length as its export holds it: a composed export's frames, else its line of takes.
    std::uint64_t sequenceMs = 0;
    EditorStage::Picture sequencePicture = EditorStage::Picture::empty();
    std::vector<ClickEvent> programClicks;
    std::vector<ClickEvent> markerEvents;
    std::vector<CaptionLine> programCaptions;
    std::vector<std::vector<CaptionLine>> takeLines;
    std::size_t focusIndex = 0;
    bool pickingTake = false;
    bool showingCleanCut = false;
    int cleanCutOpen = 0;
    bool askTranscribeForCaptions = false;
    std::vector<CleanCutSpan> cleanCutRevision;
    std::string bubbleX = "0.2";
    std::string bubbleY = "0.8";
    std::string message;
    bool exporting = false;
    // The last export's failure, shown beside the Export button; empty after a success.
    std::string exportFailure;
    // The last export's success ("Exported …"), shown beside the Export button; empty after a
    // failure and while an export runs.
    std::string exportDone;
    int previewPx = 420;
    std::uint64_t shownMs = 0;
    std::optional<std::uint64_t> lastStoredMs;
    std::int64_t seekSerial = 0;
    // The live playhead, as the timeline's clock reports it.
    std::uint64_t clockMs = 0;
    bool clockPlaying = false;
    std::vector<ClickEvent> clicks;
    ClickZoomDraft clickDraft;
    ClickKindFilter clickFilter = ClickKindFilter::all;
    MarkerLegend markerLegend = MarkerLegend::all();
    ClickZoomHistory clickHistory = ClickZoomHistory::empty();
    std::string motionBeats;
    std::vector<MotionInstance> motionPicture;
    bool transcribing = false;
    std::optional<std::chrono::system_clock::time_point> transcribeStarted;
    std::string transcribeNote;
    SpeechDesk::Problem transcribeProblem = SpeechDesk::Problem::none;
};

class EditorPageModel final : public QObject {
    Q_OBJECT
public:
    struct Location {
        std::filesystem::path url;
        std::size_t index = 0;
        std::uint64_t localMs = 0;
        bool operator==(const Location&) const = default;
    };

    // `home` is the studio's data home (SourceBoard::defaultHome() in the app).
    EditorPageModel(std::filesystem::path home, FileManager& fileManager, QObject* parent = nullptr);
    ~EditorPageModel() override;

    [[nodiscard]] const EditorPageState& state() const { return m_state; }
    [[nodiscard]] EditorPlaybackSkips& playbackSkips() const { return *m_skips; }

    // Derived values.
    [[nodiscard]] bool composed() const;
    // In an edit of several takes, the take at focusIndex when it is in range; else the open take.
    [[nodiscard]] std::optional<std::filesystem::path> target() const;
    [[nodiscard]] std::filesystem::path folder() const;
    [[nodiscard]] std::optional<Location> located(std::uint64_t ms) const;
    [[nodiscard]] std::uint64_t programMs(std::uint64_t localMs, std::size_t take) const;
    [[nodiscard]] std::uint64_t placementMs() const;
    [[nodiscard]] std::optional<std::filesystem::path> takeURL(std::size_t index) const;
    [[nodiscard]] std::string takeName(std::size_t index) const;
    // The takes the add-take sheet offers: not in the edit, and no export of it.
    [[nodiscard]] std::vector<TakeFile> addableTakes() const;
    // The add-take sheet's line, worded for the remembered editor mode: a line of takes appends the
    // take after the last one, a layered edit ("multi", the default) places it at the playhead.
    [[nodiscard]] std::string addTakeLine() const;
    // "Add take", or "Add take · N" for an edit of two or more takes.
    [[nodiscard]] std::string addTakeTitle() const;

    // The click-zoom inspector's derived values. The chosen event is the first of `clicks` with
    // the draft's id, hidden ones included; the zoom controls are off while none is chosen or it is
    // a key marker, and on for an id no longer among the clicks (the edit then names it).
    [[nodiscard]] std::optional<ClickEvent> chosenEvent() const;
    [[nodiscard]] bool chosenClickIsKey() const;
    [[nodiscard]] std::vector<ClickEvent> visibleClicks() const;
    // "Click 2 of 5" ("Zoom …" when the chosen event has a zoom), else "<n> clicks".
    [[nodiscard]] std::string zoomKicker() const;
    // "Click at 0:05.0", "Key at …", or "No click chosen".
    [[nodiscard]] std::string zoomTitle() const;
    // The Scale slider's position for the draft's magnitude (a magnitude that is not a number
    // shows as the full punch) and the Hold slider's length in ms (800 when not a number).
    [[nodiscard]] double zoomScale() const;
    [[nodiscard]] double zoomHoldMs() const;
    // "<clicks> clicks and <drags> drags found. …": drags counted by their start.
    [[nodiscard]] std::string suggestSentence() const;
    // The note under the transcript: empty without any line, else what the caption track holds.
    [[nodiscard]] std::string captionNote() const;
    // The next layer for a placed clip: 1 without clips, else one above the highest.
    [[nodiscard]] std::int64_t nextLayer() const;

    // Whole seconds since `since`, never negative, in ms; 0 without a start.
    [[nodiscard]] static std::uint64_t elapsedMs(std::optional<std::chrono::system_clock::time_point> since,
        std::chrono::system_clock::time_point now);

    void reload();
    // reload(), unless nothing it reads has changed since the last time this looked (a look at the
    // catalog's, the recording folder's and the open takes' file stamps, no read): the page's
    // periodic reload, which must cost next to nothing in a library of thousands of takes.
    void reloadWhenChanged();
    // A pass of reload() is running off the main thread.
    [[nodiscard]] bool reloading() const { return m_passing; }
    // Where reload()'s pass runs and reports back; none: a detached thread and the Qt main loop.
    void setRunners(BackgroundTasks* background, MainExecutor* main);
    void pick(const TakeFile& file);
    void closeTake();
    void takeAction(std::size_t index, const std::string& word);
    void removePlaced(const std::string& id);
    void pickClip(const EditorStage::Span& span);
    void saveScrub(std::uint64_t ms);
    void seekTo(std::uint64_t ms);
    void setTrim(std::string start, std::string end);
    void setBubble(std::string x, std::string y);
    void setClock(std::uint64_t ms, bool playing);
    // The timeline's reports: a new preview height (kept in "editor-preview.json"; a failed write
    // is ignored), and a playhead position, stored when it is settled.
    void setPreview(int px);
    void notePlayhead(std::uint64_t ms, bool settled);
    void setPickingTake(bool picking);
    void setFocusIndex(std::size_t index);
    void trim();
    void moveBubble();
    void undo();
    void addTake(const TakeFile& file);
    void toggleZoom();
    void split();
    // Ends the running export's ffmpeg; the export then fails with "Export cancelled.".
    void cancelExport();
    void exportCut();
    // Adds caption lines from the stored transcript ("Added N caption lines.", then "Refreshed N
    // caption lines from the transcript."); only a note while a transcription runs.
    void addCaptions();
    void addCaptionsNow();
    // Opens a caption line for editing, and stores its edited text ("Saved the line.").
    void pickCaption(std::optional<LinePick> pick, std::string text);
    void setCaptionText(std::string text) { m_state.captionText = std::move(text); }
    void saveCaption();
    // Transcribes the open take on this machine (in an edit, every take that has no caption lines
    // yet); `then` runs after a success while the same take is still open.
    void transcribeTake(std::function<void()> then = {});
    // "Transcribing on this Mac · m:ss", counted in whole seconds since the start.
    [[nodiscard]] std::string transcribeCardText(std::chrono::system_clock::time_point now) const;

    // Editor shortcuts: the words of "ostrel.shortcut" ({"id": word}) act only while the window is
    // focused and the page is shown, since the model outlives a hidden page.
    void observeShortcuts(NotificationCenter& center);
    // The library pages' filings ("ostrel.library-filing"): the open take, the takes of its edit
    // and what the page holds for takes follow the files a filing moved, so a take filed while it
    // is open stays the one edited, with its undo and its held notes.
    void followFilings(NotificationCenter& center);
    void setFocused(bool focused) { m_focused = focused; }
    // Shown: the attached recovery offers are read again ("nothing to recover" is cleared), the
    // preview height read again and the open take counted as open. Hidden: the page no longer
    // counts its take as open.
    void setShown(bool shown);
    void attachRecovery(RecoveryController& recovery);
    void shortcut(const std::string& word);
    // Puts back the click list (and the motion file) from before the last zoom or motion change.
    void undoClickZoom();
    // Moves the playhead to the previous ("prev") or next ("next") shown marker of the focused take.
    void jump(const std::string& direction);

    // The click-zoom inspector: choose an event (and move the playhead to it), edit the draft's
    // fields, store or clear the zoom, the chip row, the suggestions, the filters.
    void chooseClick(const ClickEvent& event);
    void setZoomScale(double scale);
    void setZoomHold(double ms);
    void setZoomEasing(std::string easing);
    void applyClickZoom();
    void removeClickZoom();
    void zoomSelection(bool on);
    void applyLengthAndEase();
    // A style ("tutorial", "demo", "talking head") or a kind ("single", "double", "drag") on the
    // whole take; the message is the button's label.
    void suggestZooms(const ClickZoomTool& tool);
    void zoomClickKind(const ClickZoomTool& tool);
    void setClickFilter(ClickKindFilter pick);
    void setMarkerLegend(MarkerLegend legend);
    // The motion inspector: a preset on the chosen event, or every preset but the click zoom off it.
    void applyMotion(const MotionPresetTool& tool);
    void removeMotion();

    // The timeline's tools: a 3-second clip of `kind` on a new top layer at the playhead (nothing
    // without an open take), and the clean-cut card.
    void placeClip(const std::string& kind, const std::string& source);
    void openCleanCut();
    void setAskTranscribeForCaptions(bool asking);
    void dismissTranscribeNote();

    // The export's hold on its take, for the tests: the path this page's token holds now.
    [[nodiscard]] const std::string& exportToken() const { return m_exportWatch; }

    // The ffmpeg program exports run: FFMPEG_PATH, beside the studio, then PATH.
    [[nodiscard]] static std::string ffmpegProgram();

signals:
    void changed();
    // The upload queue followed moved takes; the share bar reloads it.
    void uploadQueueChanged();
    // An export finished and its message is shown.
    void exportFinished();

private:
    static constexpr std::string_view notOnDisk = "that take is not on disk";
    // The action's take; none, with the note that it is not on disk shown, when there is none.
    [[nodiscard]] std::optional<std::filesystem::path> targetOrNote();
    void noteNotOnDisk();
    // Runs one action that may throw, putting its sentence into `message`; true when it succeeded.
    bool attempt(const std::function<void()>& action);
    EditorView edit(const std::filesystem::path& take, EditorCommand command);
    void noteEdit(const EditorView& view);
    void targetChanged(const std::optional<std::filesystem::path>& before);
    // What an export and a transcription said stay with the take they ran on: held while another
    // take is shown, said again when it is back.
    void selectionChanged(const std::optional<std::filesystem::path>& before);
    // Every path the page holds of a take follows `moves` as the take's files did.
    void follow(const std::vector<TakeLayout::Move>& moves);
    void followOtherFilings();
    // Takes the outcomes of jobs whose window closed, for the take this page shows; true when
    // there were any (the caller shows them).
    bool sayLeftOutcomes();
    void exportSequence(const EditSequence& sequence, const std::string& program);
    void zoomEdit(bool apply);
    void markZooms(const std::string& label, const std::function<ClickZoomWrite()>& write);
    void recheckChoice();
    void noteMotion(const MotionApply& applied, const std::filesystem::path& take);
    // `contents`: what an edit of several takes holds (EditContents), empty for one take.
    void startExport(std::string token, std::function<std::string(std::string& name)> job, std::string contents);

    // What one pass of reload() read off the main thread; no takes when the folder could not be read.
    struct PassRead {
        TakeLayout::Report report;
        bool queueFollowed = false;
        std::optional<std::vector<TakeFile>> takes;
    };
    void startPass();
    // None when `stop` was asked before the takes' folders were walked (the migration it began
    // and the paths that follow its moves are finished first).
    [[nodiscard]] static std::optional<PassRead> readPass(const LegacyPaths& paths, const std::filesystem::path& folder,
        const std::vector<std::string>& open, FileManager& files, const std::stop_token& stop);
    void applyPass(PassRead read);
    // What reload() shows of the open take; `fresh`: the list of takes was just read.
    void showSelected(const std::optional<std::filesystem::path>& targetBefore,
        const std::optional<std::filesystem::path>& selectedBefore, bool fresh);
    // The steps of showSelected(): what is shown of no take; the summaries of the open take and of
    // the takes of its edit, by file; the stretches playback skips; the edit of several takes or
    // the one take; the stored playhead and what the action's take recorded; the signals.
    using TakePeeks = std::map<std::string, EditorPeek>;
    void clearShown();
    [[nodiscard]] TakePeeks peekTakes(
        const std::filesystem::path& owner, const std::vector<std::filesystem::path>& sequencePaths) const;
    void keepSkips(const EditSequence& read, const TakePeeks& peeks);
    void showSequence(const EditSequence& read, const TakePeeks& peeks);
    void showSingle(const std::filesystem::path& owner);
    void showStored(const std::filesystem::path& owner);
    void announceShown(const std::optional<std::filesystem::path>& targetBefore,
        const std::optional<std::filesystem::path>& selectedBefore);

    std::filesystem::path m_home;
    FileManager& m_files;
    EditorPageState m_state;
    EditorPlaybackSkips* m_skips;
    std::string m_editorWatch;
    std::string m_exportWatch;
    struct HeldNotes {
        std::string exportFailure;
        std::string exportDone;
        std::string transcribeFailure;
        SpeechDesk::Problem transcribeProblem = SpeechDesk::Problem::none;
    };
    // By the path of the take they belong to.
    std::map<std::filesystem::path, HeldNotes> m_heldNotes;
    std::uint64_t m_exportSerial = 0;
    std::shared_ptr<std::atomic<bool>> m_exportCancel;
    // The take the running transcription started on, wherever a filing moved it since.
    std::optional<std::filesystem::path> m_transcribedTake;
    bool m_focused = false;
    bool m_shown = false;
    NotificationCenter* m_center = nullptr;
    std::uint64_t m_shortcutToken = 0;
    std::uint64_t m_filingObserver = 0;
    // As a library page reads the filing bus: this page never files, so every notice is another's.
    std::string m_filingToken;
    std::set<std::string> m_seenFilings;
    std::optional<std::string> m_filingCursor;
    QPointer<RecoveryController> m_recovery;
    BackgroundTasks* m_background = nullptr;
    MainExecutor* m_main = nullptr;
    bool m_passing = false;
    // Counts the passes asked for while one ran; a pass's results apply only while it is the latest.
    std::uint64_t m_passGeneration = 0;
    bool m_passAgain = false;
    std::optional<LibraryStamp> m_lastStamp;
};

} // namespace ostrel
