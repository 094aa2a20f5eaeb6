/*
 * Carries a start through a chain of steps that alternate between background work and the main
 * executor: camera consent, microphone consent, opening the devices, then taking over the session
 * and setting the status lines. The main-thread steps check for a stop that came meanwhile, and a
 * start that gets through them ends in finishStart, which also begins the start that was waiting.
 * Frames and sound take another path, from the capture callbacks through the sink's handlers to
 * the compositor, and only their results are posted to the feed. A lost microphone leads back into
 * use() once a suitable one arrives.
 */
#include "Capture/CameraMicFeed.hpp"

#include "Audio/MicrophoneFormat.hpp"

#include "Capture/CameraMicIdentity.hpp"
#include "Capture/CameraMicSink.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/LiveRate.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

namespace {

// In seconds, the unit of nowSeconds(); noteCameraFrame and refreshCameraRate must use the same
// window so that both measure one rate.
constexpr double rateWindow = 1.0;
AudioCaptureFormat microphoneFormat()
{
    const MicrophoneOutputSettings settings = MicrophoneFormat::outputSettings();
    return {static_cast<int>(settings.sampleRate), settings.channels};
}

// A blank id counts as no choice, so it selects the default device and never leads to an
// "unplugged" status. Any other id is returned as it came, with surrounding spaces kept.
std::optional<std::string> givenID(const std::optional<std::string>& preferred)
{
    if (!preferred || isBlank(*preferred))
        return std::nullopt;
    return preferred;
}

} // namespace

// The camera session and the microphone session of one start, started and stopped together.
class CameraMicFeed::Session {
public:
    std::unique_ptr<CameraCaptureSession> camera;
    std::unique_ptr<AudioCaptureSession> microphone;

    // Either pointer may be null, as one device can be refused or absent while the other still
    // runs.
    void startRunning()
    {
        if (camera)
            camera->start();
        if (microphone)
            microphone->start();
    }

    void stopRunning()
    {
        if (camera)
            camera->stop();
        if (microphone)
            microphone->stop();
    }
};

// Also serves as the holder for waiting uses in m_waiting, where only the compositor, the preview
// and the callbacks are filled in; the consent fields matter only to a run under way.
struct CameraMicFeed::Start {
    std::shared_ptr<Compositor> compositor;
    std::shared_ptr<DisplayPreview> preview;
    std::vector<Done> done;
    AuthorizationStatus camera = AuthorizationStatus::notDetermined;
    AuthorizationStatus microphone = AuthorizationStatus::notDetermined;
};

// What open() brings back to the main thread. The camera and microphone flags say that a device
// was opened, not that it runs: both can be true with no session when the sink was retired during
// the open.
struct CameraMicFeed::Opened {
    std::shared_ptr<Session> session; // present only when it was started
    bool camera = false;
    bool microphone = false;
    bool cameraMissing = false;
    bool microphoneMissing = false;
    // The device refused this user: on Linux the stand-in for a refused permission.
    bool cameraDenied = false;
    bool microphoneDenied = false;
    std::string cameraName = "Camera";
    std::string microphoneName = "Microphone";
};

