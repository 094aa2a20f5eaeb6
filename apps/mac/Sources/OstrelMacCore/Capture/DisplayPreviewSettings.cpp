// The stream settings, the capture-delivery switch, output size and cursor, and the geometry of
// what is captured: source pixels and the pointer frame.
#include "Capture/DisplayPreview.hpp"

#include "Capture/CapturePixels.hpp"
#include "Composite/LiveFrameSink.hpp"
#include "Studio/OutputSizeMath.hpp"
#include "Studio/SelectedDisplay.hpp"
#include "Support/MainExecutor.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Long edge passed to PreviewFit for the stream while capture delivery is off.
constexpr std::int64_t idlePreviewEdge = 960;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The value must be finite and fit in 64
// bits.
std::int64_t rounded(double value)
{
    return static_cast<std::int64_t>(std::llround(value));
}

// Strict comparisons, so rectangles that only share an edge do not intersect: with a from x 0 to
// 1920 and b starting at 1920, 1920 < 1920 is false.
bool intersects(const ShareableRect& a, const ShareableRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool intersects(const ListedWindow& window, const ListedDisplay& display)
{
    return intersects(ShareableRect {static_cast<double>(window.originX), static_cast<double>(window.originY),
                          static_cast<double>(window.width), static_cast<double>(window.height)},
        ShareableRect {static_cast<double>(display.originX), static_cast<double>(display.originY),
            static_cast<double>(display.width), static_cast<double>(display.height)});
}

// The pointer leads into the content's own list, so it holds only while that content lives
// unchanged. Null when the window is not listed.
const ShareableWindow* findWindow(const DisplayPreview::Content& content, std::uint32_t windowID)
{
    for (const ShareableWindow& window : content.snapshot.windows) {
        if (window.windowID == windowID)
            return &window;
    }
    return nullptr;
}

// Clamped before the cast, since a negative side would wrap: -1 would turn into 4294967295. Zero
// and negative sides become 1.
std::uint32_t clampedSide(std::int64_t side)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(side, 1, UINT32_MAX));
}

} // namespace

// A recording or a live stream forces capture delivery whatever the flag says. The virtual camera
// is not asked here; it depends on m_wantsCaptureDelivery, which is why releaseCaptureDelivery
// keeps the flag while that camera runs.
bool DisplayPreview::deliversCapture() const
{
    return m_wantsCaptureDelivery || m_compositor->isRecording() || m_compositor->isPublishing();
}

DisplayStreamSettings DisplayPreview::deliverySettings(std::int64_t sourceWidth, std::int64_t sourceHeight) const
{
    return deliversCapture() ? captureSettings(sourceWidth, sourceHeight) : idlePreviewSettings(sourceWidth, sourceHeight);
}

DisplayStreamSettings DisplayPreview::captureSettings(std::int64_t sourceWidth, std::int64_t sourceHeight) const
{
    const std::int64_t stored = m_compositor->outputLongEdge();
    // Only these three stored edges pass through; any other value, 0 included, gives 1920.
    const std::int64_t longEdge = stored == 1280 || stored == 2560 || stored == 3840 ? stored : 1920;
    const std::int64_t rate = m_compositor->recordPace().rate == RecordRate::fps60 ? 60 : 30;
    DisplayStreamSettings settings = DisplayStreamSettings::capture(sourceWidth, sourceHeight, longEdge, rate, m_showsCursor);
    // Both factories return settings without audio, so the user's choice has to be put in
    // afterwards.
    settings.capturesAudio = m_choice.systemAudio;
    return settings;
}

DisplayStreamSettings DisplayPreview::idlePreviewSettings(std::int64_t sourceWidth, std::int64_t sourceHeight) const
{
    DisplayStreamSettings settings = DisplayStreamSettings::preview(sourceWidth, sourceHeight, idlePreviewEdge, m_showsCursor);
    settings.capturesAudio = m_choice.systemAudio;
    return settings;
}

