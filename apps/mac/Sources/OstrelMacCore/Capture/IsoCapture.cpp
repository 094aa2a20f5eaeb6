/*
 * Writes the sources of one recording session into separate files and a session record at the end.
 * With a resolved selection, studio frames are routed through bindings to known sources and the
 * remaining sources are opened here as extra feeds; without one, a file is found or created by the
 * device id that comes with the frame. Feed threads and background tasks share the file maps,
 * notes and state flags, so these are used inside IsoMedia::run, where the helpers ending in
 * Locked expect to be called. The expected order is make(), startExtras(), the appends, seal(),
 * then finish().
 */
#include "Capture/IsoCapture.hpp"

#include "Capture/IsoMedia.hpp"
#include "Takes/IsoPlan.hpp"
#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Studio/OutputSizeMath.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// Fills in just the clocks the caller left empty, so a caller can supply its own time. Both
// defaults read the steady clock, which lets capture times in steady seconds be compared with
// either of them.
IsoCaptureServices withDefaultClocks(IsoCaptureServices services)
{
    if (!services.clock)
        services.clock = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    if (!services.hostClock)
        services.hostClock = [] { return MediaTime::fromSteady(std::chrono::steady_clock::now()); };
    return services;
}

// A non-numeric origin would spoil each session time later computed by subtracting it, so it
// becomes zero.
MediaTime numericOrZero(MediaTime time)
{
    return time.isNumeric() ? time : MediaTime::zero();
}

// Joins with single spaces and skips empty parts: "a", "", "b" gives "a b". A list of empty parts
// gives an empty string, which is how "no failure" comes out of failureLocked().
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += ' ';
        text += part;
    }
    return text;
}

// Decides whether a source that was named by id may serve a role. Both camera roles accept any
// camera, so a named camera is found whichever slot the studio shows it in.
bool roleMatches(ProjectStudioRole role, ProjectSourceKind kind)
{
    switch (role) {
    case ProjectStudioRole::picture:
        return kind == ProjectSourceKind::display || kind == ProjectSourceKind::window;
    case ProjectStudioRole::camera:
    case ProjectStudioRole::secondCamera:
        return kind == ProjectSourceKind::camera;
    case ProjectStudioRole::microphone:
        return kind == ProjectSourceKind::microphone;
    }
    return false;
}

} // namespace

// Both origins are read through m_services, so the class must declare m_services before
// m_hostOrigin and m_origin: members are initialised in declaration order, not in the order
// written here. The frame rate is raised to at least 1.
IsoCapture::IsoCapture(fs::path directory, std::uint64_t startedUnixMs, std::vector<IsoTrack> tracks, RecordCodec codec,
    int framesPerSecond, bool highQuality, int longEdge, std::optional<std::vector<ResolvedSource>> resolved,
    ScreenPrivacy privacy, IsoCaptureServices services)
    : m_directory(std::move(directory)), m_startedUnixMs(startedUnixMs), m_codec(codec),
      m_framesPerSecond(std::max(1, framesPerSecond)), m_highQuality(highQuality), m_longEdge(longEdge),
      m_selection(std::move(resolved)), m_privacy(std::move(privacy)), m_services(withDefaultClocks(std::move(services))),
      m_hostOrigin(numericOrZero(m_services.hostClock())), m_origin(m_services.clock()), m_tracks(std::move(tracks))
{
}

// Creation takes two steps because watchDevices() needs weak_from_this(), which yields nothing
// until a shared_ptr owns the object. A capture built by the constructor alone has no files and no
// bindings.
std::shared_ptr<IsoCapture> IsoCapture::make(fs::path directory, std::uint64_t startedUnixMs, std::vector<IsoTrack> tracks,
    RecordCodec codec, int framesPerSecond, bool highQuality, int longEdge, std::optional<std::vector<ResolvedSource>> resolved,
    ScreenPrivacy privacy, IsoCaptureServices services)
{
    auto capture = std::make_shared<IsoCapture>(std::move(directory), startedUnixMs, std::move(tracks), codec, framesPerSecond,
        highQuality, longEdge, std::move(resolved), std::move(privacy), std::move(services));
    IsoMedia::run([&] { capture->makeFiles(); });
    if (capture->m_selection)
        capture->watchDevices();
    return capture;
}

// Defers the planning of tracks until the recorder knows its codec and size. The factory copies
// what it holds on each call, so it can be called again; it gives a null sink when no tracks can
// be planned.
IsoSinkFactory IsoCapture::sinkFor(IsoRequest request, IsoCaptureServices services)
{
    return [request = std::move(request), services = std::move(services)](RecordCodec codec, int framesPerSecond,
               bool highQuality, int longEdge) -> std::shared_ptr<IsoSink> {
        auto tracks = IsoPlan::tracks(request.directory, request.sources);
        if (!tracks)
            return nullptr;
        return make(request.directory, request.startedUnixMs, std::move(*tracks), codec, framesPerSecond, highQuality,
            longEdge, request.resolved, request.privacy, services);
    };
}

