// The screen feed of one studio window. It owns one screen stream of the display or window the
// presenter chose, keeps out what the choice hides (its applications, this program while it
// hides itself, and always its overlay windows), hands every frame to the window's compositor
// under the source identity of the current choice, and publishes what the studio shows of the
// screen: the preview picture, a status line, the system-audio line and the source size.
//
// Main thread only. The operations that reach the platform run to their end before they return
// (the X server answers in milliseconds); what waits (the settle after a start, the second
// overlay refresh) is scheduled on the main timer, and frames, sound readings and stream stops
// come back through the main executor. Late work of superseded choices drops out by the choice
// epoch, the delivery ticket and the draw generation; callbacks hold the preview weakly.
//
// Observable state: every setter changes its field only when the value differs and then raises
// changeCount() and calls the change callback; studioRevision() rises on every note. Nothing
// throws out of the public operations: failures become the status line. Diagnostics go to
// standard output, each line starting "OstrelMac preview: ".
#pragma once

#include "Capture/DisplaySourceDelivery.hpp"
#include "Capture/DisplayStreamSettings.hpp"
#include "Capture/HideOstrel.hpp"
#include "Capture/ListedWindow.hpp"
#include "Capture/ProjectSourceKind.hpp"
#include "Capture/RunningApp.hpp"
#include "Capture/ScreenPrivacy.hpp"
#include "Capture/WindowCapture.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"
#include "Platform/ShareableContent/ShareableContent.hpp"
#include "Studio/CaptureChoice.hpp"
#include "Studio/ListedDisplay.hpp"
#include "Studio/OutputPick.hpp"
#include "Takes/ClickDisplay.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ostrel {

class DisplayStreamSink;
class MainDisplay;
class MainExecutor;
class MainTimer;
class Clock;
class Permissions;

enum class IsoTargetError { missing, hidden };

struct IsoTarget {
    ScreenContentFilter filter;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const IsoTarget&) const = default;
};

class DisplayPreview : public std::enable_shared_from_this<DisplayPreview> {
public:
    // What the screen can show right now, as one query found it.
    struct Content {
        std::vector<ShareableScreen> displays;
        ShareableSnapshot snapshot;
        std::int32_t selfProcessID = 0;
    };

    struct Services {
        ScreenCapture& capture;
        ShareableContent& content;
        MainDisplay& mainDisplay;
        Permissions& permissions;
        MainExecutor& mainExecutor;
        MainTimer& timer;
        Clock& clock;
        // Receives each diagnostic line without its line break; standard output when empty.
        std::function<void(const std::string&)> diagnostics;
        // Runs the sink's frame drains; the sink's own draw queue when empty.
        std::function<void(std::function<void()>)> drawQueue;
    };

    struct ChoiceRefreshStamp {
        CaptureChoice choice;
        std::int64_t epoch = 0;
    };

    struct LiveDelivery {
        std::string ended;
        bool wasPublishing = false;
        bool isPublishing = false;
        bool operator==(const LiveDelivery&) const = default;
    };

    static constexpr const char* permissionStatus
        = "Screen Recording is off for OstrelMac. The preview stays empty until macOS allows this app.";
    // Why the screen has no picture while the platform gives no screen capture: the access is off,
    // or the platform has none to give (a desktop portal without screen casting).
    static constexpr const char* screenOffWords = "Screen Recording is off for OstrelMac.";
    static constexpr const char* noScreenCaptureWords = "The desktop offers no screen sharing.";
    static constexpr const char* sampleQueueLabel = "com.ostrel.mac.preview";
    static constexpr std::chrono::seconds unseenFrameInterval {3};
    // How the status of a preview whose stream failed or was stopped by the platform begins; the
    // reason follows.
    static constexpr std::string_view stoppedPrefix = "Display preview stopped. ";

    // A preview over the given platform. Create with std::make_shared: callbacks hold it weakly.
    DisplayPreview(std::shared_ptr<Compositor> compositor, Services services);
    // A preview with no platform to capture from: it keeps the compositor and the studio revision
    // and reports that it cannot capture when asked to start.
    explicit DisplayPreview(std::shared_ptr<Compositor> compositor);
    ~DisplayPreview();
    DisplayPreview(const DisplayPreview&) = delete;
    DisplayPreview& operator=(const DisplayPreview&) = delete;

    [[nodiscard]] Compositor& compositor() const { return *m_compositor; }

