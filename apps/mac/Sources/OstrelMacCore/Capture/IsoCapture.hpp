// The per-source recorder of one recording session. While the compositor records the program as
// the session movie, the capture writes one file per source beside it: a video file for each
// display, window and camera, a sound file for each microphone and for the system sound. It
// routes what the studio already captures to the right files, opens a feed of its own for every
// source the studio does not carry (and for a studio source that falls silent for more than 3 s),
// keeps a note per source, and at the stop finishes every file and writes "session.json".
//
// Two ways, fixed at creation: with a selection (the resolved sources of a project session) every
// studio input is matched to a selected source by role and device, a failing source ends its own
// file while the others go on, and problems become notes; without one, the studio's display,
// cameras and microphone are written as they come, each file made on first use, and the files'
// failures are the capture's failure.
//
// Threads: all changeable state lives on the iso media queue (IsoMedia); every operation enters it
// itself (inline when already on it), so the compositor calls them on its capture queues under its
// own lock, never the other way round. The extra-feed and handover tasks run on threads of their
// own; finish() blocks and runs off the queue. Nothing throws out of the operations.
#pragma once

#include "Capture/ExtraSourceFeed.hpp"
#include "Capture/IsoRequest.hpp"
#include "Composite/IsoSink.hpp"
#include "Capture/IsoMicrophoneFile.hpp"
#include "Takes/IsoTrack.hpp"
#include "Capture/IsoVideoFile.hpp"
#include "Capture/IsoWriting.hpp"
#include "Capture/ProjectSourcePlan.hpp"
#include "Capture/ScreenPrivacy.hpp"
#include "Studio/RecordCodec.hpp"
#include "Platform/Media/MediaTime.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class CaptureDeviceWatch;
class FileManager;

struct IsoCaptureServices {
    ExtraFeedServices feeds;
    IsoWriting writing;
    FileManager& fileManager;
    // The pause between two checks for silent studio sources.
    std::chrono::milliseconds handoverPeriod{500};
    // Seconds of the monotonic clock, for studio frames written without a selection; and the host
    // clock the capture times of frames and sound are stamped on (both the monotonic clock here).
    std::function<double()> clock;
    std::function<MediaTime()> hostClock;
};

class IsoCapture final : public IsoSink, public std::enable_shared_from_this<IsoCapture> {
public:
    // A studio-carried source silent for longer than this gets a feed of its own.
    [[nodiscard]] static MediaTime silenceLimit() { return {1800, 600}; }

    // Makes one file per track by its kind ("display", "camera", "microphone", "audio"; a source id
    // seen twice keeps the first track's file), the studio bindings and the notes of missing
    // sources, and with a selection (also an empty one) watches for devices going away.
    [[nodiscard]] static std::shared_ptr<IsoCapture> make(std::filesystem::path directory, std::uint64_t startedUnixMs,
        std::vector<IsoTrack> tracks, RecordCodec codec, int framesPerSecond, bool highQuality, int longEdge,
        std::optional<std::vector<ResolvedSource>> resolved, ScreenPrivacy privacy, IsoCaptureServices services);
    // The compositor's way to make the capture of a project recording: plans the request's tracks
    // in its folder (none when a source has an unknown kind) and makes the capture with them.
    [[nodiscard]] static IsoSinkFactory sinkFor(IsoRequest request, IsoCaptureServices services);
    ~IsoCapture() override;
    IsoCapture(const IsoCapture&) = delete;
    IsoCapture& operator=(const IsoCapture&) = delete;

    // With a selection: the session failure ("session …" when the manifest could not be written).
    // Without: the files' failures (display, camera, then sound files), then the session failure.
    [[nodiscard]] std::string failure() const override;
    // With a selection: the sources' notes by source id, then each failed file's "<label>: <failure>.
    // Other sources continue." and, for a video file that did not fail but held its picture over
    // slots its encoder could not take, "<label>: its encoder fell behind, so its file holds a
    // picture longer in places (<seconds> s in all)."; joined by spaces. Without a selection: empty.
    [[nodiscard]] std::string note() const override;
    [[nodiscard]] bool hasSelection() const override { return m_selection.has_value(); }
    [[nodiscard]] std::vector<IsoTrack> tracks() const;
    // The newest small picture of each source with a feed of its own, by the source's pick id:
    // what the project page shows of those sources while the session holds them.
    [[nodiscard]] std::map<std::string, std::shared_ptr<const ExtraSourcePicture>> pictures() const;

