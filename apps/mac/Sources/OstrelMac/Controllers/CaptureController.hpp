// The road of a take, and the one capture phase of every window: a record press carried through the
// count-down, the start, the stop and the review, with the status lines that say where it stands,
// the window that holds the capture and the click poller of its recording. The live program take
// (the stream recorded as an ordinary take while a window goes live) holds the same phase, so it
// lives here too, with the stop of a window's live output. StudioMenu owns it and routes the
// record, stop and review commands here.
//
// Main thread only. No failure leaves an operation: refusals are silent or become the status
// lines. Work that waits (the count-down, a start's file work, a project start, the stop of a
// recording) runs as timers, background work or callbacks that come back to the main thread and
// drop out when the controller is gone or a generation has moved on.
#pragma once

#include "App/RecordingStartFiles.hpp"
#include "App/ShellModel.hpp"
#include "Capture/CaptureDesk.hpp"
#include "Composite/IsoSink.hpp"
#include "Controllers/StudioConcern.hpp"
#include "Live/GoLiveStatus.hpp"
#include "Takes/CapturePhase.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class BackgroundTasks;
class ClickPoller;
class Clock;
class Compositor;
class DisplayPreview;
struct IsoRequest;
class LookController;
class MainExecutor;
class MainTimer;
class NotificationCenter;
class OutputController;
class RecoveryController;
struct ResolvedSource;
class SourceBoard;
class VirtualCameraController;
class WindowRegistry;

class CaptureController final : public StudioConcern {
    Q_OBJECT
public:
    // What it reaches of the platform and the studio.
    struct Studio {
        MainExecutor& main;
        MainTimer& timer;
        BackgroundTasks& background;
        Clock& clock;
        std::shared_ptr<NotificationCenter> notifications;
        // Makes the click and key poller of an adopted recording; none records no clicks.
        std::function<std::unique_ptr<ClickPoller>(Compositor&)> makeClickPoller;
        // Makes the per-source capture of a project session; none: a project session cannot start.
        std::function<IsoSinkFactory(IsoRequest)> makeIsoSink;
        const WindowRegistry& windows;
        LookController& looks;
        const OutputController& output;
        RecoveryController& recovery;
        VirtualCameraController& virtualCamera;
        // Shows a page in a window; a saved quick take opens the quick page in review.
        std::function<void(ShellSection section, const std::string& window, bool reviewing)> show;
        // Reads the catalog again once a session's tracks are in it.
        std::function<void()> reloadCatalog;
    };
    using StopDone = std::function<void(const std::optional<std::filesystem::path>& saved)>;

    explicit CaptureController(Studio studio, QObject* parent = nullptr);
    ~CaptureController() override;

    [[nodiscard]] const CapturePhase& capture() const { return m_capture; }
    [[nodiscard]] const std::string& recordNote() const { return m_recordNote; }
    [[nodiscard]] const std::string& captureNote() const { return m_captureNote; }
    // Whether the capture note tells what was done (a take saved or being saved) rather than what
    // warns or was refused.
    [[nodiscard]] bool captureNoteIsDone() const { return m_captureNoteDone; }
    // The person has read the capture note where the shell shows it: it goes from every page.
    void dismissCaptureNote();
    [[nodiscard]] bool quickCountdown() const { return m_quickCountdown; }
    void setQuickCountdown(bool on);
    // The preview of the window that holds the capture; none while no window does.
    [[nodiscard]] std::shared_ptr<DisplayPreview> heldPreview() const;
    // The recording folder that settings.json names, else the data folder.
    [[nodiscard]] static std::filesystem::path recordingFolder();

    // The quick page's record button on the focused window: a count-down first when it is on.
    void pressQuick();
    // The menu's, hot key's and studio page's record command on the focused window.
    void toggleRecord();
    // Carries out one answer of the capture rules; `openReview` says whether a saved quick take
    // opens in review.
    void apply(const CaptureOrder& order, bool openReview);
    // Both status lines say why a command was refused.
    void refuse(const std::string& text);
    // Stores the phase and tells the recovery which take it reviews or records; a phase that
    // drops the review of a take first closes that take's crash-recovery entry in the catalog.
    void setCapture(CapturePhase phase);
    // Ends a finished review; the page is left to the caller.
    void endReview();
    // Leaves a finished review for the quick page of the focused window.
    void finishReview();
    void stop(CaptureKind kind, bool openReview);
    // Settles the count-down and the held capture of a closing window; a second call for the same
    // window finds nothing left. The recording itself is stopped by the window.
    void noteOwnerClosed(const std::string& id);