IsoCapture::~IsoCapture()
{
    joinTask(m_extraStart);
    joinTask(m_handoverMonitor);
}

// Asks for the stop before waiting, as the handover loop would otherwise not end. A task that was
// never started, or was moved out by finish(), is not joinable and is passed over. Joining a
// thread from itself would throw, hence the detach.
void IsoCapture::joinTask(std::jthread& task)
{
    if (!task.joinable())
        return;
    task.request_stop();
    // The last owner may let go of the capture on the task's own thread.
    if (task.get_id() == std::this_thread::get_id())
        task.detach();
    else
        task.join();
}

void IsoCapture::makeFiles()
{
    const auto writing = m_services.writing;
    for (const auto& track : m_tracks) {
        // The first track of a source id wins; a repeated id gets no second file. The order vector
        // keeps the sequence of the tracks, which the "first display" and camera slot lookups
        // depend on.
        if (track.kind == "display" && !m_displayFiles.contains(track.sourceID)) {
            m_displayFiles[track.sourceID] = std::make_shared<IsoVideoFile>(track.path, m_codec, m_framesPerSecond, m_highQuality, writing);
            m_displayOrder.push_back(track.sourceID);
        } else if (track.kind == "camera" && !m_cameraFiles.contains(track.sourceID)) {
            m_cameraFiles[track.sourceID] = std::make_shared<IsoVideoFile>(track.path, m_codec, m_framesPerSecond, m_highQuality, writing);
            m_cameraOrder.push_back(track.sourceID);
        } else if ((track.kind == "microphone" || track.kind == "audio") && !m_microphoneFiles.contains(track.sourceID)) {
            // Sound files receive the host origin because their appends carry host times; video
            // files are handed times already counted from the start of the session.
            m_microphoneFiles[track.sourceID] = std::make_shared<IsoMicrophoneFile>(track.path, m_hostOrigin, writing);
            m_microphoneOrder.push_back(track.sourceID);
        }
    }
    if (!m_selection)
        return;
    for (const auto& source : *m_selection) {
        switch (source.feed.kind) {
        case ResolvedSource::Feed::Kind::studio:
            // The last frame starts at session zero, so a source the studio never delivers counts
            // as silent from the creation on, and detachStaleStudioSources() can take it over too.
            m_studioBindings.push_back({source.pick.isoSource().id, source.pick.kind, source.pick.deviceID, source.feed.role,
                MediaTime::zero(), false});
            break;
        case ResolvedSource::Feed::Kind::missing:
            m_sourceNotes[source.pick.isoSource().id] = source.pick.label + ": " + source.feed.reason + ". Skipped.";
            break;
        // Nothing to prepare: runExtraStart() opens these once startExtras() is called.
        case ResolvedSource::Feed::Kind::extra:
            break;
        }
    }
}

// The callback holds the capture weakly, since the capture owns the observer and a strong pointer
// would keep both alive for ever. It may read m_selection without entering the queue because the
// selection does not change after construction.
void IsoCapture::watchDevices()
{
    std::weak_ptr<IsoCapture> weak = weak_from_this();
    auto observer = m_services.feeds.devices.watchRemovals([weak](const std::string& uniqueID) {
        const auto capture = weak.lock();
        if (!capture)
            return;
        for (const auto& source : *capture->m_selection)
            if (source.pick.deviceID == uniqueID)
                capture->failSource(source.pick.isoSource().id, "disconnected");
    });
    // Stored on the queue because finish() moves it out there.
    IsoMedia::run([&] { m_deviceObserver = std::move(observer); });
}

// Time since the creation on the host clock; the stop stamp, the bindings' last frames and the
// times in notes all use this scale.
MediaTime IsoCapture::sessionNow() const
{
    return m_services.hostClock() - m_hostOrigin;
}

// Whole seconds are cut, not rounded, and minutes run past 59: 75.9 s gives "01:15" and 3700 s
// gives "61:40". Negative and non-finite times give "00:00"; the finite check comes before the
// cast, which would be undefined for them.
std::string IsoCapture::clockText(MediaTime sessionTime)
{
    const double seconds = sessionTime.seconds();
    const auto whole = std::isfinite(seconds) && seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
    return fmt::format("{:02}:{:02}", whole / 60, whole % 60);
}

std::string IsoCapture::heldText(const std::string& label, double seconds)
{
    return fmt::format("{}: its encoder fell behind, so its file holds a picture longer in places ({:.1f} s in all).", label, seconds);
}

std::vector<IsoTrack> IsoCapture::tracks() const
{
    return IsoMedia::run([&] { return m_tracks; });
}

std::vector<std::shared_ptr<ExtraSourceFeed>> IsoCapture::extraFeeds() const
{
    return IsoMedia::run([&] { return m_extraFeeds; });
}

