/*
 * Turns a take's edit into a list of ffmpeg cuts, or into a refusal sentence. plan first runs its
 * checks, cheapest facts first, and stops at the first that fails; then it splits each clip around
 * the recorded click zooms, brings joined cuts to one frame rate and gives them frame budgets. The
 * frame helpers at the top do the rounding, working from running totals or whole frames so that
 * errors do not add up.
 */
#include "Editor/TakeExport.hpp"

#include "Editor/ZoomFilter.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeEditorDetail.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace fs = std::filesystem;

namespace ostrel {

fs::path TakeExport::outputURL(const fs::path& video)
{
    auto stem = video.stem().string();
    if (stem.empty())
        stem = "take";
    return video.parent_path() / (stem + "-export.mp4");
}

void TakeExport::budgetFrames(std::vector<Cut>& cuts, double fps)
{
    if (cuts.size() < 2)
        return;
    std::uint64_t totalMs = 0;
    std::uint64_t given = 0;
    for (auto& cut : cuts) {
        totalMs += cut.endMs > cut.startMs ? cut.endMs - cut.startMs : 0;
        // Rounding the running total, not each cut, keeps the error from growing. Two cuts of 1010
        // ms at 30 fps: the first total of 30.3 gives 30 frames, the second of 60.6 gives 61 in
        // all, so the second cut gets 31.
        const auto due = static_cast<std::uint64_t>(std::llround(static_cast<double>(totalMs) * fps / 1000.0));
        // A very short cut may be due no frame but still gets one. That extra frame is counted in
        // given, so later cuts pay it back as far as their own minimum of one allows.
        cut.frames = std::max<std::uint64_t>(due > given ? due - given : 0, 1);
        cut.frameRate = fps;
        given += cut.frames;
    }
}

std::int64_t TakeExport::nearestFrame(std::uint64_t ms, double fps)
{
    return std::llround(static_cast<double>(ms) * fps / 1000.0);
}

std::string TakeExport::frameSeconds(std::int64_t frames, double fps)
{
    // The small addend keeps a time that is a whole microsecond from falling to the one below
    // through floating-point error. 31 frames at 30 fps give 1033333 and so "1.033333".
    const auto micro = static_cast<std::int64_t>(std::floor(static_cast<double>(frames) / fps * 1e6 + 1e-6));
    return fmt::format("{}.{:06}", micro / 1000000, micro % 1000000);
}

// The take's own motion file, else the folder's "motion.json" (never for the bubble mix).
static std::optional<fs::path> motionFile(const fs::path& video, const FileManager& fileManager)
{
    const auto own = TakePaths::sibling(video, "motion.json");
    if (fileManager.exists(own) && !fileManager.isDirectory(own))
        return own;
    if (video.stem() == "bubble-mix")
        return std::nullopt;
    // The folder's file is returned without a check that it exists; hasOtherMotionPreset treats a
    // load that yields no value as no presets.
    return video.parent_path() / "motion.json";
}

// An enabled motion preset that changes the picture in a way export does not burn in.
static bool hasOtherMotionPreset(const fs::path& video, const FileManager& fileManager)
{
    const auto file = motionFile(video, fileManager);
    if (!file)
        return false;
    const auto loaded = JSONFile::load(*file, fileManager);
    const auto* instances = member(loaded.value, "instances");
    if (!loaded.isValue() || !instances || !instances->is_array())
        return false;
    return std::any_of(instances->begin(), instances->end(), [](const nlohmann::json& instance) {
        const auto* preset = member(instance, "preset");
        if (!preset || !preset->is_string())
            return false;
        const auto name = preset->get<std::string>();
        // Click zoom is the one preset the plan can burn in, and an instance without a name asks
        // for nothing.
        if (name.empty() || name == "click-zoom")
            return false;
        const auto* params = member(instance, "params");
        const auto* enabled = params ? member(*params, "enabled") : nullptr;
        // A preset is off only when enabled is the boolean false. A missing flag or one of another
        // type counts as on, so the export is refused rather than made without the effect.
        return !(enabled && enabled->is_boolean() && !enabled->get<bool>());
    });
}

static bool isHidden(const std::vector<std::string>& hidden, const std::string& id)
{
    return std::find(hidden.begin(), hidden.end(), id) != hidden.end();
}

// Tracks are matched by kind but hidden by id, so one hidden track of the kind is enough.
static bool hasHiddenTrack(const LoadedPair& pair, std::string_view kind)
{
    return std::any_of(pair.timeline.tracks.begin(), pair.timeline.tracks.end(),
        [&](const auto& track) { return track.kind == kind && isHidden(pair.doc.hidden, track.id); });
}

static std::optional<std::string> clipRefusal(const std::vector<TimelineClip>& clips, std::uint64_t durationMs)
{
    for (const auto& clip : clips) {
        if (isBlank(clip.id))
            return "a clip needs an id";
        if (clip.startMs >= clip.endMs)
            return "a clip has to end after it starts";
        // An unknown length of 0 skips this check. A clip may end exactly at the take's length,
        // since ends are exclusive.
        if (durationMs != 0 && clip.endMs > durationMs)
            return "a clip cannot run past the end of the take (" + std::to_string(durationMs) + " ms)";
    }
    return std::nullopt;
}

static std::vector<ClickEvent> zoomsOver(const std::vector<ClickEvent>& events, const TimelineClip& clip)
{
    std::vector<ClickEvent> zooms;
    std::copy_if(events.begin(), events.end(), std::back_inserter(zooms),
        [&](const auto& event) { return TakeExport::zoomOverlaps(event, clip.startMs, clip.endMs); });
    // The sort is stable, so clicks at the same time keep their recorded order.
    std::stable_sort(zooms.begin(), zooms.end(), [](const auto& lhs, const auto& rhs) { return lhs.timeMs < rhs.timeMs; });
    return zooms;
}

TakeExport::Plan TakeExport::plan(const fs::path& video, const std::string& ffmpeg, std::uint64_t durationMs, int width,
    int height, double fps, const std::string& rate, const FileManager& fileManager)
{
    Plan result;
    result.program = ffmpeg;
    result.input = video.string();
    result.output = outputURL(video).string();
    // Whatever was filled in before the refusal stays in the returned plan, but only the refusal
    // counts.
    auto refuse = [&](std::string_view sentence) {
        result.refusal = std::string(sentence);
        return result;
    };
    if (!TakeEditor::isOnDisk(video, fileManager))
        return refuse(TakeEditor::notOnDisk);
    if (ffmpeg.empty())
        return refuse(ffmpegMissing);
    const auto pair = TakeEditor::loadPair(video, durationMs, fileManager);
    if (!pair.notice.empty())
        return refuse(pair.notice);
    if (hasHiddenTrack(pair, "video"))
        return refuse(hiddenVideo);
    if (hasHiddenTrack(pair, "audio"))
        return refuse(hiddenAudio);
    // A note about captions alone does not stop the export, because the plan carries the captions
    // itself further down.
    if (const auto note = TakeEditor::unburnedEdit(video, durationMs, fileManager);
        !note.empty() && note != TakeEditor::captionsRideAlong)
        return refuse(note);
    if (hasOtherMotionPreset(video, fileManager))
        return refuse(otherMotion);

    auto clips = pair.timeline.clips;
    if (clips.empty()) {
        // An unedited take becomes one clip over its whole length. With no known length the clip
        // is still 1 ms long, since clipRefusal rejects a clip that ends where it starts.
        const auto length = pair.timeline.durationMs != 0 ? pair.timeline.durationMs : durationMs;
        clips.push_back({"clip-1", 0, std::max<std::uint64_t>(length, 1)});
    }
    if (const auto refusal = clipRefusal(clips, durationMs))
        return refuse(*refusal);

    // Zooms come from the events of the recorded timeline, not from the editor's copy in pair.
    const auto recorded = detail::recordedTimeline(video, fileManager);
    const auto events = recorded ? recorded->events : std::vector<ClickEvent>{};
    const bool zoomed = std::any_of(clips.begin(), clips.end(), [&](const auto& clip) { return !zoomsOver(events, clip).empty(); });
    // Only an edit with a zoom over a kept clip needs the picture size; without one, a take of
    // unknown size can still be planned.
    if (zoomed && (width < 2 || height < 2))
        return refuse(missingSize);

    const auto frameRate = cadence(fps, rate);
    std::vector<Cut> cuts;
    for (const auto& clip : clips) {
        // One clip can yield several cuts, so cuts and clips do not match by index from here on.
        auto parts = fittedCuts(zoomsOver(events, clip), clip.startMs, clip.endMs, width, height, frameRate);
        cuts.insert(cuts.end(), parts.begin(), parts.end());
    }
    if (cuts.size() >= 2) {
        for (auto& cut : cuts) {
            // Joined parts need one common rate, so a part whose filter does not already begin
            // with it is rebuilt from its range and the rate filter alone. A single cut is left as
            // it is.
            if (!cut.filter.starts_with("fps="))
                cut = {cut.startMs, cut.endMs, "fps=" + frameRate, {}, false};
        }
    }
    // This has to follow the loop above, since rebuilding a cut resets its frames to 0.
    budgetFrames(cuts, parsedRate(frameRate).value_or(30));
    result.needsSourceRate = isBlank(rate) && cuts.size() >= 2;
    result.cuts = std::move(cuts);
    // Captions are mapped with the clips, not the finer cuts; the clips cover the same ranges and
    // include the whole-take clip made for an unedited take.
    result.captions = CaptionTrack::onCut(CaptionTrack::lines(pair.timeline.graphics), clips);
    return result;
}

} // namespace ostrel