    // The source a studio input of that role and device feeds (an empty, blank or "default" id
    // takes the role's first binding), marking it heard now; none when closed, when no binding
    // matches, or when the source was handed to a feed of its own.
    [[nodiscard]] std::optional<std::string> routeStudio(ProjectStudioRole role, const std::optional<std::string>& incoming);

    // Without a selection: the file of a studio display, camera (slot 0 program, 1 second camera)
    // or microphone, made with a track beside the others on first use; an empty id answers the
    // first such file (the camera of the slot). None when closed.
    [[nodiscard]] std::shared_ptr<IsoVideoFile> displayFile(const std::optional<std::string>& sourceID, const std::string& label);
    [[nodiscard]] std::shared_ptr<IsoVideoFile> cameraFile(const std::optional<std::string>& deviceID, const std::string& label, int slot);
    [[nodiscard]] std::shared_ptr<IsoMicrophoneFile> microphoneFile(const std::optional<std::string>& deviceID, const std::string& label);
    // A studio frame without a selection: fitted to the long edge (nearest neighbour, on the
    // caller's thread) and written at the monotonic seconds since creation, or at those of
    // `capturedAt` when the capture said when it took the frame.
    void append(const std::shared_ptr<IsoVideoFile>& file, std::span<const std::uint8_t> bgra, int width, int height,
        std::optional<double> capturedAt = std::nullopt);

    // A frame or sound of a selected source at a host time, placed on the session's time line;
    // dropped when closed, sealed, before the session's origin or without a file. Sound taken
    // before the stop that comes after the seal (a busy machine held it up on its way) is still
    // written, up to the stop, until finish() begins.
    void appendVideo(const std::string& sourceID, std::span<const std::uint8_t> bgra, int width, int height, MediaTime at);
    void appendAudio(const std::string& sourceID, const std::vector<float>& samples, double sampleRate, MediaTime capturedAt);
    // Seals the source (once), notes "<label> · <reason> at MM:SS; its file ends there." and
    // finishes its files in the background.
    void failSource(const std::string& sourceID, const std::string& reason);

    // Opens the feeds of the sources the studio does not carry and starts the handover check.
    // Once; nothing when closed or without a selection.
    void startExtras() override;
    // The studio-carried sources silent for more than 3 s, now detached and noted.
    [[nodiscard]] std::vector<ResolvedSource> detachStaleStudioSources();
    // Builds the source's feed in recording mode, keeps it and starts it (blocking until its start
    // returns).
    void openFeed(const ResolvedSource& source, std::stop_token cancel = {});

    // Closes the capture at the stop: no media, files, failures or feeds after it; keeps the session
    // time of the first seal.
    void seal() override;
    // Stops the feeds, waits for failed sources, finishes every file (video held to the stop time),
    // notes sources without a file and writes "session.json". Once; blocking, off the media queue.
    void finish(const std::function<void()>& onSealed = {});

    // The compositor's studio inputs: with a selection routed to the source they feed (a frame or
    // block at its capture time, or else at the host clock now), without one to the file of their
    // display, camera slot or microphone.
    void appendStudioFrame(Input input, const std::optional<std::string>& id, const std::string& label,
        std::span<const std::uint8_t> bgra, int width, int height, std::optional<double> capturedAt) override;
    void appendStudioMicrophone(const std::optional<std::string>& deviceID, const std::string& label,
        const std::vector<float>& samples, double sampleRate, std::optional<double> capturedAt) override;
    void finishSession() override { finish(); }

    // The session time now: the host clock minus the origin.
    [[nodiscard]] MediaTime sessionNow() const;
    [[nodiscard]] MediaTime hostNow() const { return m_services.hostClock(); }
    [[nodiscard]] std::vector<std::shared_ptr<ExtraSourceFeed>> extraFeeds() const;