// With a selection, failures of single files are reported by note(), as the other sources go on,
// and only a failed session record counts here. Without one, the files' failures are joined in
// display, camera, microphone order, with the session's last.
std::string IsoCapture::failureLocked() const
{
    if (m_selection)
        return m_sessionFailure;
    std::vector<std::string> parts;
    for (const auto& id : m_displayOrder)
        parts.push_back(m_displayFiles.at(id)->failure());
    for (const auto& id : m_cameraOrder)
        parts.push_back(m_cameraFiles.at(id)->failure());
    for (const auto& id : m_microphoneOrder)
        parts.push_back(m_microphoneFiles.at(id)->failure());
    parts.push_back(m_sessionFailure);
    return joined(parts);
}

std::string IsoCapture::failure() const
{
    return IsoMedia::run([&] { return failureLocked(); });
}

// The feed list is copied on the queue and the pictures are fetched outside it, so slow feeds do
// not hold up the appends. A feed without a picture yet is left out of the result.
std::map<std::string, std::shared_ptr<const ExtraSourcePicture>> IsoCapture::pictures() const
{
    const std::vector<std::shared_ptr<ExtraSourceFeed>> feeds = IsoMedia::run([&] { return m_extraFeeds; });
    std::map<std::string, std::shared_ptr<const ExtraSourcePicture>> result;
    for (const std::shared_ptr<ExtraSourceFeed>& feed : feeds) {
        if (auto picture = feed->image())
            result[feed->pick().id] = std::move(picture);
    }
    return result;
}

// Source notes come first, then one line per track at most, where a failure takes the place of the
// held-picture text. A source can therefore appear twice, for example once for its handover and
// once for its writer's failure.
std::string IsoCapture::note() const
{
    return IsoMedia::run([&]() -> std::string {
        if (!m_selection)
            return {};
        std::vector<std::string> parts;
        for (const auto& [id, text] : m_sourceNotes)
            parts.push_back(text);
        for (const auto& track : m_tracks) {
            std::string failure;
            std::optional<double> held;
            if (const auto video = videoFileLocked(track.sourceID)) {
                failure = video->failure();
                held = video->heldSeconds();
            } else if (const auto audio = microphoneFileLocked(track.sourceID)) {
                failure = audio->failure();
            }
            if (!failure.empty())
                parts.push_back(track.label + ": " + failure + ". Other sources continue.");
            else if (held)
                parts.push_back(heldText(track.label, *held));
        }
        return joined(parts);
    });
}

// The caller must be on the queue. Null means the id has no video file, which callers use to try
// the microphone files next.
std::shared_ptr<IsoVideoFile> IsoCapture::videoFileLocked(const std::string& sourceID) const
{
    if (const auto found = m_displayFiles.find(sourceID); found != m_displayFiles.end())
        return found->second;
    if (const auto found = m_cameraFiles.find(sourceID); found != m_cameraFiles.end())
        return found->second;
    return nullptr;
}

std::shared_ptr<IsoMicrophoneFile> IsoCapture::microphoneFileLocked(const std::string& sourceID) const
{
    const auto found = m_microphoneFiles.find(sourceID);
    return found != m_microphoneFiles.end() ? found->second : nullptr;
}

// A blank id or "default" is matched by role alone; any other id must equal the device or source
// id of a binding whose kind suits the role. The first match decides: if it is detached the result
// is null, without looking further. The pointer leads into m_studioBindings, so use it only inside
// the same queue block.
const IsoCapture::StudioBinding* IsoCapture::bindingLocked(ProjectStudioRole role, const std::optional<std::string>& incoming) const
{
    const std::string id = trimmed(incoming.value_or(""));
    for (const auto& candidate : m_studioBindings) {
        const bool matches = id.empty() || id == "default"
            ? candidate.role == role
            : roleMatches(role, candidate.kind) && (candidate.deviceID == id || candidate.sourceID == id);
        if (matches)
            return candidate.detached ? nullptr : &candidate;
    }
    return nullptr;
}

// Returns the source a studio frame belongs to, or nothing once the capture is closed or the
// binding is detached. It also marks the source as alive, so each call must stand for a frame that
// really came.
std::optional<std::string> IsoCapture::routeStudio(ProjectStudioRole role, const std::optional<std::string>& incoming)
{
    return IsoMedia::run([&]() -> std::optional<std::string> {
        if (m_closed)
            return std::nullopt;
        // The lookup is const so that readers can share it. Casting that away is well defined
        // here, as this method runs on a non-const capture.
        auto* binding = const_cast<StudioBinding*>(bindingLocked(role, incoming));
        if (!binding)
            return std::nullopt;
        // The time of arrival, not of capture: the handover judges whether the studio still
        // delivers, and a late frame proves that it does.
        binding->lastFrame = sessionNow();
        return binding->sourceID;
    });
}