// A page that shows the picture brings the idle pace back and the last pictures drawn at once; the
// stream's next picture, which the shorter interval brings forward, follows.
void DisplayPreview::setPictureShown(bool shown)
{
    if (shown == m_pictureShown)
        return;
    // Stored before the refresh is queued and the redraw starts, so both run with the new state.
    // Hiding the picture queues a refresh too, but redraws nothing.
    m_pictureShown = shown;
    m_compositor->setPreviewShown(shown);
    enqueueDeliveryRefresh();
    if (shown)
        redrawForStudio();
}

void DisplayPreview::engageCaptureDelivery()
{
    // Set before applyDeliverySize, which reads it through deliverySettings. The compositor learns
    // the new size at once; the stream follows when the queued refresh runs.
    m_wantsCaptureDelivery = true;
    applyDeliverySize();
    enqueueDeliveryRefresh();
}

void DisplayPreview::releaseCaptureDelivery()
{
    // The flag is shared by everything that takes capture frames, so one user ending must not drop
    // the stream to the idle size while another still runs.
    if (m_compositor->isRecording() || m_compositor->isPublishing() || m_compositor->isVirtualCameraRunning())
        return;
    m_wantsCaptureDelivery = false;
    applyDeliverySize();
    enqueueDeliveryRefresh();
}

void DisplayPreview::applyDeliverySize()
{
    // Without a source of at least 2 by 2 there is nothing to fit, and the compositor keeps the
    // size it has.
    if (m_sourceWidth < 2 || m_sourceHeight < 2)
        return;
    const DisplayStreamSettings settings = deliverySettings(m_sourceWidth, m_sourceHeight);
    m_compositor->setCaptureSize(settings.width, settings.height);
}

// A queued refresh works the settings out when it runs, so refreshes asked for before it runs
// are served by it.
void DisplayPreview::enqueueDeliveryRefresh()
{
    if (!m_services || m_deliveryRefreshQueued)
        return;
    m_deliveryRefreshQueued = true;
    // Weak, so a queued refresh does not keep a released preview alive.
    std::weak_ptr<DisplayPreview> weak = weak_from_this();
    m_services->mainExecutor.post([weak] {
        const auto preview = weak.lock();
        if (!preview)
            return;
        // Cleared before the work, so that a change made while applyOutputSize runs can queue
        // another refresh instead of being lost.
        preview->m_deliveryRefreshQueued = false;
        preview->applyOutputSize();
    });
}

DisplayPreview::LiveDelivery DisplayPreview::refreshLiveDelivery()
{
    // Publishing is read before and after the cleanup, so the caller can see in one result that
    // the live stream ended in this call.
    LiveDelivery delivery;
    delivery.wasPublishing = m_compositor->isPublishing();
    const std::shared_ptr<LiveFrameSink> sink = m_compositor->publisher();
    if (sink && !sink->isRunning()) {
        // The sink's message is taken before the sink is given up by stopPublishing.
        delivery.ended = sink->message();
        m_compositor->stopPublishing(sink, /*preservingFailure=*/true);
    }
    delivery.isPublishing = m_compositor->isPublishing();
    // Runs only on the change from publishing to not publishing. A recording or the virtual camera
    // may still hold capture delivery; releaseCaptureDelivery checks that itself.
    if (delivery.wasPublishing && !delivery.isPublishing)
        releaseCaptureDelivery();
    return delivery;
}

void DisplayPreview::prepareOutputSize(OutputPick pick)
{
    const std::int64_t longEdge = OutputPicks::longEdge(pick);
    // Stored even when no source is known yet, because captureSettings reads it back once there is
    // one.
    m_compositor->setOutputLongEdge(longEdge);
    if (m_sourceWidth < 2 || m_sourceHeight < 2)
        return;
    // Fits the pick directly and not through deliverySettings, so the compositor takes the output
    // size even while the stream is still at the idle one.
    const OutputFrame size = OutputSizeMath::fit(m_sourceWidth, m_sourceHeight, longEdge);
    m_compositor->setCaptureSize(size.width, size.height);
}

