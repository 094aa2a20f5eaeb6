// Captures one project source by itself, apart from the studio's program: a display, a window or
// the system sound through a screen-capture stream of its own, a camera or a microphone through a
// capture session of its own. Pictures arrive as tightly packed BGRA fitted to a long edge at a
// bounded rate, sound as 32-bit float samples, both with capture times on the host clock; a
// preview picture or a sound level is kept for the project page, and at most one failure text.
//
// Two users: the project page's previews (preview mode: 320 pixels, 2 frames a second, and no
// permission is ever asked for) and the per-source capture of a project session (recording mode).
//
// Threads: start() and stop() block while the platform answers (a device opening, a stream
// stopping), so they run on a worker thread, never the main one; stop() may come from any thread
// at any time, also while start() is still waiting, and makes that start end without a report.
// The media and failure callbacks run on the capture's own thread (a failure found by start() on
// start()'s thread); after a failure the feed stops itself through the background runner. The
// observed fields are guarded by the feed's lock; each change is announced on the main thread.
// Nothing throws.
#pragma once

#include "Capture/ExtraSourceSink.hpp"
#include "Capture/ProjectSourcePick.hpp"
#include "Capture/ScreenPrivacy.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>

namespace ostrel {

class AudioCapture;
class AudioCaptureSession;
class BackgroundTasks;
class CameraCapture;
class CameraCaptureSession;
class CaptureDeviceWatch;
class CaptureDevices;
class MainDisplay;
class MainExecutor;
class Permissions;
class ScreenCapture;
class ScreenStream;
class ShareableContent;

// What an extra feed reaches of the platform; the application's own, outliving every feed.
struct ExtraFeedServices {
    ScreenCapture& screens;
    ShareableContent& content;
    MainDisplay& mainDisplay;
    CameraCapture& cameras;
    AudioCapture& microphones;
    CaptureDevices& devices;
    Permissions& permissions;
    MainExecutor& mainExecutor;
    BackgroundTasks& background;
};

class ExtraSourceFeed : public std::enable_shared_from_this<ExtraSourceFeed> {
public:
    static constexpr int previewFramesPerSecond = 2;

    // In preview mode the long edge is 320 and the rate 2 whatever is asked; otherwise the rate is
    // at least 1. Opens nothing yet.
    [[nodiscard]] static std::shared_ptr<ExtraSourceFeed> make(ExtraFeedServices services, ProjectSourcePick pick,
        bool preview, int longEdge, int framesPerSecond, ScreenPrivacy privacy, ExtraSourceSink::OnVideo onVideo = {},
        ExtraSourceSink::OnAudio onAudio = {}, ExtraSourceSink::OnFailure onFailure = {});
    ~ExtraSourceFeed();
    ExtraSourceFeed(const ExtraSourceFeed&) = delete;
    ExtraSourceFeed& operator=(const ExtraSourceFeed&) = delete;

    // Opens the capture once; returns at once when it started or stopped before, or when `cancel`
    // is set. Every failure goes to the failure report, never to the caller.
    void start(std::stop_token cancel = {});
    // Ends the capture and waits for it; the note stays. Any number of times.
    void stop();

    [[nodiscard]] const ProjectSourcePick& pick() const { return m_pick; }
    [[nodiscard]] bool isPreview() const { return m_preview; }
    [[nodiscard]] int longEdge() const { return m_longEdge; }
    [[nodiscard]] int framesPerSecond() const { return m_framesPerSecond; }

    // Observed: the newest preview picture of a video source (none after stop()), the newest level
    // of a sound source (0 after stop()), the failure text.
    [[nodiscard]] std::shared_ptr<const ExtraSourcePicture> image() const;
    [[nodiscard]] float level() const;
    [[nodiscard]] std::string note() const;
    [[nodiscard]] bool isStarted() const;
    [[nodiscard]] bool isStopped() const;
    // Called on the main thread after each change.
    void setOnChange(std::function<void()> onChange);

    ExtraSourceFeed(ExtraFeedServices services, ProjectSourcePick pick, bool preview, int longEdge, int framesPerSecond,
        ScreenPrivacy privacy);

private:
    [[nodiscard]] bool stoppedOr(const std::stop_token& cancel) const;
    void report(const std::string& text, const std::stop_token& cancel);
    void startDevice(const std::stop_token& cancel);
    void startScreen(const std::stop_token& cancel);
    void showPreview(std::shared_ptr<const ExtraSourcePicture> picture, float level);
    void failed(const std::string& text);
    void announce();

    const ExtraFeedServices m_services;
    const ProjectSourcePick m_pick;
    const bool m_preview;
    const int m_longEdge;
    const int m_framesPerSecond;
    const ScreenPrivacy m_privacy;
    std::shared_ptr<ExtraSourceSink> m_sink;

    mutable std::mutex m_mutex;
    std::shared_ptr<const ExtraSourcePicture> m_image;
    float m_level = 0;
    std::string m_note;
    bool m_started = false;
    bool m_stopped = false;
    std::unique_ptr<CameraCaptureSession> m_camera;
    std::unique_ptr<AudioCaptureSession> m_microphone;
    std::shared_ptr<ScreenStream> m_stream;
    std::unique_ptr<CaptureDeviceWatch> m_observer;
    std::function<void()> m_onChange;
    // Serialises stop(): the sessions are stopped outside the lock.
    std::mutex m_stopping;
};

} // namespace ostrel
