// The road of a take: a record press carried through the count-down, the start, the stop and the
// review. The capture rules (CaptureDesk) say what a press means; this file carries the order out.
//
// There is one capture phase for every window. A counting or starting phase carries a generation,
// and every later step of an attempt first checks that the phase still carries it, so a cancelled
// count-down, a closed owner or a newer press voids the older attempt's remaining work. The file
// work of a start (RecordingStartFiles: the take's place first, the library's layout migration
// after the claim) and the waits (a project start's preview feeds letting go of their devices, the
// click poller's thread, the recorder's finish) run as background work; everything that changes
// the controller happens back on the main thread.
#include "Controllers/CaptureController.hpp"

#include "Capture/SessionSalvage.hpp"

#include "App/ClickPoller.hpp"
#include "App/RecordingStartFiles.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/IsoRequest.hpp"
#include "Capture/ProjectSourcePreviews.hpp"
#include "Capture/SessionSalvage.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/VirtualCameraController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Home/LegacyPaths.hpp"
#include "Platform/Media/AssetWriter.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/UploadService.hpp"
#include "Studio/RecordDeck.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"
#include "Support/NotificationCenter.hpp"

#include <QPointer>

#include <chrono>
#include <exception>
#include <utility>

namespace ostrel {

using namespace std::chrono_literals;

namespace {

} // namespace

CaptureController::CaptureController(Studio studio, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
{
}

CaptureController::~CaptureController()
{
    // A poller's thread must not outlive the compositor it samples into.
    stopClicks();
}

std::filesystem::path CaptureController::recordingFolder()
{
    const LegacyPaths paths {SourceBoard::defaultHome()};
    return paths.recordingFolder(paths.settingsText(FileManager::standard()));
}

void CaptureController::noteChange(DisplayPreview& preview)
{
    preview.noteStudioChanged();
    bump();
}

void CaptureController::setQuickCountdown(bool on)
{
    assign(m_quickCountdown, on);
}

std::shared_ptr<DisplayPreview> CaptureController::heldPreview() const
{
    return m_captureHold ? m_captureHold->preview : nullptr;
}

void CaptureController::stopClicks()
{
    if (!m_clicks)
        return;
    std::unique_ptr<ClickPoller> clicks = std::move(m_clicks);
    clicks->stop();
}

void CaptureController::setCapture(CapturePhase phase)
{
    if (const auto dropped = CaptureDesk::discardsReview(m_capture, phase))
        m_studio.recovery.finish(dropped->string());
    assign(m_capture, std::move(phase));
    const auto* review = std::get_if<CapturePhases::Review>(&m_capture);
    m_studio.recovery.setReviewing(review ? std::optional(review->movie.string()) : std::nullopt);
    const auto* recording = std::get_if<CapturePhases::Recording>(&m_capture);
    m_studio.recovery.setRecording(recording ? std::optional(recording->movie.string()) : std::nullopt);
}

void CaptureController::refuse(const std::string& text)
{
    noteCapture(text);
    setText(m_recordNote, text);
    bump();
}

void CaptureController::dismissCaptureNote()
{
    noteCapture("");
    bump();
}

void CaptureController::noteCapture(std::string text, bool done)
{
    assign(m_captureNoteDone, done);
    setText(m_captureNote, std::move(text));
}

void CaptureController::endReview()
{
    setCapture(CapturePhases::Idle {});
    noteCapture("");
}

void CaptureController::noteOwnerClosed(const std::string& id)
{
    const std::optional<std::string> holder = m_captureHold ? std::optional(m_captureHold->window) : std::nullopt;
    const bool ownsCount = CaptureDesk::ownerClosed(m_countWindow, id, m_capture);
    const bool ownsHold = CaptureDesk::ownerClosed(holder, id, m_capture);
    if (m_countWindow == id) {
        m_countTask = 0;
        m_countWindow.reset();
    }
    if (holder == id)
        stopClicks();
    if (!ownsCount && !ownsHold)
        return;
    if (ownsHold)
        m_captureHold.reset();
    setCapture(CapturePhases::Idle {});
    noteCapture("");
    setText(m_recordNote, "Not recording.");
    bump();
}

void CaptureController::pressQuick()
{
    const auto studio = m_studio.windows.current();
    const bool publishing = studio && studio->preview->compositor().isPublishing();
    const ShellSection section = m_studio.windows.focusedSection();
    apply(CaptureDesk::quickPress(capture(), quickCountdown(), publishing), section != ShellSection::studio);
}

void CaptureController::toggleRecord()
{
    const auto studio = m_studio.windows.current();
    const bool publishing = studio && studio->preview->compositor().isPublishing();
    const ShellSection section = m_studio.windows.focusedSection();
    const bool onStudio = section == ShellSection::studio;
    apply(CaptureDesk::menuRecord(capture(), onStudio, publishing), !onStudio);
}

void CaptureController::finishReview()
{
    endReview();
    if (m_studio.windows.focused())
        m_studio.show(ShellSection::quick, *m_studio.windows.focused(), /*reviewing=*/false);
    bump();
}

void CaptureController::apply(const CaptureOrder& order, bool openReview)
{
    switch (order.action) {
    case CaptureOrder::Action::refuse:
        return refuse(order.text);
    case CaptureOrder::Action::count:
        return beginCount(order.kind);
    case CaptureOrder::Action::start:
        return beginStart(order.kind);
    case CaptureOrder::Action::stop:
        return stop(order.kind, openReview);
    case CaptureOrder::Action::cancel: {
        const std::optional<std::string> owner = m_countWindow;
        m_countTask = 0;
        m_countWindow.reset();
        setCapture(CapturePhases::Idle {});
        m_captureHold.reset();
        noteCapture("");
        if (owner) {
            if (const auto studio = m_studio.windows.window(*owner))
                studio->preview->releaseCaptureDelivery();
        }
        bump();
        return;
    }
    case CaptureOrder::Action::keep:
        return;
    }
}

std::optional<std::string> CaptureController::nothingToRecord(const DisplayPreview& preview)
{
    if (const std::optional<std::string>& unavailable = preview.screenUnavailable())
        return "Recording did not start: no screen is shared. " + *unavailable;
    if (const std::optional<std::string>& stopped = preview.streamStopped())
        return "Recording did not start: no screen is shared. " + *stopped;
    // A take would start at the first picture, without the sound from the press on.
    if (const std::optional<std::string>& waiting = preview.streamWaiting())
        return "Recording did not start: no screen is shared yet. " + *waiting;
    return std::nullopt;
}

bool CaptureController::refusedWithNothingToRecord(const std::string& owner)
{
    // A take would land in a new data folder, with a fresh catalog, beside none of the others.
    if (const std::optional<std::filesystem::path> lost = HeldFolder::lost()) {
        setCapture(CapturePhases::Idle {});
        m_countWindow.reset();
        const std::string why = "Recording did not start: " + HeldFolder::lostSentence(*lost);
        Log::write(why);
        refuse(why);
        return true;
    }
    const auto studio = m_studio.windows.window(owner);
    const std::optional<std::string> why = studio ? nothingToRecord(*studio->preview) : std::nullopt;
    if (!why)
        return false;
    setCapture(CapturePhases::Idle {});
    m_countWindow.reset();
    refuse(*why);
    clearOnceScreenShared(owner, *why);
    return true;
}

void CaptureController::clearOnceScreenShared(const std::string& owner, const std::string& note)
{
    watchForScreen(owner, note, ++m_screenWatch);
}

void CaptureController::watchForScreen(const std::string& owner, const std::string& note, std::uint64_t watch)
{
    QPointer<CaptureController> self(this);
    m_studio.timer.after(250ms, [self, owner, note, watch] {
        if (!self || self->m_screenWatch != watch || (self->m_recordNote != note && self->m_captureNote != note))
            return;
        const auto studio = self->m_studio.windows.window(owner);
        if (!studio)
            return;
        // A page that shows no picture draws none: the stream's own state says it is back.
        const DisplayPreview& preview = *studio->preview;
        if (preview.missingPicture() || (preview.pictureShown() && !preview.image()))
            return self->watchForScreen(owner, note, watch);
        if (self->m_recordNote == note)
            self->setText(self->m_recordNote, "Not recording.");
        if (self->m_captureNote == note)
            self->noteCapture("");
        self->bump();
    });
}

void CaptureController::beginCount(CaptureKind kind)
{
    const auto owner = CaptureDesk::captureWindow(m_studio.windows.focused(), m_studio.windows.ids());
    if (!owner) {
        setCapture(CapturePhases::Idle {});
        m_countWindow.reset();
        bump();
        return;
    }
    if (refusedWithNothingToRecord(*owner))
        return;
    const std::uint64_t generation = ++m_countGeneration;
    m_countWindow = owner;
    setCapture(CapturePhases::Counting {kind, 3, generation});
    noteCapture("");
    m_studio.windows.all().at(*owner).preview->engageCaptureDelivery();
    bump();
    m_countTask = ++m_lastCountTask;
    countStep(kind, 3, generation);
}

void CaptureController::countStep(CaptureKind kind, int remaining, std::uint64_t generation)
{
    const std::uint64_t task = m_countTask;
    QPointer<CaptureController> self(this);
    m_studio.timer.after(1s, [self, task, kind, remaining, generation] {
        if (!self || self->m_countTask != task)
            return;
        if (self->m_capture != CapturePhase {CapturePhases::Counting {kind, remaining, generation}})
            return;
        if (remaining > 1) {
            self->setCapture(CapturePhases::Counting {kind, remaining - 1, generation});
            self->bump();
            self->countStep(kind, remaining - 1, generation);
            return;
        }
        self->m_countTask = 0;
        const std::optional<std::string> owner = self->m_countWindow;
        if (!owner)
            return;
        self->setCapture(CapturePhases::Starting {kind, *owner, generation});
        self->start(kind, *owner, generation, std::nullopt);
    });
}

void CaptureController::beginStart(CaptureKind kind)
{
    const auto owner = CaptureDesk::captureWindow(m_studio.windows.focused(), m_studio.windows.ids());
    const auto studio = owner ? m_studio.windows.window(*owner) : std::nullopt;
    if (!studio) {
        setCapture(CapturePhases::Idle {});
        m_countWindow.reset();
        bump();
        return;
    }
    const Compositor& compositor = studio->preview->compositor();
    if (compositor.isRecording() || compositor.isFinishingRecording())
        return;
    if (refusedWithNothingToRecord(*owner))
        return;
    // The take under review must not be moved by the start's layout migration.
    std::optional<std::filesystem::path> openTake;
    if (const auto* review = std::get_if<CapturePhases::Review>(&m_capture))
        openTake = review->movie;
    else if (const auto* recording = std::get_if<CapturePhases::Recording>(&m_capture))
        openTake = recording->movie;
    const std::uint64_t generation = ++m_countGeneration;
    m_countWindow = owner;
    setCapture(CapturePhases::Starting {kind, *owner, generation});
    noteCapture("");
    studio->preview->engageCaptureDelivery();
    bump();
    QPointer<CaptureController> self(this);
    m_studio.main.post([self, kind, window = *owner, generation, openTake] {
        if (self)
            self->start(kind, window, generation, openTake);
    });
}

void CaptureController::start(CaptureKind kind, const std::string& owner, std::uint64_t generation,
    const std::optional<std::filesystem::path>& openTake)
{
    const auto studio = m_studio.windows.window(owner);
    if (!CaptureDesk::startOwns(m_capture, kind, owner, generation) || !studio)
        return dropStart(kind, owner, generation, std::nullopt);
    const std::shared_ptr<DisplayPreview> preview = studio->preview;
    Compositor& compositor = preview->compositor();
    if (compositor.isFinishingRecording() || compositor.isRecording())
        return dropStart(kind, owner, generation, std::nullopt);
    // The screen may have gone during the count-down.
    if (const std::optional<std::string> why = nothingToRecord(*preview)) {
        dropStart(kind, owner, generation, why);
        return clearOnceScreenShared(owner, *why);
    }

    // The take's place is made off the main thread; the start goes on here with it.
    const RecordingStartFiles::Request request {kind, LegacyPaths {SourceBoard::defaultHome()}, openTake, m_studio.clock.wallNow()};
    QPointer<CaptureController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([self, &main, request, owner, generation] {
        const RecordingStartFiles::Place place = RecordingStartFiles(request, FileManager::standard()).place();
        main.post([self, request, owner, generation, place] {
            if (self)
                self->placed(request, owner, generation, place);
        });
    });
}

void CaptureController::placed(const RecordingStartFiles::Request& request, const std::string& owner,
    std::uint64_t generation, const RecordingStartFiles::Place& place)
{
    const CaptureKind kind = request.kind;
    if (!place.placed())
        return dropStart(kind, owner, generation, place.error);
    // The library's share of the start follows once the recorder is claimed (or the attempt is
    // over), so that the claim never waits on the migration's pass.
    settleAfter(request, place.movie);
    // The attempt may have been cancelled or replaced while the files were prepared.
    const auto studio = m_studio.windows.window(owner);
    if (!CaptureDesk::startOwns(m_capture, kind, owner, generation))
        return;
    if (!studio || studio->preview->compositor().isRecording())
        return dropStart(kind, owner, generation, std::nullopt);
    const std::shared_ptr<DisplayPreview> preview = studio->preview;
    preview->engageCaptureDelivery();
    stopClicks();
    if (kind == CaptureKind::quick)
        return claim(kind, owner, generation, place.movie, {});

    // The project page's preview feeds let go of the devices the session opens; their wait runs
    // off the main thread, and the start goes on there once they are all stopped.
    QPointer<CaptureController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([self, &main, owner, generation, movie = place.movie] {
        ProjectSourcePreviews::stopAll();
        main.post([self, owner, generation, movie] {
            if (self)
                self->startProject(owner, generation, movie);
        });
    });
}

void CaptureController::settleAfter(const RecordingStartFiles::Request& request, const std::filesystem::path& movie)
{
    QPointer<CaptureController> self(this);
    MainExecutor& main = m_studio.main;
    BackgroundTasks& background = m_studio.background;
    // Posted behind the claim: the main thread claims the recorder and notes the recording first.
    main.post([self, &main, &background, request, movie] {
        if (!self)
            return;
        background.launch([self, &main, request, movie] {
            if (!RecordingStartFiles(request, FileManager::standard()).settle(movie))
                return;
            main.post([self] {
                if (self && self->m_studio.notifications)
                    self->m_studio.notifications->post(std::string(ShareConstants::uploadNotification));
            });
        });
    });
}

void CaptureController::startProject(const std::string& owner, std::uint64_t generation, const std::filesystem::path& movie)
{
    const auto studio = m_studio.windows.window(owner);
    if (!studio || !CaptureDesk::startOwns(m_capture, CaptureKind::project, owner, generation))
        return;
    studio->sources->refresh(SourceBoard::defaultHome());
    // The attempt may have been cancelled or replaced while the previews stopped.
    if (!CaptureDesk::startOwns(m_capture, CaptureKind::project, owner, generation))
        return;
    if (!m_studio.makeIsoSink)
        return dropStart(CaptureKind::project, owner, generation, std::string("could not start the project"));
    const SourceBoard& sources = *studio->sources;
    std::vector<ResolvedSource> resolved = projectResolvedSources(sources);
    IsoRequest request {movie.parent_path(), ProjectSourcePlan::isoSources(resolved),
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
            m_studio.clock.wallNow().time_since_epoch()).count()),
        std::move(resolved),
        ScreenPrivacy {sources.hiddenAppNames(), sources.hidesSelf(), studio->preview->currentOverlayWindowIDs()}};
    claim(CaptureKind::project, owner, generation, movie, m_studio.makeIsoSink(std::move(request)));
}