// Cuts a block that arrives after the stop down to the part taken before it. With the stop at 10
// s, a block taken at 9.99 s and 48000 samples a second, about 480 samples are kept. Nothing is
// returned without a stop stamp, once finish() has begun closing files, or when the block starts
// at or after the stop.
std::optional<std::vector<float>> IsoCapture::beforeStopLocked(const std::vector<float>& samples, double sampleRate,
    MediaTime capturedAt) const
{
    if (m_finishing || !m_stopStamp || !capturedAt.isNumeric() || !(sampleRate > 0) || !std::isfinite(sampleRate))
        return std::nullopt;
    const double before = (*m_stopStamp - (capturedAt - m_hostOrigin)).seconds();
    if (!(before > 0))
        return std::nullopt;
    // Limited to the block's length while still a double, so a very early block cannot push the
    // cast out of range.
    const auto kept = static_cast<std::size_t>(std::min(before * sampleRate, static_cast<double>(samples.size())));
    if (kept == 0)
        return std::nullopt;
    return std::vector<float>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(kept));
}

// Plans a track for a source that turns up during the session and records it in m_tracks, so
// finish() writes it into the session record. Without a track the callers create no file.
std::optional<IsoTrack> IsoCapture::addTrackLocked(const std::string& sourceID, const std::string& kind, const std::string& label,
    const std::string& fallback)
{
    auto track = IsoPlan::extraTrack(m_directory, {sourceID, kind, IsoPlan::shown(label, fallback)}, m_tracks);
    if (track)
        m_tracks.push_back(*track);
    return track;
}

// Used without a selection. A blank id means the first display, or null if there is none; an
// unknown id gets a new track and file on the spot. After the close it returns null, so late
// frames cannot create files.
std::shared_ptr<IsoVideoFile> IsoCapture::displayFile(const std::optional<std::string>& sourceID, const std::string& label)
{
    return IsoMedia::run([&]() -> std::shared_ptr<IsoVideoFile> {
        if (m_closed)
            return nullptr;
        const std::string id = trimmed(sourceID.value_or(""));
        if (id.empty())
            return m_displayOrder.empty() ? nullptr : m_displayFiles.at(m_displayOrder.front());
        if (const auto found = m_displayFiles.find(id); found != m_displayFiles.end())
            return found->second;
        const auto track = addTrackLocked(id, "display", label, "Display");
        if (!track)
            return nullptr;
        auto file = std::make_shared<IsoVideoFile>(track->path, m_codec, m_framesPerSecond, m_highQuality, m_services.writing);
        m_displayFiles[id] = file;
        m_displayOrder.push_back(id);
        return file;
    });
}

// The slot counts only when no device id is given, and is then an index into the cameras in order
// of appearance. A device "abc" is looked up as "camera-abc", so a planned track is found again
// only if its source id has that form.
std::shared_ptr<IsoVideoFile> IsoCapture::cameraFile(const std::optional<std::string>& deviceID, const std::string& label, int slot)
{
    return IsoMedia::run([&]() -> std::shared_ptr<IsoVideoFile> {
        if (m_closed)
            return nullptr;
        const std::string device = trimmed(deviceID.value_or(""));
        if (device.empty()) {
            if (slot < 0 || slot >= static_cast<int>(m_cameraOrder.size()))
                return nullptr;
            return m_cameraFiles.at(m_cameraOrder[static_cast<std::size_t>(slot)]);
        }
        const std::string id = "camera-" + device;
        if (const auto found = m_cameraFiles.find(id); found != m_cameraFiles.end())
            return found->second;
        const auto track = addTrackLocked(id, "camera", label, "Camera");
        if (!track)
            return nullptr;
        auto file = std::make_shared<IsoVideoFile>(track->path, m_codec, m_framesPerSecond, m_highQuality, m_services.writing);
        m_cameraFiles[id] = file;
        m_cameraOrder.push_back(id);
        return file;
    });
}

// Follows cameraFile(), with the prefix "microphone-", but a blank id always means the first
// microphone, as there are no slots for sound.
std::shared_ptr<IsoMicrophoneFile> IsoCapture::microphoneFile(const std::optional<std::string>& deviceID, const std::string& label)
{
    return IsoMedia::run([&]() -> std::shared_ptr<IsoMicrophoneFile> {
        if (m_closed)
            return nullptr;
        const std::string device = trimmed(deviceID.value_or(""));
        if (device.empty())
            return m_microphoneOrder.empty() ? nullptr : m_microphoneFiles.at(m_microphoneOrder.front());
        const std::string id = "microphone-" + device;
        if (const auto found = m_microphoneFiles.find(id); found != m_microphoneFiles.end())
            return found->second;
        const auto track = addTrackLocked(id, "microphone", label, "Microphone");
        if (!track)
            return nullptr;
        auto file = std::make_shared<IsoMicrophoneFile>(track->path, m_hostOrigin, m_services.writing);
        m_microphoneFiles[id] = file;
        m_microphoneOrder.push_back(id);
        return file;
    });
}

