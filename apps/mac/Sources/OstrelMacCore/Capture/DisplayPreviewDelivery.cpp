// The preview's side of frame delivery: binding the sink's handlers to the picture of the
// current choice, showing the compositor's pictures, the frame-rate line and the system-audio
// line.
#include "Capture/DisplayPreview.hpp"

#include "Capture/DisplayIso.hpp"
#include "Capture/DisplayStreamSink.hpp"
#include "Capture/LiveRate.hpp"
#include "Support/Clock.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace ostrel {

namespace {

constexpr double rateWindow = 1.0;

bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

double DisplayPreview::now() const
{
    const Clock& clock = m_services ? m_services->clock : Clock::system();
    return std::chrono::duration<double>(clock.steadyNow().time_since_epoch()).count();
}

void DisplayPreview::bindDisplaySource(const std::optional<CaptureChoice::Picture>& picture)
{
    const DisplayIso::Source source = DisplayIso::source(picture.value_or(m_choice.picture));
    const std::int64_t stamp = m_sourceDelivery->bind();
    if (!m_services)
        return;
    MainExecutor* const main = &m_services->mainExecutor;
    std::weak_ptr<DisplayPreview> weak = weak_from_this();
    auto onBuffer = [delivery = m_sourceDelivery, stamp, compositor = m_compositor, source, weak, main](
                        const ScreenFrame& frame) {
        if (!delivery->admits(stamp))
            return;
        std::optional<Compositor::PresentedDisplay> presented
            = compositor->presentScreen(frame.buffer, frame.capturedAt, source.id, source.label);
        if (!presented) {
            if (!compositor->previewShown()) {
                main->post([weak] {
                    if (const auto preview = weak.lock())
                        preview->noteUndrawnPicture();
                });
            }
            return;
        }
        main->post([weak, picture = std::move(*presented)] {
            if (const auto preview = weak.lock())
                preview->apply(picture);
        });
    };
    auto onAudio = [compositor = m_compositor, weak, main](const std::vector<float>& samples) {
        if (samples.empty())
            return;
        const Compositor::MicrophoneLevel level = compositor->ingestSystemAudio(samples);
        if (!level.isShown())
            return;
        main->post([weak, level] {
            if (const auto preview = weak.lock())
                preview->noteAudioLevel(level);
        });
    };
    auto onStop = [weak, main](const std::string& message) {
        main->post([weak, message] {
            if (const auto preview = weak.lock())
                preview->noteStreamStopped(message);
        });
    };
    auto onAudioLost = [weak, main](const std::string& message) {
        main->post([weak, message] {
            if (const auto preview = weak.lock())
                preview->noteAudioLost(message);
        });
    };
    auto onWaiting = [weak, main](const std::string& message) {
        main->post([weak, message] {
            if (const auto preview = weak.lock())
                preview->noteStreamWaiting(message);
        });
    };
    m_sink->setHandlers(std::move(onBuffer), std::move(onAudio), std::move(onStop), std::move(onAudioLost),
        std::move(onWaiting));
}

// A still screen sends no new picture to draw a change of the studio's settings over: the last
// pictures are drawn again, once for any number of changes noted meanwhile, on the draw queue.
void DisplayPreview::redrawForStudio()
{
    if (!m_services)
        return;
    MainExecutor* const main = &m_services->mainExecutor;
    std::weak_ptr<DisplayPreview> weak = weak_from_this();
    m_sink->scheduleOnce([compositor = m_compositor, weak, main] {
        std::optional<Compositor::PresentedDisplay> presented = compositor->redrawPreview();
        if (!presented)
            return;
        main->post([weak, picture = std::move(*presented)] {
            if (const auto preview = weak.lock())
                preview->show(picture);
        });
    });
}

// A redraw for the studio, or a camera picture, brings back no picture of a screen that stopped,
// waits or has no capture: the stage keeps saying why it has none. Only the screen is held, so a
// picture that shows the camera alone (a full-camera layout) shows; one that would show the screen
// again takes the camera's off the stage.
void DisplayPreview::show(const Compositor::PresentedDisplay& picture)
{
    if (isHeld())
        return;
    if (missingPicture() && !picture.cameraOnly) {
        assign(m_image, std::shared_ptr<const Compositor::PreviewImage>());
        return;
    }
    assign(m_image, picture.image);
    assign(m_frameCount, picture.frames);
    assign(m_frameWidth, static_cast<std::int64_t>(picture.width));
    assign(m_frameHeight, static_cast<std::int64_t>(picture.height));
}

void DisplayPreview::apply(const Compositor::PresentedDisplay& picture)
{
    if (isHeld() || m_streamStopped)
        return;
    assign(m_streamWaiting, std::optional<std::string>());
    show(picture);
    notePresented(picture.width, picture.height, now());
    if (picture.frames == 1)
        writeLine("first frame " + std::to_string(picture.width) + "x" + std::to_string(picture.height));
}

void DisplayPreview::noteUndrawnPicture()
{
    if (isHeld() || m_streamStopped)
        return;
    assign(m_streamWaiting, std::optional<std::string>());
}

void DisplayPreview::notePresented(std::int64_t width, std::int64_t height, double at)
{
    m_rateWidth = width;
    m_rateHeight = height;
    m_presentedTimes.push_back(at);
    m_presentedTimes = LiveRate::retain(m_presentedTimes, at, rateWindow);
    const int rate = LiveRate::framesPerSecond(m_presentedTimes, at, rateWindow);
    setStatus(LiveRate::preview(static_cast<int>(width), static_cast<int>(height), rate));
}

void DisplayPreview::refreshPresentedRate(double at)
{
    if (!LiveRate::isPreviewStatus(m_status))
        return;
    m_presentedTimes = LiveRate::retain(m_presentedTimes, at, rateWindow);
    const int rate = LiveRate::framesPerSecond(m_presentedTimes, at, rateWindow);
    setStatus(LiveRate::preview(static_cast<int>(m_rateWidth), static_cast<int>(m_rateHeight), rate));
}

void DisplayPreview::addAudioOutput(ScreenStream& stream)
{
    if (m_audioAttached)
        return;
    try {
        stream.addAudioOutput(m_sink);
        m_audioAttached = true;
    } catch (const ScreenCaptureError& error) {
        writeLine(std::string("system audio output was not added. ") + error.what());
    }
}

void DisplayPreview::noteAudioChoice(const CaptureChoice& choice)
{
    assign(m_systemAudioOn, choice.systemAudio);
    if (!choice.systemAudio) {
        assign(m_systemAudioAway, false);
        assign(m_audioStatus, std::string("System audio is excluded."));
        return;
    }
    if (!startsWith(m_audioStatus, "System audio · peak"))
        assign(m_audioStatus, std::string("System audio · waiting"));
}

void DisplayPreview::noteAudioLevel(const Compositor::MicrophoneLevel& level)
{
    assign(m_systemAudioAway, false);
    if (!m_choice.systemAudio || isHeld())
        return;
    assign(m_audioStatus, fmt::format("System audio · peak {:.2f}", std::min(level.peak, 1.0F)));
}

// Reported like a lost microphone; the line waits for the sound that the next apply opens again,
// or the stream itself once the sound server that went away is back.
void DisplayPreview::noteAudioLost(const std::string& message)
{
    writeLine("system audio stopped. " + message);
    Log::write("system audio stopped: " + message + " Waiting for it to come back.");
    assign(m_systemAudioAway, m_choice.systemAudio);
    if (m_choice.systemAudio && !isHeld())
        assign(m_audioStatus, std::string("System audio · waiting"));
}

void DisplayPreview::noteStreamStopped(const std::string& message)
{
    if (isHeld())
        return;
    // The program's pictures came with the screen's: the compositor keeps their pace from now on.
    m_compositor->noteScreenStopped(message);
    assign(m_streamStopped, std::optional<std::string>(message));
    assign(m_streamWaiting, std::optional<std::string>());
    // The last picture goes: the stage says the screen is lost instead of standing still on it.
    assign(m_image, std::shared_ptr<const Compositor::PreviewImage>());
    setStatus(std::string(stoppedPrefix) + message);
    writeStatusLine();
}

// Like a stop, the last picture goes while the stream waits: the stage says what it waits for
// instead of standing still on a picture that is no longer the screen's.
void DisplayPreview::noteStreamWaiting(const std::string& message)
{
    if (isHeld() || m_streamStopped)
        return;
    assign(m_streamWaiting, std::optional<std::string>(message));
    assign(m_image, std::shared_ptr<const Compositor::PreviewImage>());
    setStatus(message);
    writeStatusLine();
}

} // namespace ostrel
