// The program camera and the microphone of one studio window. Each start asks for camera and
// then microphone access, opens at most one camera and one microphone as one session in the
// background, and hands every camera frame to Compositor::presentCamera and every microphone
// block to Compositor::ingestMicrophone; the pictures that come back are shown through
// DisplayPreview::show. The feed keeps the status lines, names and measured camera rate that the
// pages show.
//
// Each start has its own sink (CameraMicSink) and identity (CameraMicIdentity); a newer start or
// a stop retires the sink, so late callbacks of an older session drop out. Sessions are opened
// and stopped in background work; results come back through the main executor to a feed held
// weakly, so a feed that is gone is neither kept alive nor touched.
//
// Main thread only; nothing throws. Create with std::make_shared. Observable values change only
// when the new value differs; each change raises changeCount() and calls the change callback.
// Diagnostics go out as single lines beginning "OstrelMac camera: " or "OstrelMac microphone: ".
#pragma once

#include "Capture/CaptureConsent.hpp"
#include "Capture/CaptureFeedServices.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

enum class AudioCaptureFailure;
class CameraMicSink;
class CaptureDeviceWatch;
class Compositor;
class DisplayPreview;

class CameraMicFeed : public std::enable_shared_from_this<CameraMicFeed> {
public:
    static constexpr const char* cameraPermissionStatus
        = "Camera is off for OstrelMac. The preview stays on the display until macOS allows this app.";
    static constexpr const char* microphonePermissionStatus
        = "Microphone is off for OstrelMac. Levels stay quiet until macOS allows this app.";
    static constexpr const char* queueLabel = "com.ostrel.mac.camera";
    // The sound server went away while the microphone ran; the feed opens it again once it is back.
    static constexpr const char* soundServerLostStatus = "The sound device went away. Waiting for it to come back.";

    // Called on the main thread when the operation that was given it has ended.
    using Done = std::function<void()>;

    explicit CameraMicFeed(CaptureFeedServices services);
    // Stops like stop().
    ~CameraMicFeed();
    CameraMicFeed(const CameraMicFeed&) = delete;
    CameraMicFeed& operator=(const CameraMicFeed&) = delete;

    // Runs the given devices (none: the system default): stops, waits for a start under way to
    // end, then starts; `done` runs once that start has ended. Several calls while a start is
    // under way lead to one start, with the ids of the last call.
    void use(std::optional<std::string> cameraID, std::optional<std::string> microphoneID,
        std::shared_ptr<Compositor> compositor, std::shared_ptr<DisplayPreview> preview, Done done = {});
    // Opens a session with the preferred devices; does nothing (but `done`) while a session runs
    // or a start is under way.
    void start(std::shared_ptr<Compositor> compositor, std::shared_ptr<DisplayPreview> preview, Done done = {});
    // Stops delivery at once and the session in the background. Statuses and names stay.
    void stop();

    // One presented camera frame at `at` (monotonic seconds, as nowSeconds() gives).
    void noteCameraFrame(const std::string& name, double at);
    // Lets the rate line fall while no frames arrive; leaves every other status alone.
    void refreshCameraRate(double at);
    // The feed's clock in the seconds the two functions above take.
    [[nodiscard]] double nowSeconds() const;

    [[nodiscard]] const std::string& cameraStatus() const { return m_cameraStatus; }
    [[nodiscard]] const std::string& microphoneStatus() const { return m_microphoneStatus; }
    [[nodiscard]] int cameraFramesPerSecond() const { return m_cameraFramesPerSecond; }
    [[nodiscard]] const std::string& cameraName() const { return m_cameraName; }
    [[nodiscard]] const std::optional<std::string>& microphoneName() const { return m_microphoneName; }
    // While the feed waits for a microphone that went away as it ran, the sentence that says so
    // (the status of that moment), for the Mic card to show in place of a name; none otherwise.
    [[nodiscard]] const std::optional<std::string>& microphoneLoss() const { return m_microphoneLoss; }
    [[nodiscard]] bool isRunning() const { return m_session != nullptr; }
    [[nodiscard]] bool isStarting() const { return m_startInFlight; }
    [[nodiscard]] std::int64_t cameraFrames() const { return m_cameraFrames; }

    [[nodiscard]] std::uint64_t changeCount() const { return m_changes; }
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }
    // Calls `callback` once, at the next change, after the change callback; any number may wait.
    void onNextChange(std::function<void()> callback) { m_nextChange.push_back(std::move(callback)); }

    // One start's state while it waits for consent and the open; defined with the feed.
    struct Start;
    struct Opened;
    class Session;

private:
    template<typename T>
    void assign(T& field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        ++m_changes;
        if (m_onChange)
            m_onChange();
        // Taken out first: a waiting callback may wait again for the change after this one.
        const std::vector<std::function<void()>> waiting = std::exchange(m_nextChange, {});
        for (const auto& callback : waiting)
            callback();
    }

    void askConsent(bool video, std::shared_ptr<Start> run);
    void afterConsent(bool video, const std::shared_ptr<Start>& run, AuthorizationStatus status);
    void openSession(const std::shared_ptr<Start>& run);
    void afterOpen(const std::shared_ptr<Start>& run, const std::shared_ptr<CameraMicSink>& sink, Opened opened);
    void finishStart(const std::shared_ptr<Start>& run);
    void presentedCameraFrame(const std::string& label);
    // A reading the status line shows (Compositor::MicrophoneLevel::isShown).
    void heardMicrophone(const std::string& label, float peak);
    // The microphone of the start that `sink` serves went away while it ran (`failure` says how);
    // that start ran with `compositor` and `preview`, which a start once it is back runs with again.
    void lostMicrophone(const std::shared_ptr<CameraMicSink>& sink, const std::shared_ptr<Compositor>& compositor,
        const std::shared_ptr<DisplayPreview>& preview, AudioCaptureFailure failure);
    void stopInBackground(std::shared_ptr<Session> session);
    void log(const char* prefix, const std::string& text) const;

    std::shared_ptr<const CaptureFeedServices> m_services;
    std::string m_cameraStatus = "Opening the camera.";
    std::string m_microphoneStatus = "Opening the microphone.";
    int m_cameraFramesPerSecond = 0;
    std::shared_ptr<Session> m_session;
    std::shared_ptr<CameraMicSink> m_sink;
    // Waits for a microphone that went away to come back; none otherwise.
    std::unique_ptr<CaptureDeviceWatch> m_microphoneReturn;
    bool m_startInFlight = false;
    bool m_stopRequested = false;
    std::optional<std::string> m_preferredCameraID;
    std::optional<std::string> m_preferredMicrophoneID;
    std::int64_t m_cameraFrames = 0;
    std::vector<double> m_cameraTimes;
    std::string m_cameraName = "Camera";
    std::optional<std::string> m_microphoneName;
    std::optional<std::string> m_microphoneLoss;
    // The start under way opens a microphone that came back.
    bool m_microphoneReturning = false;
    std::string m_rateName = "Camera";

    // Uses that came while a start was under way; the start that follows them runs when it ends.
    std::shared_ptr<Start> m_waiting;

    std::uint64_t m_changes = 0;
    std::function<void()> m_onChange;
    std::vector<std::function<void()>> m_nextChange;
};

} // namespace ostrel