void CaptureController::claim(CaptureKind kind, const std::string& owner, std::uint64_t generation,
    const std::filesystem::path& movie, const IsoSinkFactory& iso)
{
    const auto studio = m_studio.windows.window(owner);
    if (!studio)
        return dropStart(kind, owner, generation, std::nullopt);
    const std::shared_ptr<DisplayPreview> preview = studio->preview;
    Compositor& compositor = preview->compositor();
    if (compositor.isRecording() || !compositor.claimEmptyRecording(movie, m_studio.output.recordCodec(), iso))
        return dropStart(kind, owner, generation, std::nullopt);

    switch (CaptureDesk::finishStart(m_capture, kind, owner, generation, movie, compositor.recordingURL())) {
    case StartFinish::adopt:
        if (m_studio.makeClickPoller) {
            m_clicks = m_studio.makeClickPoller(compositor);
            if (m_clicks)
                m_clicks->start();
        }
        m_countWindow.reset();
        setCapture(CapturePhases::Recording {kind, movie});
        m_captureHold = CaptureHold {owner, preview};
        setText(m_recordNote, "Recording.");
        noteCapture("");
        m_studio.recovery.note("recording", movie.string());
        noteChange(*preview);
        watchWrites(kind, movie);
        return;
    case StartFinish::close: {
        // Superseded after its recorder was claimed: that recorder is stopped again, quietly.
        QPointer<CaptureController> self(this);
        MainExecutor& main = m_studio.main;
        m_studio.background.launch([self, preview, &main] {
            (void)preview->compositor().stopRecording();
            main.post([self, preview] {
                if (!self)
                    return;
                preview->releaseCaptureDelivery();
                self->noteChange(*preview);
            });
        });
        return;
    }
    case StartFinish::leave:
        if (CaptureDesk::startOwns(m_capture, kind, owner, generation)) {
            dropStart(kind, owner, generation, std::string("Recording did not start."));
            preview->noteStudioChanged();
        }
        return;
    }
}