    // --- The live program take and the stop of a window's live output. ---
    [[nodiscard]] const std::optional<std::filesystem::path>& liveProgramURL() const { return m_liveProgramURL; }
    [[nodiscard]] const std::optional<std::string>& liveProgramWindow() const { return m_liveProgramWindow; }
    [[nodiscard]] bool savesLiveProgram(const std::string& window) const;
    // Starts recording the program of a window that goes live; the take's movie, or none when it
    // did not start (another take, a recording or a count-down under way).
    std::optional<std::filesystem::path> openLiveProgram(const std::shared_ptr<DisplayPreview>& preview,
        const std::string& window);
    // Ends the take; `done` gets the saved movie when it was accepted. `discardEmpty` removes the
    // file of a take that did not save.
    void closeLiveProgram(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
        bool discardEmpty, StopDone done);
    // Ends going live on the window and settles its take; for a closing window or a quit it also
    // ends whatever the window records. `done` runs on the main thread once all of it has finished.
    void stopLive(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
        LiveProgram::ExplicitStop stop, StopDone done);
    // Settles the take of a window whose recording was stopped because it closed or the
    // application quits.
    void noteLiveProgramClosed(const std::string& window, const Compositor& compositor);

private:
    // The capture note, and whether it tells what was done.
    void noteCapture(std::string text, bool done = false);
    void noteChange(DisplayPreview& preview);
    // Why a start would record nothing: the window's screen has no capture to open (no access, or
    // a desktop without screen sharing), or its stream stopped by itself (its display lost, or the
    // desktop shared nothing), or waits for the desktop. A take is then never begun, so no catalog row
    // or recovery entry is written for a movie that would never be made.
    [[nodiscard]] static std::optional<std::string> nothingToRecord(const DisplayPreview& preview);
    // Refuses a start in `window` at once with that reason, or because the data folder went away
    // while the studio ran (HeldFolder); false when there is something to record and a place for it.
    bool refusedWithNothingToRecord(const std::string& window);
    // The status lines that still say `note` (that refusal) go back to saying nothing once the
    // window's preview is live again: a screen shared and its picture shown. Checked every quarter
    // of a second, since the preview is not signalled.
    void clearOnceScreenShared(const std::string& window, const std::string& note);
    // One look of that watch; a newer refusal's watch replaces it.
    void watchForScreen(const std::string& window, const std::string& note, std::uint64_t watch);
    void beginCount(CaptureKind kind);
    void beginStart(CaptureKind kind);
    void countStep(CaptureKind kind, int remaining, std::uint64_t generation);
    void start(CaptureKind kind, const std::string& window, std::uint64_t generation,
        const std::optional<std::filesystem::path>& openTake);
    // The start goes on with the take's place, made off the main thread.
    void placed(const RecordingStartFiles::Request& request, const std::string& window, std::uint64_t generation,
        const RecordingStartFiles::Place& place);
    // After the claim: the start's layout migration and the followers of its moves, off the main
    // thread; the upload notification when the queue's paths changed.
    void settleAfter(const RecordingStartFiles::Request& request, const std::filesystem::path& movie);
    void dropStart(CaptureKind kind, const std::string& window, std::uint64_t generation,
        const std::optional<std::string>& note);
    // Stops the recording of `movie` as soon as its writer fails or runs out of room (a full
    // disk), checking every quarter of a second while it records.
    void watchWrites(CaptureKind kind, const std::filesystem::path& movie);
    // Hands the recovery a take whose ".part" is whole but could not become `movie` (its folder
    // turned read-only), to finish once it can; false when that is not what happened.
    [[nodiscard]] bool keepUnfinishedPart(const std::filesystem::path& movie);
    // A take kept as its ".part" was finished into `movie`: the note says so, unless a later take's
    // note has replaced it.
    void notePartFinished(const std::string& movie);
    void stopClicks();
    // The project steps of a start, once the preview feeds have let go of their devices.
    void startProject(const std::string& window, std::uint64_t generation, const std::filesystem::path& movie);
    // Claims the window's recorder for the movie (and the per-source files) and adopts it.
    void claim(CaptureKind kind, const std::string& window, std::uint64_t generation,
        const std::filesystem::path& movie, const IsoSinkFactory& iso);
    // The window's project sources resolved for a session start; a failure to save the list seeded
    // on first use goes to captureNote, and the seeded list is used all the same.
    [[nodiscard]] std::vector<ResolvedSource> projectResolvedSources(const SourceBoard& sources);
    // Records the per-source tracks of a saved project session in the catalog.
    void attachRecordingTracks(const std::string& path);
    void afterStop(DisplayPreview& preview, const std::optional<std::filesystem::path>& movie, CaptureKind kind,
        bool openReview, const std::optional<std::string>& focused, const std::optional<std::string>& holder,
        const std::optional<std::vector<std::string>>& unfinished);
    [[nodiscard]] std::optional<std::filesystem::path> settleLiveProgram(DisplayPreview& preview,
        const std::filesystem::path& opened, const std::optional<std::filesystem::path>& saved, bool discardEmpty);
    // Ends whatever the window records, as a closing window or a quit does, and closes the
    // recovery entry of a take the writer finished whole; one it did not keeps its entry.
    void stopRecordingOf(const std::shared_ptr<DisplayPreview>& preview, const std::string& window, StopDone done);
    // The recovery entry of a finished `movie` (not the live program's take) that such a stop
    // ended, closed unless the recording failed; a session's tracks are recorded first.
    void closeEndedTake(const std::filesystem::path& movie, bool session, const Compositor& compositor);

    Studio m_studio;
    std::string m_recordNote = "Not recording.";
    CapturePhase m_capture = CapturePhases::Idle {};
    std::string m_captureNote;
    bool m_captureNoteDone = false;
    bool m_quickCountdown = true;
    std::unique_ptr<ClickPoller> m_clicks;
    std::optional<std::filesystem::path> m_liveProgramURL;
    std::optional<std::string> m_liveProgramWindow;

    // The watch of the latest refusal for want of a screen.
    std::uint64_t m_screenWatch = 0;
    // The running count-down (0: none); cancelling it makes its pending step drop out.
    std::uint64_t m_countTask = 0;
    std::uint64_t m_lastCountTask = 0;
    std::uint64_t m_countGeneration = 0;
    std::optional<std::string> m_countWindow;
    struct CaptureHold {
        std::string window;
        std::shared_ptr<DisplayPreview> preview;
    };
    std::optional<CaptureHold> m_captureHold;
};

} // namespace ostrel