// Expects tightly packed rows of four bytes a pixel: 1920 by 1080 needs 8,294,400 bytes. The
// output sizes are set even when nothing is returned. The checks on the sides stand before the
// byte count so that a negative side is never turned into a huge unsigned number.
std::optional<std::vector<std::uint8_t>> IsoCapture::fitted(std::span<const std::uint8_t> bgra, int width, int height,
    int longEdge, int& fittedWidth, int& fittedHeight)
{
    const OutputFrame size = OutputSizeMath::fit(width, height, longEdge);
    fittedWidth = static_cast<int>(size.width);
    fittedHeight = static_cast<int>(size.height);
    if (width < 2 || height < 2 || fittedWidth < 2 || fittedHeight < 2
        || bgra.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return std::nullopt;
    // Scaled straight from the caller's bytes: a copy first would cost a whole large frame.
    return OutputSizeMath::scale(bgra, width, height, size);
}

void IsoCapture::append(const std::shared_ptr<IsoVideoFile>& file, std::span<const std::uint8_t> bgra, int width, int height,
    std::optional<double> capturedAt)
{
    if (!file)
        return;
    int fittedWidth = 0;
    int fittedHeight = 0;
    const auto scaled = fitted(bgra, width, height, m_longEdge, fittedWidth, fittedHeight);
    if (!scaled)
        return;
    // Seconds of the monotonic clock since the creation: the wall clock would let a clock change
    // move the pictures on the file's time line.
    const double now = m_services.clock();
    // A capture time in the future or 5 s old or more is replaced by the present. With the origin
    // at 100 and now at 112, a frame taken at 111.5 lands at 11.5 s, while one claiming 105 is 7 s
    // old and lands at 12 s.
    const bool believable = capturedAt && std::isfinite(*capturedAt) && *capturedAt <= now && now - *capturedAt < 5;
    // A frame taken just before the creation is placed at zero instead of being dropped, unlike in
    // appendVideo().
    const double seconds = std::max(0.0, (believable ? *capturedAt : now) - m_origin);
    file->append(*scaled, fittedWidth, fittedHeight, MediaTime::fromSeconds(seconds, 600));
}

// Takes a host time and works in turns: scale off the queue, ask the file for admission on it,
// build the picture off it, hand it over on it. Frames from before the session origin are dropped.
void IsoCapture::appendVideo(const std::string& sourceID, std::span<const std::uint8_t> bgra, int width, int height, MediaTime at)
{
    if (!at.isNumeric())
        return;
    // Scaling and copying happen off the queue; the queue sees only the checks and the hand-over,
    // and checks again before the hand-over, so nothing reaches a file after the seal.
    std::optional<std::vector<std::uint8_t>> scaled;
    const OutputFrame size = OutputSizeMath::fit(width, height, m_longEdge);
    if (size.width != width || size.height != height) {
        int fittedWidth = 0;
        int fittedHeight = 0;
        scaled = fitted(bgra, width, height, m_longEdge, fittedWidth, fittedHeight);
        if (!scaled)
            return;
        // The span now points into the scaled buffer, which is why that buffer is declared outside
        // this block: it must live until the picture has been built.
        bgra = *scaled;
        width = fittedWidth;
        height = fittedHeight;
    }
    std::shared_ptr<IsoVideoFile> file;
    MediaTime sessionTime;
    auto admitted = IsoMedia::run([&]() -> std::optional<IsoVideoFile::Admitted> {
        if (m_closed || m_sealed.contains(sourceID))
            return std::nullopt;
        file = videoFileLocked(sourceID);
        sessionTime = at - m_hostOrigin;
        if (!file || sessionTime < MediaTime::zero())
            return std::nullopt;
        return file->admitLocked(width, height, bgra.size(), sessionTime);
    });
    // An admission is given only after a file was found, so the file is not null here.
    if (!admitted || !file->opened(*admitted))
        return;
    auto pixels = IsoVideoFile::picture(*admitted, bgra, width, height);
    IsoMedia::run([&] {
        if (!m_closed && !m_sealed.contains(sourceID))
            file->enqueueLocked(std::move(pixels), sessionTime);
    });
}

// The sealed check comes first, so a source that failed gets no more sound, not even sound from
// before the stop. An open capture takes the whole block; a closed one takes just what
// beforeStopLocked() leaves.
void IsoCapture::appendAudio(const std::string& sourceID, const std::vector<float>& samples, double sampleRate, MediaTime capturedAt)
{
    IsoMedia::run([&] {
        if (m_sealed.contains(sourceID))
            return;
        const auto file = microphoneFileLocked(sourceID);
        if (!file)
            return;
        if (!m_closed) {
            file->append(samples, sampleRate, capturedAt);
        } else if (const auto kept = beforeStopLocked(samples, sampleRate, capturedAt)) {
            file->append(*kept, sampleRate, capturedAt);
        }
    });
}

// With a selection, a frame that matches no live binding is dropped and no file is created for it.
// Without one, the frame's own id picks or creates the file, and the two camera inputs stand for
// slots 0 and 1.
void IsoCapture::appendStudioFrame(Input input, const std::optional<std::string>& id, const std::string& label,
    std::span<const std::uint8_t> bgra, int width, int height, std::optional<double> capturedAt)
{
    if (m_selection) {
        const ProjectStudioRole role = input == Input::screen ? ProjectStudioRole::picture
            : input == Input::camera                          ? ProjectStudioRole::camera
                                                              : ProjectStudioRole::secondCamera;
        // At its capture time, as its sound is: the draw that brings the frame here may come late.
        const MediaTime now = hostNow();
        MediaTime at = now;
        if (capturedAt && std::isfinite(*capturedAt)) {
            // The same limits as in append(): a time that is not in the past, or is 5 s old or
            // more, gives way to the present.
            const MediaTime taken = MediaTime::fromSeconds(*capturedAt, 1'000'000'000);
            if (taken.isNumeric() && taken < now && now - taken < MediaTime {5, 1})
                at = taken;
        }
        if (const auto source = routeStudio(role, id))
            appendVideo(*source, bgra, width, height, at);
        return;
    }
    const auto file = input == Input::screen ? displayFile(id, label) : cameraFile(id, label, input == Input::camera ? 0 : 1);
    append(file, bgra, width, height, capturedAt);
}

void IsoCapture::appendStudioMicrophone(const std::optional<std::string>& deviceID, const std::string& label,
    const std::vector<float>& samples, double sampleRate, std::optional<double> capturedAt)
{
    std::optional<MediaTime> at;
    if (capturedAt && std::isfinite(*capturedAt))
        at = MediaTime::fromSeconds(*capturedAt, 1'000'000'000);
    if (m_selection) {
        if (const auto source = routeStudio(ProjectStudioRole::microphone, deviceID)) {
            appendAudio(*source, samples, sampleRate, at.value_or(hostNow()));
        } else if (at) {
            // Sealed: sound taken before the stop still reaches its file.
            const auto sealedSource = IsoMedia::run([&]() -> std::optional<std::string> {
                // routeStudio() refuses everything after the close, so the binding is looked up
                // directly. The closed check keeps out sound that was refused for another reason,
                // such as a detached binding whose direct feed now fills the file.
                const StudioBinding* binding = m_closed ? bindingLocked(ProjectStudioRole::microphone, deviceID) : nullptr;
                return binding ? std::optional(binding->sourceID) : std::nullopt;
            });
            if (sealedSource)
                appendAudio(*sealedSource, samples, sampleRate, *at);
        }
        return;
    }
    if (const auto file = microphoneFile(deviceID, label))
        file->append(samples, sampleRate, at);
}

// Ends one source while the others go on. Inserting the id both stops further appends and makes a
// second report of the same failure do nothing, so the first reason stays in the note. After the
// close it does nothing, as finish() closes the files itself.
void IsoCapture::failSource(const std::string& sourceID, const std::string& reason)
{
    IsoMedia::run([&] {
        if (m_closed || !m_sealed.insert(sourceID).second)
            return;
        const auto track = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const IsoTrack& item) { return item.sourceID == sourceID; });
        if (track == m_tracks.end())
            return;
        m_sourceNotes[sourceID] = track->label + " \u00b7 " + reason + " at " + clockText(sessionNow()) + "; its file ends there.";
        auto video = videoFileLocked(sourceID);
        auto audio = microphoneFileLocked(sourceID);
        // Off the queue: the files' finishing enters it step by step.
        m_sourceClosures.push_back(std::async(std::launch::async, [video, audio] {
            if (video)
                video->finish(std::nullopt);
            if (audio)
                audio->finish();
        }).share());
    });
}

// Takes effect once, and only for an open capture with a selection. The handover task gets a weak
// pointer for its whole life, so that it does not keep an abandoned capture alive.
void IsoCapture::startExtras()
{
    IsoMedia::run([&] {
        if (m_closed || m_extrasStarted || !m_selection)
            return;
        m_extrasStarted = true;
        std::weak_ptr<IsoCapture> weak = weak_from_this();
        m_extraStart = std::jthread([weak](std::stop_token stop) {
            // Keeps the capture for the whole run; a capture already released ends it at once.
            if (const auto capture = weak.lock())
                capture->runExtraStart(stop);
        });
        if (!m_studioBindings.empty())
            m_handoverMonitor = std::jthread([weak, period = m_services.handoverPeriod](std::stop_token stop) {
                runHandover(weak, period, stop);
            });
    });
}

void IsoCapture::runExtraStart(std::stop_token stop)
{
    // Side by side: opening a display or a window takes a good part of a second on a busy machine,
    // and the sources opened after it would miss the start of the session.
    std::vector<std::jthread> openers;
    for (const auto& source : *m_selection) {
        if (source.feed.kind == ResolvedSource::Feed::Kind::extra)
            openers.emplace_back([this, &source, stop] {
                if (!stop.stop_requested())
                    openFeed(source, stop);
            });
    }
}

// Wakes once per period, lets the capture detach silent studio sources and opens them directly,
// one after the other.
void IsoCapture::runHandover(std::weak_ptr<IsoCapture> weak, std::chrono::milliseconds period, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(mutex);
            // Nobody notifies this condition: it serves as a sleep that a stop request can cut
            // short, and the mutex is there because the wait needs one.
            wake.wait_for(lock, stop, period, [] { return false; });
        }
        if (stop.stop_requested())
            return;
        // Held for one round only, so the capture can be released while the task sleeps.
        const auto capture = weak.lock();
        if (!capture)
            return;
        for (const auto& source : capture->detachStaleStudioSources()) {
            if (stop.stop_requested())
                return;
            capture->openFeed(source, stop);
        }
    }
}