void CaptureController::dropStart(CaptureKind kind, const std::string& owner, std::uint64_t generation,
    const std::optional<std::string>& note)
{
    if (!CaptureDesk::startOwns(m_capture, kind, owner, generation))
        return;
    setCapture(CapturePhases::Idle {});
    m_captureHold.reset();
    m_countWindow.reset();
    if (const auto studio = m_studio.windows.window(owner))
        studio->preview->releaseCaptureDelivery();
    if (note) {
        noteCapture(*note);
        setText(m_recordNote, *note);
        Log::write(*note);
    }
    bump();
}

void CaptureController::stop(CaptureKind kind, bool openReview)
{
    const std::optional<std::string> holder = m_captureHold ? std::optional(m_captureHold->window) : std::nullopt;
    const CaptureStopTarget target = CaptureDesk::stopTarget(holder, m_studio.windows.ids(), m_studio.windows.focused());
    std::shared_ptr<DisplayPreview> preview;
    switch (target.action) {
    case CaptureStopTarget::Action::none:
        return;
    case CaptureStopTarget::Action::gone:
        if (!m_captureHold) {
            setCapture(CapturePhases::Idle {});
            setText(m_recordNote, "Recording did not save.");
            noteCapture(m_recordNote);
            bump();
            return;
        }
        preview = m_captureHold->preview;
        break;
    case CaptureStopTarget::Action::window:
        if (m_captureHold && m_captureHold->window == target.window) {
            preview = m_captureHold->preview;
        } else if (const auto studio = m_studio.windows.window(target.window)) {
            preview = studio->preview;
        } else {
            return;
        }
        break;
    }
    if (preview->compositor().isFinishingRecording())
        return;
    if (const auto* recording = std::get_if<CapturePhases::Recording>(&m_capture);
        recording && m_liveProgramURL && recording->movie == *m_liveProgramURL) {
        // A Stop press ends the live program take; it is saved as an ordinary take.
        assign(m_liveProgramURL, std::optional<std::filesystem::path> {});
        assign(m_liveProgramWindow, std::optional<std::string> {});
    }
    m_countTask = 0;
    setText(m_recordNote, "Saving the recording.");
    noteCapture(m_recordNote, /*done=*/true);
    bump();

    const std::optional<std::string> focused = m_studio.windows.focused();
    const std::shared_ptr<ClickPoller> clicks(std::move(m_clicks));
    QPointer<CaptureController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([self, preview, clicks, &main, kind, openReview, focused, holder] {
        if (clicks)
            clicks->stop();
        const std::optional<std::filesystem::path> movie = preview->compositor().stopRecording();
        // A session is whole only with its list of tracks; what it kept without one is named.
        std::optional<std::vector<std::string>> unfinished;
        if (kind == CaptureKind::project && movie)
            unfinished = SessionSalvage::unfinished(movie->parent_path(), FileManager::standard());
        main.post([self, preview, movie, kind, openReview, focused, holder, unfinished = std::move(unfinished)] {
            if (self)
                self->afterStop(*preview, movie, kind, openReview, focused, holder, unfinished);
        });
    });
}