    // Lifecycle.
    void start();
    void use(const CaptureChoice& choice);
    void stop();

    // Settings and delivery mode.
    [[nodiscard]] DisplayStreamSettings deliverySettings(std::int64_t sourceWidth, std::int64_t sourceHeight) const;
    [[nodiscard]] DisplayStreamSettings captureSettings(std::int64_t sourceWidth, std::int64_t sourceHeight) const;
    [[nodiscard]] DisplayStreamSettings idlePreviewSettings(std::int64_t sourceWidth, std::int64_t sourceHeight) const;
    void engageCaptureDelivery();
    // Whether a page of the window shows the picture (true at creation). While none does, the
    // compositor draws no preview and the idle stream slows to one picture every
    // unseenFrameInterval; a record press still gets its first picture at once, as the faster
    // pace ends the stream's wait.
    void setPictureShown(bool shown);
    [[nodiscard]] bool pictureShown() const { return m_pictureShown; }
    // Effective only while no recorder, live output or virtual camera is attached.
    void releaseCaptureDelivery();
    LiveDelivery refreshLiveDelivery();
    void prepareOutputSize(OutputPick pick);
    void applyOutputSize();
    // Refused with cursorMessage() during a recording.
    void setShowsCursor(bool shows);
    // Raises studioRevision() and draws the preview again over the last pictures, which a still
    // screen does not send anew.
    void noteStudioChanged();
    // The name earlier callers know for noteStudioChanged.
    void raiseStudioRevision() { noteStudioChanged(); }

    // Content filter and keep-out.
    [[nodiscard]] static std::optional<ScreenContentFilter> filter(const CaptureChoice& choice, const Content& content,
        const std::set<std::uint32_t>& overlayWindowIDs, std::uint32_t mainID);
    [[nodiscard]] static ScreenContentFilter displayFilter(const ShareableScreen& display, const Content& content,
        const std::vector<std::string>& hidden, bool hidingSelf, const std::set<std::uint32_t>& overlayWindowIDs);
    [[nodiscard]] static std::vector<WindowOwner> owners(const Content& content);
    // Throws ShareableContentError when the windows cannot be read. X lists no windows that are
    // not mapped, so both queries give the same windows.
    [[nodiscard]] Content shareableContent(bool includingOffscreen) const;
    void rememberExcluded(const Content& content, const CaptureChoice& choice);
    void noteOverlayWindows(const std::vector<std::uint32_t>& windowIDs, const std::string& owner);
    [[nodiscard]] const std::set<std::uint32_t>& currentOverlayWindowIDs() const { return m_overlayWindowIDs; }
    [[nodiscard]] static std::set<std::uint32_t> mergedOverlayIDs(const std::map<std::string, std::set<std::uint32_t>>& groups);
    void noteOrdinaryWindowOpened();
    void setHidesSelf(bool hides);
    // Whether the platform's display stream can leave windows out of the picture at all (false for
    // a monitor the desktop portal shares); without a platform, true.
    [[nodiscard]] bool keepsWindowsOut() const { return !m_services || m_services->capture.keepsWindowsOut(); }
    [[nodiscard]] bool needsStreamSync(const CaptureChoice::Picture& picture, const std::vector<WindowOwner>& windows,
        const std::vector<std::string>& hidden, const std::vector<RunningApp>& runningApps,
        const std::optional<std::vector<std::uint32_t>>& displayIDs) const;
    [[nodiscard]] bool choiceRefreshStillApplies(const ChoiceRefreshStamp& stamp) const;

    // Delivery and the observed picture.
    void show(const Compositor::PresentedDisplay& picture);
    void notePresented(std::int64_t width, std::int64_t height, double at);
    void refreshPresentedRate(double at);