// Returns copies, so the caller can open the feeds outside the queue. Sealed sources are left
// alone because their files are already being finished.
std::vector<ResolvedSource> IsoCapture::detachStaleStudioSources()
{
    return IsoMedia::run([&] {
        std::vector<ResolvedSource> stale;
        if (m_closed || !m_selection)
            return stale;
        const MediaTime now = sessionNow();
        for (auto& binding : m_studioBindings) {
            if (binding.detached || m_sealed.contains(binding.sourceID))
                continue;
            // Silence of exactly the limit is still accepted; only longer silence detaches.
            if (!(now - binding.lastFrame > silenceLimit()))
                continue;
            const auto source = std::find_if(m_selection->begin(), m_selection->end(),
                [&](const ResolvedSource& item) { return item.pick.isoSource().id == binding.sourceID; });
            if (source == m_selection->end())
                continue;
            // From here on bindingLocked() refuses studio frames for this source, even if they
            // resume, so the file does not get two streams at once. The direct feed goes by source
            // id and needs no binding.
            binding.detached = true;
            m_sourceNotes[binding.sourceID]
                = source->pick.label + ": the Studio stopped using it at " + clockText(now) + ", so Ostrel opened it directly.";
            stale.push_back(*source);
        }
        return stale;
    });
}

// The callbacks hold the capture weakly, because the capture owns its feeds and strong pointers
// would form a cycle. They run into the same append methods as the studio's frames.
void IsoCapture::openFeed(const ResolvedSource& source, std::stop_token cancel)
{
    if (IsoMedia::run([&] { return m_closed; }))
        return;
    const std::string sourceID = source.pick.isoSource().id;
    std::weak_ptr<IsoCapture> weak = weak_from_this();
    auto feed = ExtraSourceFeed::make(m_services.feeds, source.pick, /*preview=*/false, m_longEdge, m_framesPerSecond, m_privacy,
        [weak, sourceID](std::vector<std::uint8_t> bgra, int width, int height, MediaTime presentation) {
            if (const auto capture = weak.lock())
                capture->appendVideo(sourceID, bgra, width, height, presentation);
        },
        [weak, sourceID](const std::vector<float>& samples, double sampleRate, MediaTime presentation) {
            if (const auto capture = weak.lock())
                capture->appendAudio(sourceID, samples, sampleRate, presentation);
        },
        [weak, sourceID](const std::string& text) {
            if (const auto capture = weak.lock())
                capture->failSource(sourceID, text);
        });
    // Listed before it starts. finish() joins the opening tasks before it reads the list, so a
    // feed opened during the stop is still found and stopped.
    IsoMedia::run([&] { m_extraFeeds.push_back(feed); });
    feed->start(cancel);
}