void DisplayPreview::applyOutputSize()
{
    // A held or stopped preview is left alone: only a running stream has settings to refresh.
    if (!m_capturing || m_hold || m_displayHeld || !m_stream)
        return;
    try {
        refresh(m_stream.get());
    } catch (const std::exception& error) {
        // An error that comes after a stop was asked for belongs to the stopping, so the stream is
        // abandoned and no failure shown.
        if (m_stopRequested) {
            abandon(m_stream.get());
            return;
        }
        reportFailure(error.what());
    }
}

void DisplayPreview::setShowsCursor(bool shows)
{
    if (m_compositor->isRecording()) {
        assign(m_cursorMessage, std::string("Stop the recording before changing the cursor."));
        return;
    }
    // Cleared before the equality check, so that asking for the present value also takes an old
    // refusal away.
    assign(m_cursorMessage, std::string());
    if (shows == m_showsCursor)
        return;
    // Assigned before use(), because the stream settings are built from m_showsCursor.
    assign(m_showsCursor, shows);
    if (m_stream)
        use(m_choice);
}

void DisplayPreview::noteStudioChanged()
{
    // Raised first, so that the redraw and whoever is told of the change find the new revision.
    ++m_studioRevision;
    redrawForStudio();
    changed();
}

std::optional<ShareableScreen> DisplayPreview::display(const CaptureChoice::Picture& picture, const Content& content,
    std::uint32_t mainID)
{
    if (picture.kind == CaptureChoice::Picture::Kind::window)
        return std::nullopt;
    std::vector<std::uint32_t> ids;
    for (const ShareableScreen& screen : content.displays)
        ids.push_back(screen.displayID);
    // The selection works on IDs alone, in the order the displays are listed; the loop below turns
    // its answer back into a screen. An ID that is not in the list gives none.
    const std::optional<std::uint32_t> id = SelectedDisplay::id(picture, ids, mainID);
    if (!id)
        return std::nullopt;
    for (const ShareableScreen& screen : content.displays) {
        if (screen.displayID == *id)
            return screen;
    }
    return std::nullopt;
}

// X11 has no backing scale: the server's pixels are the desktop's points, on every display.
std::int64_t DisplayPreview::pixelScale(const ShareableRect&, const std::vector<ShareableScreen>&)
{
    return 1;
}

std::int64_t DisplayPreview::pointerScale(const ListedWindow&, const std::vector<ListedDisplay>&)
{
    return 1;
}

// The first listed display that the window touches wins, not the one holding most of it. A window
// outside every display gives 0.
std::uint32_t DisplayPreview::displayID(const ListedWindow& window, const std::vector<ListedDisplay>& displays)
{
    for (const ListedDisplay& display : displays) {
        if (intersects(window, display))
            return display.displayID;
    }
    return 0;
}

OutputFrame DisplayPreview::sourcePixels(const CaptureChoice::Picture& picture,
    const std::optional<ShareableScreen>& display, const Content& content)
{
    // A window that is no longer listed falls through to the display, if the caller passed one.
    // With neither, the answer is 2 by 2, the smallest source that applyDeliverySize and
    // prepareOutputSize accept.
    if (picture.kind == CaptureChoice::Picture::Kind::window) {
        if (const ShareableWindow* window = findWindow(content, picture.id)) {
            return CapturePixels::scaled(rounded(window->frame.width), rounded(window->frame.height),
                pixelScale(window->frame, content.displays));
        }
    }
    if (!display)
        return {2, 2};
    // The mode of an X display is its size in pixels, which is its size in points.
    const std::int64_t width = rounded(display->frame.width);
    const std::int64_t height = rounded(display->frame.height);
    return CapturePixels::source(width, height, width, height);
}