namespace {

// Runs off the main thread: opens what is allowed, binds the identity and starts the session
// unless the sink was retired meanwhile. `microphoneLost` hears, on the session's thread, that the
// microphone's source or the sound server went away while it ran.
CameraMicFeed::Opened open(const std::shared_ptr<const CaptureFeedServices>& shared, bool cameraAllowed, bool microphoneAllowed,
    const std::optional<std::string>& cameraID, const std::optional<std::string>& microphoneID,
    const std::shared_ptr<CameraMicSink>& sink, const std::shared_ptr<CameraMicIdentity>& identity,
    const std::function<void(AudioCaptureFailure)>& microphoneLost)
{
    const CaptureFeedServices& services = *shared;
    CameraMicFeed::Opened opened;
    auto session = std::make_shared<CameraMicFeed::Session>();
    if (cameraAllowed) {
        const std::optional<std::string> given = givenID(cameraID);
        // With no choice and no default camera, nothing is opened and no flag is set, which
        // afterOpen reports as no camera being available.
        const std::optional<std::string> id = given ? given : services.devices.defaultDeviceID(CaptureMedia::video);
        if (id) {
            // The callback holds the sink and not the feed, so a running session does not keep the
            // feed alive.
            CameraCaptureOpened camera = services.cameras.open(*id,
                {[sink](CameraFrame&& frame) { sink->captureCamera(frame); },
                    [shared](CameraCaptureFailure failure) {
                        writeDiagnostic(*shared, "OstrelMac camera: " + cameraCaptureFailureText(failure));
                    }});
            if (camera.session) {
                opened.camera = true;
                opened.cameraName = camera.session->localizedName();
                session->camera = std::move(camera.session);
            } else {
                // Only a camera that was asked for by id can be missing; a default that fails to
                // open gets the general sentence instead.
                opened.cameraMissing = given && camera.failure == CameraCaptureFailure::deviceMissing;
                opened.cameraDenied = camera.failure == CameraCaptureFailure::accessDenied;
            }
        }
    }
    if (microphoneAllowed) {
        const std::optional<std::string> given = givenID(microphoneID);
        // An empty id stands for the default microphone here, unlike the camera, whose default is
        // looked up first.
        AudioCaptureOpened microphone = services.microphones.open({AudioCaptureKind::microphone, given.value_or("")},
            microphoneFormat(),
            {[sink](AudioBlock&& block) { sink->captureMicrophone(block); },
                [shared, microphoneLost](AudioCaptureFailure failure) {
                    writeDiagnostic(*shared, "OstrelMac microphone: " + audioCaptureFailureText(failure));
                    // Other failures are only written out. These two make the feed give up the
                    // microphone's name and wait for its return.
                    if (failure == AudioCaptureFailure::sourceLost || failure == AudioCaptureFailure::serverLost)
                        microphoneLost(failure);
                }});
        if (microphone.session) {
            opened.microphone = true;
            opened.microphoneName = microphone.session->description();
            session->microphone = std::move(microphone.session);
        } else {
            opened.microphoneMissing = given && microphone.failure == AudioCaptureFailure::sourceMissing;
            opened.microphoneDenied = microphone.failure == AudioCaptureFailure::accessDenied;
        }
    }
    // The identity stays unbound and no session is handed back; afterOpen then picks the status
    // from the flags and retires the sink.
    if (!opened.camera && !opened.microphone)
        return opened;
    // Must come before the sink accepts anything: the handlers drop what arrives while the
    // identity is unbound, so binding later would lose the first frames and blocks.
    identity->bind(opened.cameraName, opened.microphoneName);
    // The main thread may have retired the sink while the devices were opening. The session is
    // then stopped here without having been started, and the caller gets none.
    if (!sink->beginAccepting()) {
        session->stopRunning();
        return opened;
    }
    session->startRunning();
    opened.session = std::move(session);
    return opened;
}

} // namespace

CameraMicFeed::CameraMicFeed(CaptureFeedServices services)
    : m_services(std::make_shared<const CaptureFeedServices>(std::move(services)))
    , m_sink(std::make_shared<CameraMicSink>())
{
}

CameraMicFeed::~CameraMicFeed()
{
    // Delivery ends before the session is handed to the background, so nothing reaches the
    // handlers while the devices are still closing.
    m_sink->retire();
    if (m_session)
        stopInBackground(std::move(m_session));
}