// Marks the moment of the stop without waiting for anything. The first call fixes the stamp and
// later calls do not move it. Files stay open until finish(), so sound taken before the stamp can
// still come in.
void IsoCapture::seal()
{
    IsoMedia::run([&] {
        if (!m_stopStamp)
            m_stopStamp = sessionNow();
        m_closed = true;
        m_extraStart.request_stop();
        m_handoverMonitor.request_stop();
    });
}

// Must run while the feeds are still delivering. Without a stop stamp, that is when seal() was not
// called, there is nothing to wait for.
void IsoCapture::awaitSoundBeforeStop(const Files& files) const
{
    // The system sound without the studio's own playback lags its output by the mix's priming
    // (60 ms); a microphone by a block or two. A file whose feed has gone quiet is not waited for
    // beyond the limit.
    constexpr auto limit = std::chrono::milliseconds(300);
    constexpr std::int64_t slack = IsoMicrophoneFile::fileRate / 200; // 5 ms
    const std::optional<MediaTime> stop = IsoMedia::run([&] { return m_stopStamp; });
    if (!stop || !stop->isNumeric())
        return;
    const auto sealed = IsoMedia::run([&] { return m_sealed; });
    // The number of samples a file should hold at the stop, less the slack. If the file rate is
    // 48000, a stop at 10 s gives 480000 - 240 = 479760.
    const auto wanted = static_cast<std::int64_t>(stop->seconds() * IsoMicrophoneFile::fileRate) - slack;
    // One deadline for all microphones together, so several quiet ones do not add up their waits.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (const auto& [id, file] : files.microphones) {
        if (sealed.contains(id))
            continue;
        // Pending samples count as arrived, since the question is whether the feed has delivered
        // them, not whether they are written yet.
        const auto reached = [&file] { return file->written() + file->pendingSamples(); };
        if (reached() == 0)
            continue; // it never heard anything
        while (!file->failed() && reached() < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Closes the session in a fixed order: refuse new frames, end the opening tasks, wait for late
// sound, stop the feeds, wait for sources that failed earlier, finish the files, write the session
// record. It blocks until that is done, and the caller's callback runs early, right after the
// close and off the queue.
void IsoCapture::finish(const std::function<void()>& onSealed)
{
    Files files;
    std::vector<IsoTrack> tracks;
    std::unique_ptr<CaptureDeviceWatch> observer;
    IsoMedia::run([&] {
        m_closed = true;
        for (const auto& id : m_displayOrder)
            files.displays.emplace_back(id, m_displayFiles.at(id));
        for (const auto& id : m_cameraOrder)
            files.cameras.emplace_back(id, m_cameraFiles.at(id));
        for (const auto& id : m_microphoneOrder)
            files.microphones.emplace_back(id, m_microphoneFiles.at(id));
        tracks = m_tracks;
        observer = std::move(m_deviceObserver);
    });
    if (onSealed)
        onSealed();
    // Removed before the feeds stop, so a late disconnection no longer reaches the capture.
    observer.reset();

    std::jthread extraStart;
    std::jthread handoverMonitor;
    // Moved out on the queue but joined outside it: the tasks enter the queue themselves, so
    // waiting for them on it would deadlock.
    IsoMedia::run([&] {
        extraStart = std::move(m_extraStart);
        handoverMonitor = std::move(m_handoverMonitor);
    });
    // A feed either task was opening returns from its start first; it is stopped below.
    joinTask(extraStart);
    joinTask(handoverMonitor);
    awaitSoundBeforeStop(files);
    for (const auto& feed : IsoMedia::run([&] { return m_extraFeeds; }))
        feed->stop();
    // No closures can be added any more, as failSource() does nothing once the capture is closed.
    for (const auto& closure : IsoMedia::run([&] { return m_sourceClosures; }))
        closure.wait();
    const auto sealed = IsoMedia::run([&] { return m_sealed; });

    // With a selection, pictures are finished at the stop stamp, or at the present time if seal()
    // was not called. Without one, no end time is passed.
    std::optional<MediaTime> stop;
    if (m_selection)
        stop = IsoMedia::run([&] { return m_stopStamp.value_or(sessionNow()); });
    // From here on nothing reaches a file, not even sound taken before the stop that came late.
    IsoMedia::run([&] { m_finishing = true; });
    // Sealed sources are skipped here and below because failSource() has already finished their
    // files.
    for (const auto* group : {&files.displays, &files.cameras})
        for (const auto& [id, file] : *group)
            if (!sealed.contains(id))
                file->finish(stop);
    for (const auto& [id, file] : files.microphones)
        if (!sealed.contains(id))
            file->finish();

    if (m_selection) {
        std::vector<IsoTrack> withoutFile;
        // A writer that gave up keeps its ".part" for recovery: that source has a file, and its
        // failure says why it is not finished.
        for (const auto& track : tracks)
            if (!m_services.fileManager.exists(track.path) && !m_services.fileManager.exists(AssetWriter::partPath(track.path)))
                withoutFile.push_back(track);
        IsoMedia::run([&] {
            for (const auto& track : withoutFile) {
                // An earlier note already tells what happened to the source, such as a missing
                // device or a disconnection, and is kept.
                if (m_sourceNotes.contains(track.sourceID))
                    continue;
                const bool sound = track.kind == "microphone" || track.kind == "audio";
                m_sourceNotes[track.sourceID]
                    = track.label + ": " + (sound ? "No audio" : "No picture") + " arrived, so it has no file.";
            }
        });
    }
    // A failed session record does not throw to the caller; it ends up in failure(), while the
    // finished files remain. The filesystem error is caught first because it derives from
    // std::exception, and its code gives the system's reason alone.
    try {
        (void)IsoPlan::writeSession(m_directory, m_startedUnixMs, tracks, m_services.fileManager);
    } catch (const fs::filesystem_error& error) {
        const auto reason = trimmed(error.code().message());
        IsoMedia::run([&] { m_sessionFailure = reason.empty() ? "session" : "session " + reason; });
    } catch (const std::exception& error) {
        const auto reason = trimmed(error.what());
        IsoMedia::run([&] { m_sessionFailure = reason.empty() ? "session" : "session " + reason; });
    }
}

} // namespace ostrel
