/*
 * Takes one camera start at a time through steps that alternate between background tasks and the
 * main thread: use() files a request, start() prepares consent, afterConsent() builds the sink and
 * opens the device, afterOpen() keeps or discards the session, and finishStart() lets a waiting
 * request go on. The feed's own state is touched on the main thread and has no lock; background
 * steps post their results back. After each hop the stop flag and the request token are checked
 * again, since either may have changed meanwhile.
 */
#include "Capture/SecondCameraFeed.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SecondCameraIdentity.hpp"
#include "Capture/SecondCameraSink.hpp"
#include "Capture/SecondCameraTurn.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"

namespace ostrel {

// Shared by the steps of one use, so the compositor and the preview stay alive until the last step
// or frame handler lets go.
struct SecondCameraFeed::Request {
    std::uint64_t token = 0;
    std::optional<std::string> cameraID;
    std::shared_ptr<Compositor> compositor;
    std::shared_ptr<DisplayPreview> preview;
    std::uint64_t epoch = 0;
    std::optional<Compositor::PresentedDisplay> picture; // the slot's retirement redrew it
    Done done;
};

struct SecondCameraFeed::Opened {
    std::shared_ptr<CameraCaptureSession> session; // present only when it was started
    bool missing = false;
    // The device refused this user: on Linux the stand-in for a refused permission.
    bool denied = false;
    // Set once the device has opened, even if the sink was retired meanwhile and the session was
    // not started, so a name without a session is possible.
    std::optional<std::string> name;
};

namespace {

SecondCameraFeed::Opened open(const std::shared_ptr<const CaptureFeedServices>& services, const std::string& cameraID,
    const std::shared_ptr<SecondCameraSink>& sink, const std::shared_ptr<SecondCameraIdentity>& identity)
{
    CameraCaptureOpened camera = services->cameras.open(cameraID,
        {[sink](CameraFrame&& frame) { sink->captureCamera(frame); },
            [services](CameraCaptureFailure failure) {
                writeDiagnostic(*services, "OstrelMac camera: second camera: " + cameraCaptureFailureText(failure));
            }});
    SecondCameraFeed::Opened opened;
    if (!camera.session) {
        opened.missing = camera.failure == CameraCaptureFailure::deviceMissing;
        opened.denied = camera.failure == CameraCaptureFailure::accessDenied;
        return opened;
    }
    opened.name = camera.session->localizedName();
    // The label is bound before the sink accepts and the session starts, so the first frame
    // delivered already finds a complete identity.
    identity->bind(*opened.name);
    // A stop or a newer use retired the sink while the device was opening; the camera is not
    // started and the result carries no session.
    if (!sink->beginAccepting())
        return opened;
    camera.session->start();
    opened.session = std::move(camera.session);
    return opened;
}

} // namespace

SecondCameraFeed::SecondCameraFeed(CaptureFeedServices services)
    : m_services(std::make_shared<const CaptureFeedServices>(std::move(services)))
    , m_sink(std::make_shared<SecondCameraSink>())
{
}

SecondCameraFeed::~SecondCameraFeed()
{
    // This also reaches an open still under way: its beginAccepting() then fails and the camera is
    // not started.
    m_sink->retire();
    if (m_session)
        stopInBackground(std::move(m_session));
}

void SecondCameraFeed::use(std::optional<std::string> cameraID, std::shared_ptr<Compositor> compositor,
    std::shared_ptr<DisplayPreview> preview, Done done)
{
    auto request = std::make_shared<Request>();
    request->token = ++m_requestToken;
    m_preferredCameraID = cameraID;
    request->cameraID = std::move(cameraID);
    Compositor::SecondCameraRetirement retirement = compositor->retireSecondCamera();
    request->epoch = retirement.epoch;
    request->picture = std::move(retirement.picture);
    request->compositor = std::move(compositor);
    request->preview = std::move(preview);
    request->done = std::move(done);
    stop();
    // With no start under way the request goes on before use() returns; otherwise it is parked for
    // finishStart(). If token 1 is still opening, token 2 is parked, then token 3 takes its place:
    // the done of 2 runs at once, and 3 goes on when 1 ends.
    if (!m_startInFlight) {
        continueUse(request);
        return;
    }
    // An older use still waiting is superseded by this one: it ends now, changing nothing.
    if (const std::shared_ptr<Request> older = std::exchange(m_waiting, request); older && older->done)
        older->done();
}

void SecondCameraFeed::continueUse(const std::shared_ptr<Request>& request)
{
    if (superseded(*request)) {
        if (request->done)
            request->done();
        return;
    }
    if (request->cameraID && SecondCameraTurn::mayOpen(request->token, m_requestToken, *request->cameraID)) {
        start(request);
        return;
    }
    setStatus({});
    // The retirement may have redrawn nothing; the preview is then left as it is.
    if (request->picture)
        request->preview->show(*request->picture);
    if (request->done)
        request->done();
}

void SecondCameraFeed::start(const std::shared_ptr<Request>& request)
{
    // Keeps to one session and one start at a time. A request turned away here still ends with its
    // done.
    if (m_session || m_startInFlight || !request->cameraID
        || !SecondCameraTurn::mayOpen(request->token, m_requestToken, *request->cameraID)) {
        if (request->done)
            request->done();
        return;
    }
    m_startInFlight = true;
    // use() has itself called stop(), which set this flag. Cleared here, it tells the later steps
    // about a stop that comes during this start.
    m_stopRequested = false;
    std::weak_ptr<SecondCameraFeed> weak = weak_from_this();
    m_services->background.launch([weak, services = m_services, request] {
        const AuthorizationStatus status = CaptureConsent::prepare(CaptureMedia::video, services->permissions);
        services->mainExecutor.post([weak, request, status] {
            if (const auto self = weak.lock())
                self->afterConsent(request, status);
        });
    });
}

void SecondCameraFeed::afterConsent(const std::shared_ptr<Request>& request, AuthorizationStatus status)
{
    // The main thread was free while consent was pending, so a stop or a newer use may have run.
    // The start then ends without touching the status.
    if (!CaptureConsent::stillWanted(m_stopRequested, /*cancelled=*/false) || superseded(*request)) {
        finishStart(request);
        return;
    }
    if (!CaptureConsent::mayStart(status)) {
        setStatus(permissionStatus);
        finishStart(request);
        return;
    }
    m_sink->retire();
    m_sink = std::make_shared<SecondCameraSink>();
    const std::string cameraID = *request->cameraID;
    auto identity = std::make_shared<SecondCameraIdentity>(cameraID, request->epoch);

    std::weak_ptr<SecondCameraFeed> weak = weak_from_this();
    MainExecutor& main = m_services->mainExecutor;
    m_sink->setHandler([weak, identity, compositor = request->compositor, preview = request->preview, &main](
                           const PixelBufferRef& pixels) {
        // Runs where the frame is delivered; only the finished picture goes to the main thread.
        // When the compositor returns no picture, neither the status nor the preview changes.
        const auto current = identity->current();
        if (!current)
            return;
        const auto picture = compositor->presentSecondCamera(*pixels, current->epoch, current->cameraID, current->label);
        if (!picture)
            return;
        main.post([weak, preview, picture = *picture, label = current->label] {
            const auto self = weak.lock();
            if (!self)
                return;
            // Reached for each picture, but setStatus() ignores an unchanged text, so observers
            // are not called for every frame.
            self->setStatus("Second camera · " + label);
            preview->show(picture);
        });
    });

    const std::shared_ptr<SecondCameraSink> sink = m_sink;
    m_services->background.launch([weak, services = m_services, cameraID, sink, identity, request] {
        auto opened = std::make_shared<Opened>(open(services, cameraID, sink, identity));
        BackgroundTasks& background = services->background;
        services->mainExecutor.post([weak, request, sink, opened, &background] {
            if (const auto self = weak.lock()) {
                self->afterOpen(request, sink, std::move(*opened));
                return;
            }
            // The feed went away while the camera opened: nothing may keep it running.
            sink->retire();
            if (std::shared_ptr<CameraCaptureSession> session = opened->session)
                background.launch([session] { session->stop(); });
        });
    });
}

void SecondCameraFeed::afterOpen(const std::shared_ptr<Request>& request, const std::shared_ptr<SecondCameraSink>& sink,
    Opened opened)
{
    // The camera may already be running, since open() starts it in the background. A stop() in
    // that time could retire the sink but not reach the session, which is not in m_session yet, so
    // it is stopped here.
    if (!CaptureConsent::stillWanted(m_stopRequested, /*cancelled=*/false) || superseded(*request)) {
        sink->retire();
        if (opened.session)
            stopInBackground(std::move(opened.session));
        finishStart(request);
        return;
    }
    // A device named " Desk Cam " gives "Second camera · Desk Cam", the same text the frame
    // handler sets, so the first picture brings no further status change. The last text covers the
    // remaining open failures.
    if (opened.missing)
        setStatus("That camera is unplugged.");
    else if (opened.denied)
        setStatus(permissionStatus);
    else if (opened.name)
        setStatus("Second camera · " + SecondCameraIdentity::labelFor(*opened.name));
    else
        setStatus("No camera is available.");
    if (opened.session)
        m_session = std::move(opened.session);
    else
        sink->retire();
    finishStart(request);
}

void SecondCameraFeed::finishStart(const std::shared_ptr<Request>& request)
{
    // Cleared first, because continueUse() may call start(), which refuses while the flag is set.
    // The waiting request goes on before the finished one's done runs, so that callback may
    // already see isStarting() true again.
    m_startInFlight = false;
    if (const std::shared_ptr<Request> waiting = std::exchange(m_waiting, nullptr))
        continueUse(waiting);
    if (request->done)
        request->done();
}

void SecondCameraFeed::stop()
{
    m_stopRequested = true;
    m_sink->retire();
    if (m_session)
        stopInBackground(std::exchange(m_session, nullptr));
}

bool SecondCameraFeed::superseded(const Request& request) const
{
    return request.token != m_requestToken;
}

void SecondCameraFeed::setStatus(std::string status)
{
    if (m_cameraStatus == status)
        return;
    // The text and the count change before the callback, so an observer reads the new state from
    // inside it.
    m_cameraStatus = std::move(status);
    ++m_changes;
    if (m_onChange)
        m_onChange();
}

void SecondCameraFeed::stopInBackground(std::shared_ptr<CameraCaptureSession> session)
{
    // The task owns the session until its stop() returns, so the feed may be destroyed meanwhile
    // and the main thread does not wait for the device.
    m_services->background.launch([session = std::move(session)] { session->stop(); });
}

} // namespace ostrel