    // Pointer frame and source pixels.
    [[nodiscard]] static std::optional<ShareableScreen> display(const CaptureChoice::Picture& picture,
        const Content& content, std::uint32_t mainID);
    [[nodiscard]] static std::int64_t pixelScale(const ShareableRect& rect, const std::vector<ShareableScreen>& displays);
    [[nodiscard]] static OutputFrame sourcePixels(const CaptureChoice::Picture& picture,
        const std::optional<ShareableScreen>& display, const Content& content);
    [[nodiscard]] static std::optional<ClickDisplay> pointerFrame(const CaptureChoice::Picture& picture,
        const std::optional<ShareableScreen>& display, const Content& content);
    DisplayStreamSettings settings(const CaptureChoice::Picture& picture, const std::optional<ShareableScreen>& display,
        const Content& content);
    [[nodiscard]] static std::int64_t pointerScale(const ListedWindow& window, const std::vector<ListedDisplay>& displays);
    [[nodiscard]] static std::uint32_t displayID(const ListedWindow& window, const std::vector<ListedDisplay>& displays);
    [[nodiscard]] OutputFrame configuredCapturePixels(const ListedWindow& window, const std::vector<ListedDisplay>& displays) const;
    void refreshPointerFrame(const CaptureChoice::Picture& picture, const std::vector<ListedWindow>& windows,
        const std::vector<ListedDisplay>& displays);

    // Per-source targets of project mode. `deviceID` is a display id or window number in decimal.
    [[nodiscard]] static std::variant<IsoTarget, IsoTargetError> isoTarget(ProjectSourceKind kind,
        const std::string& deviceID, const ScreenPrivacy& privacy, const Content& content, std::uint32_t mainID);

    // Observable state.
    [[nodiscard]] const std::string& status() const { return m_status; }
    [[nodiscard]] const std::string& audioStatus() const { return m_audioStatus; }
    [[nodiscard]] bool systemAudioOn() const { return m_systemAudioOn; }
    // System sound that was on and went away (its sound server or device), until it is heard again.
    [[nodiscard]] bool systemAudioAway() const { return m_systemAudioAway; }
    [[nodiscard]] const std::shared_ptr<const Compositor::PreviewImage>& image() const { return m_image; }
    [[nodiscard]] std::int64_t frameCount() const { return m_frameCount; }
    [[nodiscard]] std::int64_t frameWidth() const { return m_frameWidth; }
    [[nodiscard]] std::int64_t frameHeight() const { return m_frameHeight; }
    [[nodiscard]] std::int64_t sourceWidth() const { return m_sourceWidth; }
    [[nodiscard]] std::int64_t sourceHeight() const { return m_sourceHeight; }
    [[nodiscard]] bool showsCursor() const { return m_showsCursor; }
    [[nodiscard]] const std::string& cursorMessage() const { return m_cursorMessage; }
    [[nodiscard]] std::int64_t studioRevision() const { return m_studioRevision; }
    [[nodiscard]] bool hasStream() const { return m_stream != nullptr; }
    [[nodiscard]] bool isCapturing() const { return m_capturing; }
    // Why the screen's stream stopped by itself (its display lost, or the desktop shared nothing),
    // until a new stream opens; none while it streams.
    [[nodiscard]] const std::optional<std::string>& streamStopped() const { return m_streamStopped; }
    // Why the screen's stream has no picture yet (the platform's words: a desktop still busy with
    // an earlier request), until its first picture or its stop; none otherwise.
    [[nodiscard]] const std::optional<std::string>& streamWaiting() const { return m_streamWaiting; }
    // Why no stream can be opened at all (no screen access, or none on this platform), until one
    // is; none otherwise.
    [[nodiscard]] const std::optional<std::string>& screenUnavailable() const { return m_screenUnavailable; }
    // Why the screen has no picture to record now: the words of a screen with no capture to open,
    // of a stream that stopped by itself, or else of one that waits for the platform; none while it
    // streams.
    [[nodiscard]] const std::optional<std::string>& missingPicture() const
    {
        return m_screenUnavailable ? m_screenUnavailable : m_streamStopped ? m_streamStopped : m_streamWaiting;
    }
    [[nodiscard]] const CaptureChoice& choice() const { return m_choice; }
    [[nodiscard]] std::uint64_t changeCount() const { return m_changes; }
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    enum class Failure { none, quiet, shown };

    template<typename T>
    void assign(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        changed();
    }
    void changed();
    void setStatus(std::string status);
    void writeLine(const std::string& line) const;
    void writeStatusLine() const;
    [[nodiscard]] bool isHeld() const { return m_hold.has_value() || m_displayHeld; }
    [[nodiscard]] std::uint32_t mainDisplayID() const;
    // Why the platform gives no screen capture now; none while it does.
    [[nodiscard]] std::optional<std::string> screenAccessMissing() const;
    void noteNoScreenAccess(const std::string& why);