bool CaptureController::keepUnfinishedPart(const std::filesystem::path& movie)
{
    QPointer<CaptureController> self(this);
    return m_studio.recovery.keepPart(movie.string(), [self](const std::string& finished) {
        if (self)
            self->notePartFinished(finished);
    });
}

void CaptureController::notePartFinished(const std::string& movie)
{
    // Only while the note still speaks of that take: a later one's is left as it is.
    const std::string part = AssetWriter::partPath(movie).filename().string();
    if (m_recordNote.find(part) == std::string::npos)
        return;
    setText(m_recordNote, RecordDeck::keptPartFinishedNote(std::filesystem::path(movie).filename().string()));
    noteCapture(m_recordNote, /*done=*/true);
    bump();
}

void CaptureController::watchWrites(CaptureKind kind, const std::filesystem::path& movie)
{
    QPointer<CaptureController> self(this);
    m_studio.timer.after(250ms, [self, kind, movie] {
        if (!self || !self->m_captureHold)
            return;
        const auto* recording = std::get_if<CapturePhases::Recording>(&self->m_capture);
        if (!recording || recording->movie != movie)
            return;
        const Compositor& compositor = self->m_captureHold->preview->compositor();
        if (compositor.isFinishingRecording())
            return;
        if (compositor.recordingWriteFailure().empty())
            return self->watchWrites(kind, movie);
        self->stop(kind, /*openReview=*/false);
    });
}