    IsoCapture(std::filesystem::path directory, std::uint64_t startedUnixMs, std::vector<IsoTrack> tracks, RecordCodec codec,
        int framesPerSecond, bool highQuality, int longEdge, std::optional<std::vector<ResolvedSource>> resolved,
        ScreenPrivacy privacy, IsoCaptureServices services);

private:
    struct StudioBinding {
        std::string sourceID;
        ProjectSourceKind kind = ProjectSourceKind::camera;
        std::string deviceID;
        ProjectStudioRole role = ProjectStudioRole::camera;
        MediaTime lastFrame = MediaTime::zero();
        bool detached = false;
    };
    struct Files {
        std::vector<std::pair<std::string, std::shared_ptr<IsoVideoFile>>> displays;
        std::vector<std::pair<std::string, std::shared_ptr<IsoVideoFile>>> cameras;
        std::vector<std::pair<std::string, std::shared_ptr<IsoMicrophoneFile>>> microphones;
    };

    void makeFiles();
    void watchDevices();
    void runExtraStart(std::stop_token stop);
    static void runHandover(std::weak_ptr<IsoCapture> weak, std::chrono::milliseconds period, std::stop_token stop);
    [[nodiscard]] std::shared_ptr<IsoVideoFile> videoFileLocked(const std::string& sourceID) const;
    [[nodiscard]] std::shared_ptr<IsoMicrophoneFile> microphoneFileLocked(const std::string& sourceID) const;
    [[nodiscard]] std::optional<IsoTrack> addTrackLocked(const std::string& sourceID, const std::string& kind,
        const std::string& label, const std::string& fallback);
    [[nodiscard]] std::string failureLocked() const;
    // The binding of a studio input, without marking it heard; none when detached.
    [[nodiscard]] const StudioBinding* bindingLocked(ProjectStudioRole role, const std::optional<std::string>& incoming) const;
    // The part of a block taken before the stop, once the capture is sealed; none when nothing is.
    [[nodiscard]] std::optional<std::vector<float>> beforeStopLocked(const std::vector<float>& samples, double sampleRate,
        MediaTime capturedAt) const;
    // Waits briefly, while the feeds still run, until each sound file holds what was taken before
    // the stop: sound is read a little after it is taken.
    void awaitSoundBeforeStop(const Files& files) const;
    [[nodiscard]] static std::string clockText(MediaTime sessionTime);
    [[nodiscard]] static std::string heldText(const std::string& label, double seconds);
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> fitted(std::span<const std::uint8_t> bgra,
        int width, int height, int longEdge, int& fittedWidth, int& fittedHeight);
    void joinTask(std::jthread& task);

    const std::filesystem::path m_directory;
    const std::uint64_t m_startedUnixMs;
    const RecordCodec m_codec;
    const int m_framesPerSecond;
    const bool m_highQuality;
    const int m_longEdge;
    const std::optional<std::vector<ResolvedSource>> m_selection;
    const ScreenPrivacy m_privacy;
    const IsoCaptureServices m_services;
    const MediaTime m_hostOrigin;
    const double m_origin;

    // The iso media queue only.
    std::vector<IsoTrack> m_tracks;
    std::map<std::string, std::shared_ptr<IsoVideoFile>> m_displayFiles;
    std::vector<std::string> m_displayOrder;
    std::map<std::string, std::shared_ptr<IsoVideoFile>> m_cameraFiles;
    std::vector<std::string> m_cameraOrder;
    std::map<std::string, std::shared_ptr<IsoMicrophoneFile>> m_microphoneFiles;
    std::vector<std::string> m_microphoneOrder;
    std::string m_sessionFailure;
    bool m_closed = false;
    // finish() has begun: not even sound taken before the stop is written any more.
    bool m_finishing = false;
    std::set<std::string> m_sealed;
    std::map<std::string, std::string> m_sourceNotes;
    std::vector<std::shared_future<void>> m_sourceClosures;
    std::vector<std::shared_ptr<ExtraSourceFeed>> m_extraFeeds;
    std::optional<MediaTime> m_stopStamp;
    std::vector<StudioBinding> m_studioBindings;
    bool m_extrasStarted = false;
    std::jthread m_extraStart;
    std::jthread m_handoverMonitor;
    std::unique_ptr<CaptureDeviceWatch> m_deviceObserver;
};

} // namespace ostrel
