#include "Playback/SequencePlayer.hpp"

#include "Editor/ClickZoom.hpp"
#include "Editor/MotionEdits.hpp"
#include "Editor/SequenceFit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {
namespace {

constexpr std::int32_t perMillisecond = 1000;

MediaTime milliseconds(std::uint64_t ms)
{
    const auto most = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return {static_cast<std::int64_t>(std::min(ms, most)), perMillisecond};
}

MediaSize shown(const MovieProbe::VideoTrack& track)
{
    const bool turned = track.rotation % 180 != 0;
    return turned ? MediaSize {static_cast<double>(track.height), static_cast<double>(track.width)}
                  : MediaSize {static_cast<double>(track.width), static_cast<double>(track.height)};
}

bool isUsable(const MediaTimeRange& range)
{
    return range.start.isNumeric() && range.duration.isNumeric() && range.isValid();
}

// The source track laid into the slot: a segment for what it covers of the slot, none when it
// covers nothing. A range the file does not give counts as the whole slot from the source's 0.
std::optional<MediaSegment> placed(const std::filesystem::path& source, const MediaTimeRange& trackRange,
    std::uint64_t startMs, std::uint64_t durationMs)
{
    const auto length = milliseconds(durationMs);
    const auto range = isUsable(trackRange) ? trackRange : MediaTimeRange {MediaTime::zero(), length};
    const auto layout = SequenceTrack::layout(range, length);
    if (!(layout.media.duration > MediaTime::zero()))
        return std::nullopt;
    return MediaSegment {source, layout.media, milliseconds(startMs) + layout.lead};
}

bool takesSize(const MediaSize& size)
{
    return size.width >= 2 && size.height >= 2;
}

bool isLongerThanZero(const MediaTime& time)
{
    return time.isNumeric() && time > MediaTime::zero();
}

int clampedLayer(std::int64_t layer)
{
    return static_cast<int>(std::clamp<std::int64_t>(layer, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

MediaTransform fitted(const MediaSize& natural, const MediaSize& canvas)
{
    return SequenceFit::transform(natural, MediaTransform::identity(), canvas);
}

MediaTrack pictureTrack(int layer)
{
    MediaTrack track;
    track.layer = layer;
    track.video = true;
    track.audio = false;
    return track;
}

MediaTrack soundTrack(double gain)
{
    MediaTrack track;
    track.gain = gain;
    track.video = false;
    track.audio = true;
    return track;
}

} // namespace

SequenceSources SequenceSources::onDisk(const FileManager& fileManager)
{
    return {
        [](const std::filesystem::path& movie) { return MovieProbe::firstVideoTrack(movie); },
        [](const std::filesystem::path& movie) { return MovieProbe::firstAudioTrack(movie); },
        [&fileManager](const std::filesystem::path& movie) { return TakeEditor::recordedClicks(movie, fileManager); },
        [&fileManager](const std::filesystem::path& movie) { return TakeEditor::motionPicture(movie, fileManager); },
    };
}

bool SequencePlayer::needsLayeredPlayback(const EditSequence& sequence)
{
    const auto& takes = sequence.takes;
    for (std::size_t index = 1; index < takes.size(); ++index) {
        if (takes[index].startMs < takes[index - 1].startMs)
            return true;
    }
    const auto& clips = sequence.compositor.clips;
    const bool levelChanged = std::any_of(clips.begin(), clips.end(),
        [](const CompositorClip& clip) { return clip.kind == "video" && std::fabs(clip.gain - 1.0) > 0.0001; });
    if (levelChanged || sequence.compositor.overlaps())
        return true;
    if (std::any_of(clips.begin(), clips.end(), [](const CompositorClip& clip) { return clip.kind != "video"; }))
        return true;
    return std::any_of(takes.begin(), takes.end(), [](const SequenceTake& take) { return take.layer != 0; });
}

std::optional<SequenceItem> SequencePlayer::item(const EditSequence& sequence, const SequenceSources& sources)
{
    return needsLayeredPlayback(sequence) ? layeredItem(sequence, sources) : plainItem(sequence, sources);
}

std::optional<SequenceItem> SequencePlayer::plainItem(const EditSequence& sequence, const SequenceSources& sources)
{
    if (sequence.takes.empty())
        return std::nullopt;
    auto takes = sequence.takes;
    std::stable_sort(takes.begin(), takes.end(), [](const auto& lhs, const auto& rhs) { return lhs.startMs < rhs.startMs; });

    SequenceItem built;
    auto& composition = built.composition;
    struct Picture {
        std::size_t track;
        MediaSize natural;
    };
    std::vector<Picture> pictures;
    std::uint64_t endMs = 0;
    for (const auto& take : takes) {
        endMs = std::max(endMs, take.endMs());
        if (take.missing)
            continue;
        if (const auto video = sources.video(take.url)) {
            auto track = pictureTrack(0);
            if (auto segment = placed(take.url, video->timeRange, take.startMs, take.durationMs))
                track.segments.push_back(std::move(*segment));
            const auto size = shown(*video);
            if (!takesSize(composition.renderSize) && takesSize(size)) {
                if (isLongerThanZero(video->frameDuration))
                    composition.frameDuration = video->frameDuration;
                composition.renderSize = size;
            }
            pictures.push_back({composition.tracks.size(), size});
            composition.tracks.push_back(std::move(track));
        }
        if (const auto audio = sources.audio(take.url)) {
            auto track = soundTrack(1.0);
            if (auto segment = placed(take.url, audio->timeRange, take.startMs, take.durationMs))
                track.segments.push_back(std::move(*segment));
            composition.tracks.push_back(std::move(track));
        }
    }
    // Sound without any picture is no picture to show: the page says so rather than play over black.
    if (!takesSize(composition.renderSize))
        return std::nullopt;
    for (const auto& picture : pictures)
        composition.tracks[picture.track].transform = fitted(picture.natural, composition.renderSize);
    // Missing takes and short movies keep their slots: the program runs to the last slot's end.
    composition.padEnd = milliseconds(endMs);
    return built;
}

std::optional<SequenceItem> SequencePlayer::layeredItem(const EditSequence& sequence, const SequenceSources& sources)
{
    const auto& clips = sequence.compositor.clips;
    SequenceItem built;
    built.layered = true;
    auto& composition = built.composition;
    composition.renderSize = padSize;
    bool canvasTaken = false;
    std::map<std::string, std::int32_t> videoTracks;
    std::map<std::string, Geometry> geometry;

    for (const auto& clip : clips) {
        if (clip.kind != "video" || clip.source.empty())
            continue;
        const auto index = static_cast<std::int32_t>(composition.tracks.size());
        composition.tracks.push_back(pictureTrack(clampedLayer(clip.layer)));
        videoTracks[clip.id] = index;
        geometry.erase(clip.id);
        const auto video = sources.video(clip.source);
        if (!video)
            continue;
        if (auto segment = placed(clip.source, video->timeRange, clip.startMs, clip.durationMs))
            composition.tracks.back().segments.push_back(std::move(*segment));
        const auto size = shown(*video);
        geometry[clip.id] = {size};
        if (!canvasTaken && takesSize(size)) {
            if (isLongerThanZero(video->frameDuration))
                composition.frameDuration = video->frameDuration;
            composition.renderSize = size;
            canvasTaken = true;
        }
    }
    // Where the sound tracks reach: a source that gives sound fills its whole slot, as silence past
    // its own end.
    std::uint64_t soundEndMs = 0;
    for (const auto& clip : clips) {
        if (!clip.heard() || clip.source.empty())
            continue;
        // Levels above 1 play at full volume, without boost.
        composition.tracks.push_back(soundTrack(std::min(clip.gain, 1.0)));
        const auto audio = sources.audio(clip.source);
        if (!audio)
            continue;
        soundEndMs = std::max(soundEndMs, clip.endMs());
        if (auto segment = placed(clip.source, audio->timeRange, clip.startMs, clip.durationMs))
            composition.tracks.back().segments.push_back(std::move(*segment));
    }
    for (const auto& [id, index] : videoTracks) {
        const auto found = geometry.find(id);
        if (found != geometry.end())
            composition.tracks[static_cast<std::size_t>(index)].transform = fitted(found->second.natural, composition.renderSize);
    }
    // Audio clips alone that sound to the program's end have no picture at all, not even a black
    // pad, so there is nothing to show.
    const std::uint64_t programMs = std::max<std::uint64_t>(sequence.compositor.durationMs(), 1);
    const bool soundAlone = std::all_of(clips.begin(), clips.end(), [](const CompositorClip& clip) { return clip.kind == "audio"; });
    if (videoTracks.empty() && soundAlone && soundEndMs >= programMs)
        return std::nullopt;
    // Stills, texts and missing sources that end last still last the whole program.
    composition.padEnd = milliseconds(programMs);
    built.instructions = overlayInstructions(sequence.compositor.stackSpans(), composition.duration(), videoTracks, geometry,
        composition.renderSize, sources);
    return built;
}

OverlayInstructions SequencePlayer::overlayInstructions(const std::vector<CompositorSpan>& spans, const MediaTime& duration,
    const std::map<std::string, std::int32_t>& videoTracks, const std::map<std::string, Geometry>& geometry,
    const MediaSize& canvas, const SequenceSources& sources)
{
    OverlayInstructions result;
    auto cursor = MediaTime::zero();
    const auto empty = [&result](const MediaTime& from, const MediaTime& to) {
        result.push_back(std::make_shared<const OverlayInstruction>(MediaTimeRange {from, to - from}, std::vector<OverlayPiece> {}));
    };
    for (const auto& span : spans) {
        const auto start = milliseconds(span.startMs);
        const auto end = milliseconds(span.endMs);
        if (start > cursor)
            empty(cursor, start);
        std::vector<OverlayPiece> stack;
        for (const auto& clip : span.clips) {
            OverlayPiece piece;
            piece.kind = clip.kind;
            piece.source = clip.source;
            piece.layer = clip.layer;
            piece.startMs = clip.startMs;
            if (clip.kind == "video") {
                if (const auto track = videoTracks.find(clip.id); track != videoTracks.end())
                    piece.trackID = track->second;
                piece.clicks = sources.clicks(clip.source);
                piece.motion = sources.motion(clip.source);
            }
            if (const auto found = geometry.find(clip.id); found != geometry.end())
                piece.transform = fitted(found->second.natural, canvas);
            stack.push_back(std::move(piece));
        }
        result.push_back(std::make_shared<const OverlayInstruction>(MediaTimeRange {start, end - start}, std::move(stack)));
        cursor = end;
    }
    if (duration > cursor)
        empty(cursor, duration);
    return result;
}

} // namespace ostrel