void CameraMicFeed::use(std::optional<std::string> cameraID, std::optional<std::string> microphoneID,
    std::shared_ptr<Compositor> compositor, std::shared_ptr<DisplayPreview> preview, Done done)
{
    // Stored before anything else, because a start that has to wait passes no ids of its own:
    // openSession reads these members when it runs, and so finds those of the last call.
    m_preferredCameraID = std::move(cameraID);
    m_preferredMicrophoneID = std::move(microphoneID);
    // Besides ending a running session, this sets the stop request that makes a start under way
    // give up at its next step, after which finishStart runs the waiting one.
    stop();
    if (!m_startInFlight) {
        start(std::move(compositor), std::move(preview), std::move(done));
        return;
    }
    if (!m_waiting)
        m_waiting = std::make_shared<Start>();
    // The last call's compositor and preview replace earlier ones, while the callbacks add up:
    // three uses during one start leave one waiting start and up to three callbacks.
    m_waiting->compositor = std::move(compositor);
    m_waiting->preview = std::move(preview);
    if (done)
        m_waiting->done.push_back(std::move(done));
}

void CameraMicFeed::start(std::shared_ptr<Compositor> compositor, std::shared_ptr<DisplayPreview> preview, Done done)
{
    if (m_session || m_startInFlight) {
        if (done)
            done();
        return;
    }
    m_startInFlight = true;
    // Clears the request left by an earlier stop, such as the one use() makes just before calling
    // here; otherwise this start would end right after the first consent.
    m_stopRequested = false;
    m_cameraFrames = 0;
    m_cameraTimes.clear();
    assign(m_cameraFramesPerSecond, 0);
    auto run = std::make_shared<Start>();
    run->compositor = std::move(compositor);
    run->preview = std::move(preview);
    if (done)
        run->done.push_back(std::move(done));
    // The microphone is asked for only after the camera's answer is back, so the two requests are
    // never open together.
    askConsent(/*video=*/true, std::move(run));
}

void CameraMicFeed::askConsent(bool video, std::shared_ptr<Start> run)
{
    std::weak_ptr<CameraMicFeed> weak = weak_from_this();
    Permissions& permissions = m_services->permissions;
    MainExecutor& main = m_services->mainExecutor;
    // Preparing consent happens in the background, so the main thread does not wait for an answer.
    // The result is posted back because the run and the feed's members are changed there.
    m_services->background.launch([weak, &permissions, &main, video, run = std::move(run)] {
        const AuthorizationStatus status
            = CaptureConsent::prepare(video ? CaptureMedia::video : CaptureMedia::audio, permissions);
        main.post([weak, video, run, status] {
            if (const auto self = weak.lock())
                self->afterConsent(video, run, status);
        });
    });
}

void CameraMicFeed::afterConsent(bool video, const std::shared_ptr<Start>& run, AuthorizationStatus status)
{
    (video ? run->camera : run->microphone) = status;
    // A stop may have come while the request was open. Ending here skips the remaining request and
    // the open, but still runs the callbacks and any waiting start.
    if (!CaptureConsent::stillWanted(m_stopRequested, /*cancelled=*/false)) {
        finishStart(run);
        return;
    }
    if (video) {
        askConsent(/*video=*/false, run);
        return;
    }
    openSession(run);
}

