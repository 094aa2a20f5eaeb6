// The live program take (the stream recorded as an ordinary take while a window goes live) and
// the stop of a window's live output, which the shell also runs when a window closes or the
// application quits. The recorder's finish runs as background work; every change of the
// controller happens back on the main thread, where `done` is called.
#include "Controllers/CaptureController.hpp"

#include "App/ClickPoller.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SessionSalvage.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/LookController.hpp"
#include "Controllers/OutputController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Controllers/VirtualCameraController.hpp"
#include "Controllers/WindowRegistry.hpp"
#include "Home/HomeFiles.hpp"
#include "Home/LegacyPaths.hpp"
#include "Platform/Media/AssetWriter.hpp"
#include "Share/UploadService.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/TimeZone.hpp"
#include "Takes/TakeLayout.hpp"

#include <QPointer>

#include <exception>

namespace ostrel {

namespace {

// Every way to "The live take did not save." says why in the log.
void logUnsavedLiveTake(const std::filesystem::path& movie, const std::string& reason)
{
    Log::write("Live: the live take " + movie.string() + " did not save: " + reason + ".");
}

} // namespace

bool CaptureController::savesLiveProgram(const std::string& window) const
{
    return m_liveProgramURL && m_liveProgramWindow == window;
}

std::optional<std::filesystem::path> CaptureController::openLiveProgram(const std::shared_ptr<DisplayPreview>& preview,
    const std::string& window)
{
    if (m_liveProgramWindow == window && m_liveProgramURL)
        return m_liveProgramURL;
    if (m_liveProgramWindow)
        return std::nullopt;
    Compositor& compositor = preview->compositor();
    if (!LiveProgram::opensFile(compositor.isRecording() || compositor.isFinishingRecording()))
        return std::nullopt;
    if (!std::holds_alternative<CapturePhases::Idle>(m_capture) && !std::holds_alternative<CapturePhases::Review>(m_capture))
        return std::nullopt;
    FileManager& files = FileManager::standard();
    const std::filesystem::path movie
        = TakeLayout::quickMovie(recordingFolder(), m_studio.clock.wallNow(), TimeZone::current(), files);
    preview->engageCaptureDelivery();
    stopClicks();
    if (!compositor.claimEmptyRecording(movie, m_studio.output.recordCodec()))
        return std::nullopt;
    if (m_studio.makeClickPoller) {
        m_clicks = m_studio.makeClickPoller(compositor);
        if (m_clicks)
            m_clicks->start();
    }
    assign(m_liveProgramURL, std::optional(movie));
    assign(m_liveProgramWindow, std::optional(window));
    m_captureHold = CaptureHold {window, preview};
    setCapture(CapturePhases::Recording {CaptureKind::quick, movie});
    setText(m_recordNote, "Recording the live program.");
    noteCapture("");
    m_studio.recovery.note("recording", movie.string());
    noteChange(*preview);
    return movie;
}

void CaptureController::closeLiveProgram(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
    bool discardEmpty, StopDone done)
{
    const std::optional<std::filesystem::path> opened = m_liveProgramURL;
    if (!opened || !LiveProgram::ownsClose(m_liveProgramWindow, window)
        || !LiveProgram::closesOnStop(opened, preview->compositor().recordingURL())) {
        if (opened && LiveProgram::ownsClose(m_liveProgramWindow, window))
            logUnsavedLiveTake(*opened, "the window no longer records it");
        if (done)
            done(std::nullopt);
        return;
    }
    const std::shared_ptr<ClickPoller> clicks(std::move(m_clicks));
    QPointer<CaptureController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([self, preview, clicks, &main, opened, discardEmpty, done] {
        if (clicks)
            clicks->stop();
        const std::optional<std::filesystem::path> saved = preview->compositor().stopRecording();
        main.post([self, preview, saved, opened, discardEmpty, done] {
            std::optional<std::filesystem::path> result;
            if (self)
                result = self->settleLiveProgram(*preview, *opened, saved, discardEmpty);
            if (done)
                done(result);
        });
    });
}

std::optional<std::filesystem::path> CaptureController::settleLiveProgram(DisplayPreview& preview,
    const std::filesystem::path& opened, const std::optional<std::filesystem::path>& saved, bool discardEmpty)
{
    assign(m_liveProgramURL, std::optional<std::filesystem::path> {});
    assign(m_liveProgramWindow, std::optional<std::string> {});
    const Compositor& compositor = preview.compositor();
    const bool accepted = LiveProgram::acceptsSave(compositor.lastRecordingFailure(), compositor.lastEncodedFrames());
    if (!accepted || !saved)
        logUnsavedLiveTake(opened,
            LiveProgram::saveRefusal(compositor.lastRecordingFailure(), compositor.lastEncodedFrames(), saved.has_value()));
    if (const auto* recording = std::get_if<CapturePhases::Recording>(&m_capture); recording && recording->movie == opened) {
        setCapture(CapturePhases::Idle {});
        m_captureHold.reset();
    }
    if (discardEmpty && (!accepted || !saved)) {
        if (saved) {
            try {
                FileManager::standard().removeItem(*saved);
            } catch (const std::exception&) {
                // A leftover empty file costs nothing; the recovery entry goes all the same.
            }
        }
        m_studio.recovery.finish(opened.string());
        setText(m_recordNote, "The live take did not save.");
        noteCapture(m_recordNote);
        preview.releaseCaptureDelivery();
        noteChange(preview);
        return std::nullopt;
    }
    if (!accepted || !saved) {
        // The recovery entry stays open, so the library offers the file again.
        setText(m_recordNote, "The live take did not save.");
    } else {
        setText(m_recordNote, "Saved the live take.");
        m_studio.recovery.finish(saved->string());
        UploadService::shared().finishedQuick(*saved, LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
    }
    noteCapture(m_recordNote, accepted && saved);
    preview.releaseCaptureDelivery();
    preview.noteStudioChanged();
    m_studio.looks.applyRememberedFrame(&preview);
    bump();
    return accepted ? saved : std::nullopt;
}

void CaptureController::stopLive(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
    LiveProgram::ExplicitStop stop, StopDone done)
{
    if (!LiveProgram::leavesIndependentRecording(stop) && m_studio.virtualCamera.window() == window)
        m_studio.virtualCamera.stop();
    Compositor& compositor = preview->compositor();
    (void)compositor.stopPublishing(compositor.publisher(), /*preservingFailure=*/false);
    if (savesLiveProgram(window)) {
        if (LiveProgram::closesOnStop(m_liveProgramURL, compositor.recordingURL()))
            return closeLiveProgram(preview, window, /*discardEmpty=*/false, std::move(done));
        if (LiveProgram::leavesIndependentRecording(stop)) {
            // The compositor records another movie than the take's: that recording is left alone.
            const auto recording = compositor.recordingURL();
            logUnsavedLiveTake(*m_liveProgramURL,
                "the window records " + (recording ? recording->string() : std::string("nothing")) + " instead");
            if (done)
                done(std::nullopt);
            return;
        }
        return stopRecordingOf(preview, window, std::move(done));
    }
    if (LiveProgram::leavesIndependentRecording(stop)) {
        preview->releaseCaptureDelivery();
        preview->noteStudioChanged();
        m_studio.looks.applyRememberedFrame(preview.get());
        bump();
        if (done)
            done(std::nullopt);
        return;
    }
    // The window or the application goes away: whatever it records ends with it.
    stopRecordingOf(preview, window, std::move(done));
}

void CaptureController::stopRecordingOf(const std::shared_ptr<DisplayPreview>& preview, const std::string& window,
    StopDone done)
{
    QPointer<CaptureController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([self, preview, window, &main, done] {
        std::optional<std::filesystem::path> movie = preview->compositor().stopRecording();
        // Whole only when the writer finished it: its ".part" became the movie (a writer that gave
        // up keeps the ".part"), and a session has its list of tracks.
        const FileManager& files = FileManager::standard();
        const bool whole = movie && files.exists(*movie) && !files.exists(AssetWriter::partPath(*movie))
            && !SessionSalvage::unfinished(movie->parent_path(), files);
        if (!whole)
            movie.reset();
        const bool session = movie && files.isRegularFile(movie->parent_path() / HomeFiles::projectManifest);
        main.post([self, preview, window, done, movie, session] {
            if (self) {
                const bool liveTake = movie && self->m_liveProgramURL == movie;
                self->noteLiveProgramClosed(window, preview->compositor());
                if (movie && !liveTake)
                    self->closeEndedTake(*movie, session, preview->compositor());
            }
            if (done)
                done(std::nullopt);
        });
    });
}

void CaptureController::closeEndedTake(const std::filesystem::path& movie, bool session, const Compositor& compositor)
{
    // A take the writer stopped (a full disk) is what reached the disk before: whole, as a stop
    // keeps it. One that failed otherwise, or holds no picture, keeps its entry and is offered;
    // so does one left as its ".part" (its folder turned read-only), which the next start finishes.
    if (compositor.lastRecordingWriteFailure().empty()
        && !LiveProgram::acceptsSave(compositor.lastRecordingFailure(), compositor.lastEncodedFrames()))
        return;
    if (!FileManager::standard().exists(movie))
        return;
    if (session)
        attachRecordingTracks(movie.string());
    (void)m_studio.recovery.finish(movie.string());
}

void CaptureController::noteLiveProgramClosed(const std::string& window, const Compositor& compositor)
{
    if (!LiveProgram::ownsClose(m_liveProgramWindow, window) || !m_liveProgramURL)
        return;
    const std::filesystem::path movie = *m_liveProgramURL;
    assign(m_liveProgramURL, std::optional<std::filesystem::path> {});
    assign(m_liveProgramWindow, std::optional<std::string> {});
    const std::string refusal = LiveProgram::saveRefusal(
        compositor.lastRecordingFailure(), compositor.lastEncodedFrames(), FileManager::standard().exists(movie));
    const bool saved = refusal.empty();
    if (!saved)
        logUnsavedLiveTake(movie, refusal);
    if (const auto* recording = std::get_if<CapturePhases::Recording>(&m_capture); recording && recording->movie == movie) {
        setCapture(CapturePhases::Idle {});
        m_captureHold.reset();
        setText(m_recordNote, saved ? "Saved the live take." : "The live take did not save.");
        noteCapture(m_recordNote, saved);
    }
    if (saved) {
        m_studio.recovery.finish(movie.string());
        UploadService::shared().finishedQuick(movie, LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
    }
    bump();
}

} // namespace ostrel