void CaptureController::afterStop(DisplayPreview& preview, const std::optional<std::filesystem::path>& movie,
    CaptureKind kind, bool openReview, const std::optional<std::string>& focused,
    const std::optional<std::string>& holder, const std::optional<std::vector<std::string>>& unfinished)
{
    preview.releaseCaptureDelivery();
    // The owner closed, or another capture took over meanwhile: nothing is left to settle here.
    if (holder && (!m_captureHold || m_captureHold->window != *holder))
        return;
    const Compositor& compositor = preview.compositor();
    const bool failed = !LiveProgram::acceptsSave(compositor.lastRecordingFailure(), compositor.lastEncodedFrames());
    m_captureHold.reset();
    const std::string writeFailure = compositor.lastRecordingWriteFailure();
    if (movie)
        Log::write(RecordDeck::endedLine(movie->filename().string(), compositor.lastRecordingClock()));
    bool saved = false;
    if (unfinished && movie && FileManager::standard().exists(*movie)) {
        // The session's files are kept but it has no list of tracks: its recovery entry stays
        // open, and the next start completes it as it completes a session a crash cut off.
        setCapture(CapturePhases::Idle {});
        setText(m_recordNote, RecordDeck::unfinishedSessionNote(writeFailure, *unfinished));
        Log::write(m_recordNote);
    } else if (!writeFailure.empty() && movie && keepUnfinishedPart(*movie)) {
        // Whole in its ".part", which could not become the movie (its folder turned read-only):
        // kept, offered by that name, and finished as soon as the folder can be written.
        setCapture(CapturePhases::Idle {});
        setText(m_recordNote, RecordDeck::keptPartNote(writeFailure, AssetWriter::partPath(*movie).filename().string()));
        Log::write(m_recordNote);
    } else if (!writeFailure.empty()) {
        // The writer stopped the take; what reached the disk before is the take's movie.
        const bool kept = movie && FileManager::standard().exists(*movie);
        setCapture(CapturePhases::Idle {});
        const bool noted = !kept || m_studio.recovery.finish(movie->string());
        setText(m_recordNote, RecordDeck::writeFailureNote(writeFailure, kept, noted ? "" : m_studio.recovery.message()));
        Log::write(m_recordNote);
    } else if (failed || !movie) {
        setCapture(CapturePhases::Idle {});
        setText(m_recordNote, "Recording did not save.");
        Log::write(m_recordNote + (compositor.lastRecordingFailure().empty() ? "" : " (" + compositor.lastRecordingFailure() + ")"));
    } else {
        setCapture(CaptureDesk::afterStop(kind, movie, openReview));
        const bool noted = m_studio.recovery.finish(movie->string());
        setText(m_recordNote, RecordDeck::savedNote(noted ? "" : m_studio.recovery.message()));
        saved = true;
        // A project session's files become its tracks in the library; a quick take is queued for
        // automatic upload when the user is signed in and allows it.
        if (kind == CaptureKind::project)
            attachRecordingTracks(movie->string());
        else
            UploadService::shared().finishedQuick(*movie, LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
        if (std::holds_alternative<CapturePhases::Review>(m_capture)) {
            m_studio.recovery.note("edit", movie->string());
            if (focused)
                m_studio.show(ShellSection::quick, *focused, /*reviewing=*/true);
        }
    }
    noteCapture(m_recordNote, saved);
    preview.noteStudioChanged();
    m_studio.looks.applyRememberedFrame(&preview);
    bump();
}

} // namespace ostrel