void CameraMicFeed::openSession(const std::shared_ptr<Start>& run)
{
    const bool cameraAllowed = CaptureConsent::mayStart(run->camera);
    const bool microphoneAllowed = CaptureConsent::mayStart(run->microphone);
    if (!cameraAllowed) {
        assign(m_cameraStatus, std::string(cameraPermissionStatus));
        log("OstrelMac camera: ", m_cameraStatus);
    }
    if (!microphoneAllowed) {
        assign(m_microphoneStatus, std::string(microphonePermissionStatus));
        log("OstrelMac microphone: ", m_microphoneStatus);
        // One refusal does not end the start: with the camera refused and the microphone allowed,
        // the microphone is opened alone. Only two refusals leave nothing to open.
        if (!cameraAllowed) {
            finishStart(run);
            return;
        }
    }
    // Callbacks of an older session still hold the old sink. Giving this start a new one keeps the
    // two apart, and lets later steps tell by comparing pointers which start a message belongs to.
    m_sink->retire();
    m_sink = std::make_shared<CameraMicSink>();
    auto identity = std::make_shared<CameraMicIdentity>(m_preferredCameraID, m_preferredMicrophoneID);

    std::weak_ptr<CameraMicFeed> weak = weak_from_this();
    MainExecutor& main = m_services->mainExecutor;
    // The handlers own the compositor and the preview but hold the feed weakly; a strong reference
    // would form a cycle, since the feed owns the sink that owns them.
    m_sink->setHandlers(
        [weak, identity, compositor = run->compositor, preview = run->preview, &main](const PixelBufferRef& pixels) {
            const auto current = identity->current();
            if (!current)
                return;
            const auto picture = compositor->presentCamera(*pixels, current->cameraID, current->cameraLabel);
            if (!picture)
                return;
            main.post([weak, preview, picture = *picture, label = current->cameraLabel] {
                const auto self = weak.lock();
                if (!self)
                    return;
                // Counted and shown in the same main-thread step, so a picture posted before the
                // feed went away is dropped without either.
                self->presentedCameraFrame(label);
                preview->show(picture);
            });
        },
        [weak, identity, compositor = run->compositor, &main](
            const std::vector<float>& samples, double sampleRate, std::optional<double> capturedAt) {
            const auto current = identity->current();
            if (!current)
                return;
            const Compositor::MicrophoneLevel level = compositor->ingestMicrophone(
                samples, sampleRate, capturedAt, current->microphoneID, current->microphoneLabel);
            // Readings that would not be shown stop here, which spares the main thread a task for
            // each block of sound.
            if (!level.isShown())
                return;
            main.post([weak, level, label = current->microphoneLabel] {
                if (const auto self = weak.lock())
                    self->heardMicrophone(label, level.peak);
            });
        });

    const std::shared_ptr<CameraMicSink> sink = m_sink;
    std::function<void(AudioCaptureFailure)> microphoneLost
        = [weak, &main, sink, compositor = run->compositor, preview = run->preview](AudioCaptureFailure failure) {
              main.post([weak, sink, compositor, preview, failure] {
                  if (const auto self = weak.lock())
                      self->lostMicrophone(sink, compositor, preview, failure);
              });
          };
    // The task takes copies of the ids, because use() may replace the members on the main thread
    // meanwhile, and shares the services so that they outlive the feed if it goes away first.
    m_services->background.launch([weak, services = m_services, cameraAllowed, microphoneAllowed, cameraID = m_preferredCameraID,
                                     microphoneID = m_preferredMicrophoneID, sink, identity, run,
                                     microphoneLost = std::move(microphoneLost)] {
        auto opened = std::make_shared<Opened>(
            open(services, cameraAllowed, microphoneAllowed, cameraID, microphoneID, sink, identity, microphoneLost));
        BackgroundTasks& background = services->background;
        services->mainExecutor.post([weak, run, sink, opened, &background] {
            if (const auto self = weak.lock()) {
                self->afterOpen(run, sink, std::move(*opened));
                return;
            }
            // The feed went away while the session opened: nothing may keep it running.
            sink->retire();
            if (std::shared_ptr<Session> session = opened->session)
                background.launch([session] { session->stopRunning(); });
        });
    });
}

