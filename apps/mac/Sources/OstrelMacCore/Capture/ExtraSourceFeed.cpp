/*
 * Runs one extra source, either a device session or a screen stream, and feeds what it delivers
 * into m_sink. Pictures, levels and failures come back through the sink's callbacks, which hold
 * the feed weakly. start() works once and stop() is final; m_mutex guards the shared state, while
 * sessions and streams are started and stopped outside it. Because stop() may come while a source
 * is still opening, both start paths check m_stopped under the lock before storing what they
 * opened. A failure ends the feed through failed(), which calls stop() on a background task.
 */
#include "Capture/ExtraSourceFeed.hpp"

#include "Audio/MicrophoneFormat.hpp"
#include "Capture/CaptureConsent.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Platform/AudioCapture/AudioCapture.hpp"
#include "Platform/CameraCapture/CameraCapture.hpp"
#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/Permissions/Permissions.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ShareableContent/ShareableContent.hpp"
#include "Studio/OutputSizeMath.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"

#include <algorithm>
#include <variant>

namespace ostrel {

namespace {

constexpr const char* notConnected = "Not connected";

bool isDevice(ProjectSourceKind kind)
{
    return kind == ProjectSourceKind::camera || kind == ProjectSourceKind::microphone;
}

std::string permissionText(ProjectSourceKind kind)
{
    return kind == ProjectSourceKind::camera ? "Camera permission is required." : "Microphone permission is required.";
}

// What a session that stops by itself says: the device went away, or the capture broke.
std::string runtimeText(CameraCaptureFailure failure)
{
    return failure == CameraCaptureFailure::deviceLost ? "disconnected" : "capture stopped";
}

// A lost audio server counts as a disconnection too, since the source went away with it.
std::string runtimeText(AudioCaptureFailure failure)
{
    const bool gone = failure == AudioCaptureFailure::sourceLost || failure == AudioCaptureFailure::serverLost;
    return gone ? "disconnected" : "capture stopped";
}

bool listed(CaptureDevices& devices, CaptureMedia media, const std::string& uniqueID)
{
    const auto all = devices.devices(media);
    return std::any_of(all.begin(), all.end(), [&](const CaptureDevice& device) { return device.uniqueID == uniqueID; });
}

} // namespace

// A preview ignores the size and rate passed in and uses its own. A recording's rate is raised to
// at least 1, because startScreen divides a second by it. The sink is not made here, so a feed has
// to come from make() before it can start.
ExtraSourceFeed::ExtraSourceFeed(ExtraFeedServices services, ProjectSourcePick pick, bool preview, int longEdge,
    int framesPerSecond, ScreenPrivacy privacy)
    : m_services(services), m_pick(std::move(pick)), m_preview(preview),
      m_longEdge(preview ? ExtraSourceSink::previewLongEdge : longEdge),
      m_framesPerSecond(preview ? previewFramesPerSecond : std::max(1, framesPerSecond)), m_privacy(std::move(privacy))
{
}

std::shared_ptr<ExtraSourceFeed> ExtraSourceFeed::make(ExtraFeedServices services, ProjectSourcePick pick, bool preview,
    int longEdge, int framesPerSecond, ScreenPrivacy privacy, ExtraSourceSink::OnVideo onVideo,
    ExtraSourceSink::OnAudio onAudio, ExtraSourceSink::OnFailure onFailure)
{
    auto feed = std::make_shared<ExtraSourceFeed>(services, std::move(pick), preview, longEdge, framesPerSecond, std::move(privacy));
    // The feed must exist before its sink, whose callbacks need this pointer. It is weak because
    // the feed owns the sink; strong pointers both ways would keep the two alive forever.
    std::weak_ptr<ExtraSourceFeed> weak = feed;
    feed->m_sink = std::make_shared<ExtraSourceSink>(feed->m_longEdge, feed->m_framesPerSecond,
        ProjectSourceKinds::isVideo(feed->m_pick.kind), std::move(onVideo), std::move(onAudio),
        [weak](std::shared_ptr<const ExtraSourcePicture> picture, float level) {
            if (const auto strong = weak.lock())
                strong->showPreview(std::move(picture), level);
        },
        [weak, onFailure = std::move(onFailure)](const std::string& text) {
            // The caller hears of the failure first, and hears of it even when the feed itself is
            // already gone.
            if (onFailure)
                onFailure(text);
            if (const auto strong = weak.lock())
                strong->failed(text);
        });
    return feed;
}

// Defined here, where the capture types held by unique_ptr are complete and can be deleted.
ExtraSourceFeed::~ExtraSourceFeed() = default;

bool ExtraSourceFeed::stoppedOr(const std::stop_token& cancel) const
{
    const std::lock_guard lock(m_mutex);
    return m_stopped || cancel.stop_requested();
}

// Says nothing once the feed is stopped or cancelled: an error caused by giving up is not a
// failure of the source.
void ExtraSourceFeed::report(const std::string& text, const std::stop_token& cancel)
{
    if (stoppedOr(cancel))
        return;
    m_sink->fail(text);
}

void ExtraSourceFeed::start(std::stop_token cancel)
{
    {
        const std::lock_guard lock(m_mutex);
        // m_started is not set back, so a second start does nothing, also after a stop. A call
        // refused for its cancelled token leaves it false.
        if (m_started || m_stopped || cancel.stop_requested())
            return;
        m_started = true;
    }
    if (isDevice(m_pick.kind))
        startDevice(cancel);
    else
        startScreen(cancel);
}

void ExtraSourceFeed::startDevice(const std::stop_token& cancel)
{
    const bool camera = m_pick.kind == ProjectSourceKind::camera;
    const CaptureMedia media = camera ? CaptureMedia::video : CaptureMedia::audio;
    const AccessStates access = m_services.permissions.states();
    // A preview never asks; a recording asks where the platform can (Linux reads the rights).
    const AuthorizationStatus status = m_preview
        ? CaptureConsent::status(camera ? access.camera : access.microphone)
        : CaptureConsent::prepare(media, m_services.permissions);
    // Checked again because getting consent may take time, in which the feed can be stopped.
    if (stoppedOr(cancel))
        return;
    if (!CaptureConsent::mayStart(status)) {
        report(permissionText(m_pick.kind), cancel);
        return;
    }
    // Looked up before opening, so that an unplugged device is reported as not connected and no
    // session is tried.
    if (!listed(m_services.devices, media, m_pick.deviceID)) {
        report(notConnected, cancel);
        return;
    }
    // The session callbacks hold the sink weakly, so one that arrives late finds it gone and does
    // nothing.
    std::weak_ptr<ExtraSourceSink> sink = m_sink;
    std::unique_ptr<CameraCaptureSession> cameraSession;
    std::unique_ptr<AudioCaptureSession> microphoneSession;
    if (camera) {
        auto opened = m_services.cameras.open(m_pick.deviceID,
            {[sink](CameraFrame&& frame) {
                 // Frames without pixels are dropped. The capture time goes along, so the sink can
                 // place the picture by when it was taken and not by when it arrived.
                 if (const auto strong = sink.lock(); strong && frame.pixels)
                     strong->receiveVideo(*frame.pixels, MediaTime::fromSteady(frame.capturedAt));
             },
                [sink](CameraCaptureFailure failure) {
                    if (const auto strong = sink.lock())
                        strong->fail(runtimeText(failure));
                }});
        if (!opened.session) {
            report(opened.failure == CameraCaptureFailure::deviceMissing ? notConnected : "Cannot open this device.", cancel);
            return;
        }
        cameraSession = std::move(opened.session);
    } else {
        auto opened = m_services.microphones.open({AudioCaptureKind::microphone, m_pick.deviceID},
            {static_cast<int>(MicrophoneFormat::sampleRate), 1},
            {[sink](AudioBlock&& block) {
                 const auto strong = sink.lock();
                 // A block without channels has no first channel to read.
                 if (!strong || block.channels < 1)
                     return;
                 std::vector<float> mono(block.frameCount());
                 // Keeps the first channel of interleaved samples: in a block of 2 channels, frame
                 // 3 is read from sample 6. One channel was asked for, but the block's own count
                 // decides.
                 for (std::size_t frame = 0; frame < mono.size(); ++frame)
                     mono[frame] = block.samples[frame * static_cast<std::size_t>(block.channels)];
                 // Passes the rate the block reports, not the one asked for.
                 strong->receiveAudio(mono, block.sampleRate, MediaTime::fromSteady(block.capturedAt));
             },
                [sink](AudioCaptureFailure failure) {
                    if (const auto strong = sink.lock())
                        strong->fail(runtimeText(failure));
                }});
        if (!opened.session) {
            report(opened.failure == AudioCaptureFailure::sourceMissing ? notConnected : "Cannot open this device.", cancel);
            return;
        }
        microphoneSession = std::move(opened.session);
    }
    // The sessions are still local here, so a stop() that has already run could not reach them;
    // they are ended by hand.
    if (stoppedOr(cancel)) {
        if (cameraSession)
            cameraSession->stop();
        if (microphoneSession)
            microphoneSession->stop();
        return;
    }
    // The device leaving is also seen by the session itself; the sink reports the first of the two.
    auto observer = m_services.devices.watchRemovals([sink, id = m_pick.deviceID](const std::string& removed) {
        if (removed != id)
            return;
        if (const auto strong = sink.lock())
            strong->fail("disconnected");
    });
    // Started only after the removal watch is in place, so a device pulled during the start is
    // still noticed.
    if (cameraSession)
        cameraSession->start();
    if (microphoneSession)
        microphoneSession->start();
    {
        const std::lock_guard lock(m_mutex);
        // The check and the store share one lock. Either stop() finds the sessions in the members
        // and ends them, or this sees m_stopped and ends them below.
        if (!m_stopped) {
            m_camera = std::move(cameraSession);
            m_microphone = std::move(microphoneSession);
            m_observer = std::move(observer);
            return;
        }
    }
    // Stopped while the device opened: what was opened stops at once.
    observer.reset();
    if (cameraSession)
        cameraSession->stop();
    if (microphoneSession)
        microphoneSession->stop();
}

void ExtraSourceFeed::startScreen(const std::stop_token& cancel)
{
    const bool sound = m_pick.kind == ProjectSourceKind::systemAudio;
    // Only a preview checks the right beforehand. A recording goes on, and an error from the
    // content or the stream is reported instead.
    if (m_preview && m_services.permissions.states().screen != AccessState::granted) {
        report("Screen Recording permission is required.", cancel);
        return;
    }
    DisplayPreview::Content content;
    try {
        content.snapshot = m_services.content.snapshot();
        content.displays = m_services.content.screens();
        content.selfProcessID = m_services.content.selfProcessID();
    } catch (const ShareableContentError& error) {
        report(error.what(), cancel);
        return;
    }
    if (stoppedOr(cancel))
        return;
    // Turns the picked source into a filter and a size, or into the reason why it cannot be
    // captured.
    const auto target = DisplayPreview::isoTarget(m_pick.kind, m_pick.deviceID, m_privacy, content, m_services.mainDisplay.id());
    if (const auto* error = std::get_if<IsoTargetError>(&target)) {
        report(*error == IsoTargetError::hidden ? "Its app is hidden from capture" : notConnected, cancel);
        return;
    }
    // A reference into target, which has to outlive the building of the stream.
    const auto& found = std::get<IsoTarget>(target);
    ScreenCaptureConfiguration configuration;
    // A sound source still gets a screen output below, so its picture is kept tiny and comes at
    // most once a second.
    const OutputFrame size = sound ? OutputFrame{64, 64} : OutputSizeMath::fit(found.width, found.height, m_longEdge);
    configuration.width = static_cast<int>(size.width);
    configuration.height = static_cast<int>(size.height);
    configuration.pixelFormat = pixelFormatBGRA;
    // Whole nanoseconds, rounded down: 30 frames a second give 33333333.
    configuration.minimumFrameInterval = sound ? std::chrono::nanoseconds(std::chrono::seconds(1))
                                               : std::chrono::nanoseconds(1'000'000'000 / m_framesPerSecond);
    configuration.queueDepth = 3;
    configuration.capturesAudio = sound;
    // Keeps the app's own sound out of the recorded system sound.
    configuration.excludesCurrentProcessAudio = true;
    configuration.sampleRate = 48000;
    configuration.channelCount = 1;
    std::shared_ptr<ScreenStream> stream;
    try {
        stream = m_services.screens.makeStream(found.filter, configuration, m_sink);
        stream->addScreenOutput(m_sink);
        if (sound)
            stream->addAudioOutput(m_sink);
    } catch (const ScreenCaptureError& error) {
        report(error.what(), cancel);
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // The stream has not started yet, so letting go of it is enough.
        if (m_stopped)
            return;
        // Stored before startCapture, so that stop() can reach the stream while it is starting.
        m_stream = stream;
    }
    try {
        stream->startCapture();
    } catch (const ScreenCaptureError& error) {
        report(error.what(), cancel);
        return;
    }
    // A stop() during the start may have asked the stream to end before it was running, so it is
    // stopped once more below.
    if (!stoppedOr(cancel))
        return;
    // Stopped or cancelled while starting: the start ends without a report and the stream stops.
    {
        const std::lock_guard lock(m_mutex);
        // stop() may have taken the stream already; the member is cleared only if it still holds
        // this one.
        if (m_stream == stream)
            m_stream.reset();
    }
    try {
        stream->stopCapture();
    } catch (const ScreenCaptureError&) {
        // Stopped already by stop().
    }
}

void ExtraSourceFeed::stop()
{
    // Lets one stop run at a time, so a second caller returns only after the first has ended the
    // sources.
    const std::lock_guard serial(m_stopping);
    std::unique_ptr<CameraCaptureSession> camera;
    std::unique_ptr<AudioCaptureSession> microphone;
    std::shared_ptr<ScreenStream> stream;
    std::unique_ptr<CaptureDeviceWatch> observer;
    {
        const std::lock_guard lock(m_mutex);
        // The flag is set and the sources are taken out in one step, then stopped without the
        // lock: their callbacks can lead to showPreview, which needs m_mutex.
        m_stopped = true;
        camera = std::move(m_camera);
        microphone = std::move(m_microphone);
        stream = std::move(m_stream);
        observer = std::move(m_observer);
    }
    // Closed before the sources stop, so that what they deliver on their way out is not taken in.
    m_sink->close();
    observer.reset();
    if (camera)
        camera->stop();
    if (microphone)
        microphone->stop();
    if (stream) {
        try {
            stream->stopCapture();
        } catch (const ScreenCaptureError&) {
            // A stream that never ran or ended by itself: already stopped.
        }
    }
    {
        const std::lock_guard lock(m_mutex);
        // m_stopped already keeps showPreview from putting a picture back. The note is left, so
        // the reason for a failure can be read after the stop.
        m_image.reset();
        m_level = 0;
    }
    announce();
}

void ExtraSourceFeed::showPreview(std::shared_ptr<const ExtraSourcePicture> picture, float level)
{
    {
        const std::lock_guard lock(m_mutex);
        // A picture that was on its way when the feed stopped must not replace the cleared one.
        if (m_stopped)
            return;
        m_image = std::move(picture);
        m_level = level;
    }
    announce();
}

void ExtraSourceFeed::failed(const std::string& text)
{
    // The failure can arrive inside a callback of the very session that stop() has to end, so the
    // stop runs on another task. The weak pointer lets the feed go away before that.
    m_services.background.launch([weak = weak_from_this(), text] {
        const auto feed = weak.lock();
        if (!feed)
            return;
        {
            const std::lock_guard lock(feed->m_mutex);
            // A failure that arrives after the stop leaves the note as it was.
            if (feed->m_stopped)
                return;
            // Written before stop(), whose announce() then tells listeners when the note can
            // already be read.
            feed->m_note = text;
        }
        feed->stop();
    });
}

void ExtraSourceFeed::announce()
{
    std::function<void()> onChange;
    {
        const std::lock_guard lock(m_mutex);
        // Copied under the lock and posted after it, so setOnChange may replace the handler
        // meanwhile. A change already posted still runs the old one.
        onChange = m_onChange;
    }
    if (onChange)
        m_services.mainExecutor.post(std::move(onChange));
}

void ExtraSourceFeed::setOnChange(std::function<void()> onChange)
{
    const std::lock_guard lock(m_mutex);
    m_onChange = std::move(onChange);
}

// The caller shares ownership, so the picture stays valid after stop() has cleared the member.
// Null before the first picture and after a stop.
std::shared_ptr<const ExtraSourcePicture> ExtraSourceFeed::image() const
{
    const std::lock_guard lock(m_mutex);
    return m_image;
}

float ExtraSourceFeed::level() const
{
    const std::lock_guard lock(m_mutex);
    return m_level;
}

std::string ExtraSourceFeed::note() const
{
    const std::lock_guard lock(m_mutex);
    return m_note;
}

// Stays true after a stop; ask isStopped as well to learn whether the feed still runs.
bool ExtraSourceFeed::isStarted() const
{
    const std::lock_guard lock(m_mutex);
    return m_started;
}

bool ExtraSourceFeed::isStopped() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopped;
}

} // namespace ostrel
