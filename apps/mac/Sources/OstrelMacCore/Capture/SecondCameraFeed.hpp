// The optional second camera of one studio window: one camera session, no sound, whose frames go
// to Compositor::presentSecondCamera; the pictures that come back are shown through
// DisplayPreview::show.
//
// Two counters keep a late session out of the picture once the choice has changed: the feed's
// request token counts the calls of use() (a start that finds a newer token gives up), and the
// compositor's second-camera epoch counts retirements of the slot (every use() retires it first,
// the new session is bound to the epoch that retirement returned, and the compositor takes a frame
// only while its epoch is still that one). Each start also has a fresh sink, retired by the next
// start or a stop.
//
// Main thread only; nothing throws. Create with std::make_shared; background work and capture
// callbacks hold the feed weakly. Observable values change only when the new value differs.
#pragma once

#include "Capture/CaptureConsent.hpp"
#include "Capture/CaptureFeedServices.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

class CameraCaptureSession;
class Compositor;
class DisplayPreview;
class SecondCameraSink;

class SecondCameraFeed : public std::enable_shared_from_this<SecondCameraFeed> {
public:
    static constexpr const char* permissionStatus = "Camera is off for OstrelMac.";
    static constexpr const char* queueLabel = "com.ostrel.mac.second-camera";

    // Called on the main thread when the operation that was given it has ended.
    using Done = std::function<void()>;

    explicit SecondCameraFeed(CaptureFeedServices services);
    // Stops like stop().
    ~SecondCameraFeed();
    SecondCameraFeed(const SecondCameraFeed&) = delete;
    SecondCameraFeed& operator=(const SecondCameraFeed&) = delete;

    // Shows the given camera, or none: retires the compositor's second camera slot, stops, waits
    // for a start under way, then starts with the id, or (no id, an empty one) clears the status
    // and shows the picture the retirement redrew. A newer use supersedes one that still waits.
    void use(std::optional<std::string> cameraID, std::shared_ptr<Compositor> compositor,
        std::shared_ptr<DisplayPreview> preview, Done done = {});
    // Stops delivery at once and the session in the background. The compositor's slot and the
    // status stay; use() is what retires the slot.
    void stop();

    [[nodiscard]] const std::string& cameraStatus() const { return m_cameraStatus; }
    [[nodiscard]] bool isRunning() const { return m_session != nullptr; }
    [[nodiscard]] bool isStarting() const { return m_startInFlight; }

    [[nodiscard]] std::uint64_t changeCount() const { return m_changes; }
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    // One use's request and one open's result; defined with the feed.
    struct Request;
    struct Opened;

private:
    void setStatus(std::string status);
    void continueUse(const std::shared_ptr<Request>& request);
    void start(const std::shared_ptr<Request>& request);
    void afterConsent(const std::shared_ptr<Request>& request, AuthorizationStatus status);
    void afterOpen(const std::shared_ptr<Request>& request, const std::shared_ptr<SecondCameraSink>& sink, Opened opened);
    void finishStart(const std::shared_ptr<Request>& request);
    [[nodiscard]] bool superseded(const Request& request) const;
    void stopInBackground(std::shared_ptr<CameraCaptureSession> session);

    std::shared_ptr<const CaptureFeedServices> m_services;
    std::string m_cameraStatus;
    std::shared_ptr<CameraCaptureSession> m_session;
    std::shared_ptr<SecondCameraSink> m_sink;
    bool m_startInFlight = false;
    bool m_stopRequested = false;
    std::optional<std::string> m_preferredCameraID;
    std::uint64_t m_requestToken = 0;

    // The newest use that came while a start was under way; it goes on when that start ends.
    std::shared_ptr<Request> m_waiting;

    std::uint64_t m_changes = 0;
    std::function<void()> m_onChange;
};

} // namespace ostrel