void CameraMicFeed::afterOpen(const std::shared_ptr<Start>& run, const std::shared_ptr<CameraMicSink>& sink, Opened opened)
{
    // A stop during the open could not reach this session, as m_session was not set yet. It may
    // already be running, so it has to be stopped here.
    if (!CaptureConsent::stillWanted(m_stopRequested, /*cancelled=*/false)) {
        sink->retire();
        if (opened.session)
            stopInBackground(std::move(opened.session));
        finishStart(run);
        return;
    }
    const bool cameraAllowed = CaptureConsent::mayStart(run->camera);
    const bool microphoneAllowed = CaptureConsent::mayStart(run->microphone);
    // The order picks the most exact sentence: a chosen camera that is gone, then an opened one,
    // then one the device refused, then none found. If consent was refused no case applies, and
    // the status set in openSession stays.
    if (opened.cameraMissing) {
        assign(m_cameraStatus, std::string("That camera is unplugged."));
    } else if (opened.camera) {
        assign(m_cameraName, opened.cameraName);
        assign(m_cameraStatus, "Camera · " + m_cameraName);
    } else if (opened.cameraDenied) {
        assign(m_cameraStatus, std::string(cameraPermissionStatus));
        log("OstrelMac camera: ", m_cameraStatus);
    } else if (cameraAllowed) {
        assign(m_cameraStatus, std::string("No camera is available."));
    }
    assign(m_microphoneLoss, std::optional<std::string>());
    // The exchange clears the flag even if the microphone failed to open again, so a later
    // ordinary start does not report a return.
    if (std::exchange(m_microphoneReturning, false) && opened.microphone)
        Log::write("microphone " + opened.microphoneName + " is back: the studio records from it again.");
    if (opened.microphoneMissing) {
        assign(m_microphoneStatus, std::string("That microphone is unplugged."));
        assign(m_microphoneName, std::optional<std::string>());
    } else if (opened.microphone) {
        assign(m_microphoneName, std::optional(opened.microphoneName));
        assign(m_microphoneStatus, "Microphone · " + opened.microphoneName);
    } else if (opened.microphoneDenied) {
        assign(m_microphoneStatus, std::string(microphonePermissionStatus));
        log("OstrelMac microphone: ", m_microphoneStatus);
    } else if (microphoneAllowed) {
        assign(m_microphoneStatus, std::string("No microphone is available."));
    }
    // Only now does isRunning() become true. Without a session there is nothing to deliver, so the
    // sink is retired too.
    if (opened.session)
        m_session = std::move(opened.session);
    else
        sink->retire();
    finishStart(run);
}

void CameraMicFeed::finishStart(const std::shared_ptr<Start>& run)
{
    // Must be cleared before the waiting start begins, since start() would otherwise take its
    // early return and run the callbacks without opening anything.
    m_startInFlight = false;
    const std::vector<Done> done = std::move(run->done);
    // Moving the pointer out leaves m_waiting empty, so a use() that comes during the next start
    // collects a fresh set.
    if (const std::shared_ptr<Start> waiting = std::move(m_waiting)) {
        std::vector<Done> waitingDone = std::move(waiting->done);
        start(waiting->compositor, waiting->preview, [waitingDone] {
            for (const Done& each : waitingDone)
                each();
        });
    }
    // The callbacks of the ended start run after the next one has begun, so they may already find
    // isStarting() true.
    for (const Done& each : done)
        each();
}

void CameraMicFeed::stop()
{
    m_stopRequested = true;
    // Dropping the watch also cancels a return already posted to the main thread, which checks for
    // it before restarting.
    m_microphoneReturn.reset();
    assign(m_cameraFramesPerSecond, 0);
    m_sink->retire();
    if (m_session)
        stopInBackground(std::move(m_session));
    m_session.reset();
}

void CameraMicFeed::presentedCameraFrame(const std::string& label)
{
    ++m_cameraFrames;
    // start() sets the count back to 0, so the line is written once per start.
    if (m_cameraFrames == 1)
        writeDiagnostic(*m_services, "OstrelMac camera: first frame");
    noteCameraFrame(label, nowSeconds());
}