std::optional<ClickDisplay> DisplayPreview::pointerFrame(const CaptureChoice::Picture& picture,
    const std::optional<ShareableScreen>& display, const Content& content)
{
    if (picture.kind == CaptureChoice::Picture::Kind::window) {
        if (const ShareableWindow* window = findWindow(content, picture.id)) {
            const std::int64_t width = rounded(window->frame.width);
            const std::int64_t height = rounded(window->frame.height);
            const OutputFrame pixels = CapturePixels::scaled(width, height, pixelScale(window->frame, content.displays));
            std::uint32_t id = 0;
            for (const ShareableScreen& screen : content.displays) {
                if (intersects(screen.frame, window->frame)) {
                    id = screen.displayID;
                    break;
                }
            }
            return ClickDisplay {id, static_cast<std::int32_t>(rounded(window->frame.x)),
                static_cast<std::int32_t>(rounded(window->frame.y)), clampedSide(width), clampedSide(height),
                clampedSide(pixels.width), clampedSide(pixels.height)};
        }
    }
    if (!display)
        return std::nullopt;
    // Asks with a display picture, so that sourcePixels goes by the display even when the original
    // choice was a window that is gone.
    const OutputFrame pixels = sourcePixels(CaptureChoice::Picture::display(display->displayID), display, content);
    return ClickDisplay {display->displayID, static_cast<std::int32_t>(rounded(display->frame.x)),
        static_cast<std::int32_t>(rounded(display->frame.y)), clampedSide(rounded(display->frame.width)),
        clampedSide(rounded(display->frame.height)), clampedSide(pixels.width), clampedSide(pixels.height)};
}

// Besides returning the settings, this stores the source size and gives the compositor its pointer
// frame and capture size, so that the three agree with the stream about to be set up. The source
// is stored for later calls of applyDeliverySize and prepareOutputSize.
DisplayStreamSettings DisplayPreview::settings(const CaptureChoice::Picture& picture,
    const std::optional<ShareableScreen>& display, const Content& content)
{
    const OutputFrame source = sourcePixels(picture, display, content);
    assign(m_sourceWidth, source.width);
    assign(m_sourceHeight, source.height);
    DisplayStreamSettings settings = deliverySettings(source.width, source.height);
    m_compositor->setCaptureFrame(pointerFrame(picture, display, content));
    m_compositor->setCaptureSize(settings.width, settings.height);
    settings.pixelFormat = pixelFormatBGRA;
    return settings;
}

OutputFrame DisplayPreview::configuredCapturePixels(const ListedWindow& window,
    const std::vector<ListedDisplay>& displays) const
{
    const OutputFrame configured = m_compositor->captureSize();
    // A configured size counts only when both sides exceed 1; otherwise the window's own size is
    // used.
    if (configured.width > 1 && configured.height > 1)
        return configured;
    return CapturePixels::scaled(window.width, window.height, pointerScale(window, displays));
}

// Keeps the pointer frame on a captured window that moves or changes size between stream settings.
// Display pictures keep the frame that settings() gave them.
void DisplayPreview::refreshPointerFrame(const CaptureChoice::Picture& picture, const std::vector<ListedWindow>& windows,
    const std::vector<ListedDisplay>& displays)
{
    if (picture.kind != CaptureChoice::Picture::Kind::window)
        return;
    const auto window = std::find_if(windows.begin(), windows.end(),
        [&](const ListedWindow& listed) { return listed.windowID == picture.id; });
    // A window that is missing or has no area leaves the last frame in place.
    if (window == windows.end() || window->width <= 0 || window->height <= 0)
        return;
    // The pixels come from the configured capture, not the new window size: a window now 400 by
    // 300 with a capture of 1280 by 960 gets sides of 400 and 300 and pixels of 1280 and 960.
    const OutputFrame pixels = configuredCapturePixels(*window, displays);
    m_compositor->setCaptureFrame(ClickDisplay {displayID(*window, displays),
        static_cast<std::int32_t>(window->originX), static_cast<std::int32_t>(window->originY),
        clampedSide(window->width), clampedSide(window->height), clampedSide(pixels.width), clampedSide(pixels.height)});
}

} // namespace ostrel