    // Lifecycle steps; the ones that reach the platform throw its errors to their callers.
    void startLocked();
    void refresh(ScreenStream* stream);
    void refreshLocked(ScreenStream* stream);
    void restart(const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration);
    void holdWindow(WindowCapture decision);
    void holdCapture(ScreenStream* stream, WindowCapture decision);
    void markDisplayUnavailable(const CaptureChoice& choice);
    void clearUnavailableDisplay(ScreenStream* stream, const CaptureChoice& choice);
    void abandon(ScreenStream* stream);
    void settle(ScreenStream* stream);
    void reportFailure(const std::string& description);
    [[nodiscard]] ScreenCaptureConfiguration configuration(const DisplayStreamSettings& settings) const;
    [[nodiscard]] std::unique_ptr<ScreenStream> makeStream(const ScreenContentFilter& filter,
        const ScreenCaptureConfiguration& configuration);
    void openGate();

    // Delivery mode.
    [[nodiscard]] bool deliversCapture() const;
    void applyDeliverySize();
    void enqueueDeliveryRefresh();

    // Overlays.
    void pumpOverlayRefresh();
    void runOverlayRefresh();
    [[nodiscard]] bool isCapturingUnheld() const;

    // Frames and sound.
    void bindDisplaySource(const std::optional<CaptureChoice::Picture>& picture);
    void apply(const Compositor::PresentedDisplay& picture);
    // A picture came that nothing drew: the screen streams all the same.
    void noteUndrawnPicture();
    void redrawForStudio();
    void addAudioOutput(ScreenStream& stream);
    void noteAudioChoice(const CaptureChoice& choice);
    void noteAudioLevel(const Compositor::MicrophoneLevel& level);
    void noteStreamStopped(const std::string& message);
    void noteStreamWaiting(const std::string& message);
    void noteAudioLost(const std::string& message);
    [[nodiscard]] double now() const;

    const std::shared_ptr<Compositor> m_compositor;
    const std::optional<Services> m_services;
    std::function<void()> m_onChange;
    std::uint64_t m_changes = 0;

    std::string m_status = "Opening the display.";
    std::string m_audioStatus = "System audio is excluded.";
    bool m_systemAudioOn = false;
    bool m_systemAudioAway = false;
    std::shared_ptr<const Compositor::PreviewImage> m_image;
    std::int64_t m_frameCount = 0;
    std::vector<double> m_presentedTimes;
    std::int64_t m_rateWidth = 0;
    std::int64_t m_rateHeight = 0;
    std::int64_t m_frameWidth = 0;
    std::int64_t m_frameHeight = 0;
    std::int64_t m_sourceWidth = 0;
    std::int64_t m_sourceHeight = 0;
    bool m_showsCursor = true;
    std::string m_cursorMessage;
    std::int64_t m_studioRevision = 0;
    std::unique_ptr<ScreenStream> m_stream;
    std::shared_ptr<DisplayStreamSink> m_sink;
    std::shared_ptr<DisplaySourceDelivery> m_sourceDelivery;
    bool m_startInFlight = false;
    // While a pick's refresh runs: a stream that stopped by itself is replaced by a new one.
    bool m_reopenAsked = false;
    bool m_stopRequested = false;
    bool m_capturing = false;
    bool m_audioAttached = false;
    std::optional<WindowCapture> m_hold;
    CaptureChoice m_choice;
    std::int64_t m_choiceEpoch = 0;
    std::int64_t m_refreshGeneration = 0;
    std::set<std::int32_t> m_hiddenAppProcessIDs;
    bool m_exceptingOwnWindows = false;
    std::set<std::uint32_t> m_exceptedWindowIDs;
    std::optional<std::uint32_t> m_heldDisplayID;
    bool m_displayHeld = false;
    std::map<std::string, std::set<std::uint32_t>> m_overlayGroups;
    std::set<std::uint32_t> m_overlayWindowIDs;
    bool m_overlayRefreshing = false;
    bool m_overlayDirty = false;
    // The platform stopped the stream: pictures it had sent on their way no longer show, until a
    // stream is opened to the sink again.
    // Why the stream stopped by itself (the platform's words); none while it streams.
    std::optional<std::string> m_streamStopped;
    std::optional<std::string> m_streamWaiting;
    std::optional<std::string> m_screenUnavailable;
    bool m_wantsCaptureDelivery = false;
    bool m_pictureShown = true;
    bool m_deliveryRefreshQueued = false;
};

} // namespace ostrel