// A microphone whose source went away is no longer open: the pages read no name for it, as after
// a start that found it missing, and the Mic card says why. The feed starts again once it (or, for
// the system's default, any microphone) comes back. A sound server that went away takes every
// source with it; what it lists once it answers again has come back, and it may answer again
// before the watch first asks (a server the session restarts on the next connection).
void CameraMicFeed::lostMicrophone(const std::shared_ptr<CameraMicSink>& sink,
    const std::shared_ptr<Compositor>& compositor, const std::shared_ptr<DisplayPreview>& preview,
    AudioCaptureFailure failure)
{
    // The loss was posted and may arrive after a newer start replaced the sink; that start's
    // microphone must keep its name and status.
    if (sink != m_sink)
        return;
    const std::optional<std::string> chosen = givenID(m_preferredMicrophoneID);
    const bool serverLost = failure == AudioCaptureFailure::serverLost;
    const std::string status = serverLost ? soundServerLostStatus
        : chosen                          ? "That microphone is unplugged."
                                          : "No microphone is available.";
    // Written before the name is cleared below, while the line can still say which microphone went
    // away.
    Log::write("microphone " + m_microphoneName.value_or("(the default)") + ": " + audioCaptureFailureText(failure)
        + " Waiting for it to come back.");
    assign(m_microphoneStatus, status);
    assign(m_microphoneName, std::optional<std::string>());
    assign(m_microphoneLoss, std::optional(status));
    std::weak_ptr<CameraMicFeed> weak = weak_from_this();
    MainExecutor& main = m_services->mainExecutor;
    // The camera goes on running during the wait, as the session is left alone. Replacing the
    // pointer ends an earlier watch.
    m_microphoneReturn = m_services->devices.watchMicrophoneArrivals(
        [weak, &main, sink, chosen, compositor, preview](const std::string& uniqueID) {
            // A chosen microphone is waited for by its id; with no choice, any arrival will do.
            if (chosen && uniqueID != *chosen)
                return;
            main.post([weak, sink, compositor, preview] {
                const auto self = weak.lock();
                // Several arrivals may be posted before the first is handled. That one resets the
                // watch, so the rest find none and the feed restarts once.
                if (!self || sink != self->m_sink || !self->m_microphoneReturn)
                    return;
                self->m_microphoneReturn.reset();
                self->m_microphoneReturning = true;
                // Goes through use() because the camera may still be running and start() does
                // nothing while there is a session; both devices are therefore closed and opened
                // again.
                self->use(self->m_preferredCameraID, self->m_preferredMicrophoneID, compositor, preview);
            });
        },
        serverLost ? ListedAtStart::reported : ListedAtStart::ignored);
}

void CameraMicFeed::heardMicrophone(const std::string& label, float peak)
{
    // Loud input can pass full scale, so the figure is capped: a peak of 1.27 reads 1.00, and
    // 0.256 reads 0.26.
    const double shown = std::min(1.0, static_cast<double>(peak));
    assign(m_microphoneStatus, fmt::format("Microphone · {} · peak {:.2f}", label, shown));
}

void CameraMicFeed::noteCameraFrame(const std::string& name, double at)
{
    // Kept for refreshCameraRate, which rebuilds the status line when no frame is there to bring a
    // name.
    m_rateName = name;
    m_cameraTimes.push_back(at);
    m_cameraTimes = LiveRate::retain(m_cameraTimes, at, rateWindow);
    assign(m_cameraFramesPerSecond, LiveRate::framesPerSecond(m_cameraTimes, at, rateWindow));
    assign(m_cameraStatus, LiveRate::camera(name, m_cameraFramesPerSecond));
}

void CameraMicFeed::refreshCameraRate(double at)
{
    // Without this check the periodic refresh would write a rate over a sentence such as the one
    // for a refused permission.
    if (!LiveRate::isCameraStatus(m_cameraStatus))
        return;
    m_cameraTimes = LiveRate::retain(m_cameraTimes, at, rateWindow);
    assign(m_cameraFramesPerSecond, LiveRate::framesPerSecond(m_cameraTimes, at, rateWindow));
    assign(m_cameraStatus, LiveRate::camera(m_rateName, m_cameraFramesPerSecond));
}

double CameraMicFeed::nowSeconds() const
{
    return std::chrono::duration<double>(m_services->clock.steadyNow().time_since_epoch()).count();
}

// The task owns the session until it has stopped, so the caller can let go at once and need not
// wait for the devices.
void CameraMicFeed::stopInBackground(std::shared_ptr<Session> session)
{
    m_services->background.launch([session = std::move(session)] { session->stopRunning(); });
}

void CameraMicFeed::log(const char* prefix, const std::string& text) const
{
    writeDiagnostic(*m_services, prefix + text);
}

} // namespace ostrel
