#include "Editor/SequenceExport.hpp"

#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/ZoomFilter.hpp"
#include "Platform/Media/VideoColour.hpp"
#include "Support/FileManager.hpp"
#include "Support/Saturating.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"
#include "Support/UUID.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/TakeNames.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace fs = std::filesystem;

namespace ostrel {

static std::string sameFileKey(const fs::path& path)
{
    std::error_code error;
    auto resolved = fs::weakly_canonical(path, error);
    if (error)
        resolved = path.lexically_normal();
    resolved.replace_extension();
    return lowercased(resolved.string());
}

bool TakeExport::isSameFile(const fs::path& lhs, const fs::path& rhs)
{
    return sameFileKey(lhs) == sameFileKey(rhs);
}

fs::path TakeExport::sequenceOutputURL(const fs::path& owner, const std::vector<fs::path>& sources)
{
    std::vector<fs::path> all{owner};
    all.insert(all.end(), sources.begin(), sources.end());
    auto isFree = [&](const fs::path& candidate) {
        return std::none_of(all.begin(), all.end(), [&](const auto& source) { return isSameFile(candidate, source); });
    };
    const auto candidate = outputURL(owner);
    if (isFree(candidate))
        return candidate;
    const auto base = candidate.stem().string();
    for (std::size_t n = 2; n <= all.size() + 2; ++n) {
        auto numbered = candidate.parent_path() / (base + "-" + std::to_string(n) + ".mp4");
        if (isFree(numbered))
            return numbered;
    }
    return candidate;
}

static std::string takeLabel(const fs::path& url)
{
    if (auto label = TakeNames::label(url.string(), TimeZone::current()))
        return *label;
    return url.stem().string();
}

// Scales and pads a picture into width × height, converting its colours from the matrix it was
// written in into the output's: every part of an export is tagged with the output's one matrix.
static std::string fitting(int width, int height, ColourMatrix from, ColourMatrix to)
{
    return fmt::format("scale={0}:{1}:force_original_aspect_ratio=decrease:{2},pad={0}:{1}:(ow-iw)/2:(oh-ih)/2,setsar=1",
        width, height, VideoColour::conversionOptions(from, to));
}

static TakeExport::Plan refusedAs(TakeExport::Plan plan, std::string refusal)
{
    plan.refusal = std::move(refusal);
    plan.cuts.clear();
    plan.captions.clear();
    plan.mixArguments.clear();
    plan.textFiles.clear();
    plan.needsSourceRate = false;
    plan.uniformAudio = false;
    return plan;
}

static std::uint64_t playingLength(const std::vector<TakeExport::Cut>& cuts)
{
    std::uint64_t total = 0;
    for (const auto& cut : cuts)
        total += cut.endMs > cut.startMs ? cut.endMs - cut.startMs : 0;
    return total;
}

TakeExport::Plan TakeExport::planSequence(const fs::path& owner, const std::vector<LineTake>& takes, const std::string& ffmpeg,
    const ProbeFunction& probe, const FileManager& fileManager)
{
    auto ordered = takes;
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& lhs, const auto& rhs) { return lhs.startMs < rhs.startMs; });
    std::vector<fs::path> sources;
    for (const auto& take : ordered)
        sources.push_back(take.url);
    Plan plan;
    plan.program = ffmpeg;
    plan.input = owner.string();
    plan.output = sequenceOutputURL(owner, sources).string();
    if (ordered.empty())
        return refusedAs(plan, "the edit needs at least one take");
    if (ffmpeg.empty())
        return refusedAs(plan, std::string(ffmpegMissing));
    for (const auto& take : ordered) {
        if (take.missing)
            return refusedAs(plan, takeLabel(take.url) + " is not on disk. Remove it from the edit or put it back.");
    }
    const auto first = probe(ordered.front().url);
    if (!first.message.empty())
        return refusedAs(plan, first.message);
    if (first.width < 2 || first.height < 2)
        return refusedAs(plan, std::string(missingSize));
    const auto width = first.width - first.width % 2;
    const auto height = first.height - first.height % 2;
    const auto rate = cadence(first.fps, first.rate);
    const auto colours = VideoColour::matrixFor(width, height);

    std::vector<Probe> probes;
    for (const auto& take : ordered)
        probes.push_back(take.url == ordered.front().url ? first : probe(take.url));
    const bool someAudio = std::any_of(probes.begin(), probes.end(), [](const auto& p) { return p.audio; });

    std::uint64_t offset = 0;
    for (std::size_t index = 0; index < ordered.size(); ++index) {
        const auto& take = ordered[index];
        const auto& taken = probes[index];
        if (!taken.message.empty())
            return refusedAs(plan, takeLabel(take.url) + ": " + taken.message);
        const auto own =
            TakeExport::plan(take.url, ffmpeg, take.durationMs, taken.width, taken.height, taken.fps, taken.rate, fileManager);
        if (!own.refusal.empty())
            return refusedAs(plan, takeLabel(take.url) + ": " + own.refusal);
        const auto shared = fitting(width, height, taken.matrix(), colours) + ",fps=" + rate;
        for (const auto& cut : own.cuts) {
            const bool bareRate = cut.filter.starts_with("fps=") && cut.filter.find(',') == std::string::npos;
            const auto kept = bareRate ? std::string() : cut.filter;
            plan.cuts.push_back({cut.startMs, cut.endMs, kept.empty() ? shared : kept + "," + shared, take.url.string(),
                !taken.audio && someAudio});
        }
        for (auto line : own.captions) {
            line.startMs += offset;
            line.endMs += offset;
            plan.captions.push_back(std::move(line));
        }
        offset += playingLength(own.cuts);
    }
    budgetFrames(plan.cuts, parsedRate(rate).value_or(30));
    plan.input = ordered.front().url.string();
    plan.uniformAudio = true;
    plan.colours = colours;
    return plan;
}

std::vector<TakeExport::Cut> TakeExport::within(const std::vector<Cut>& cuts, std::uint64_t durationMs)
{
    std::vector<Cut> kept;
    auto left = durationMs;
    for (const auto& cut : cuts) {
        if (left == 0)
            break;
        if (cut.endMs <= cut.startMs)
            continue;
        const auto length = cut.endMs - cut.startMs;
        if (length <= left) {
            kept.push_back(cut);
            left -= length;
            continue;
        }
        auto shortened = cut;
        shortened.endMs = cut.startMs + left;
        shortened.frames = 0; // its budget was for the whole cut
        kept.push_back(std::move(shortened));
        break;
    }
    return kept;
}

std::string TakeExport::filterPath(const std::string& path)
{
    // The option parser reads "\" escapes and "'" quotes and splits at ":"; the graph parser
    // before it reads the same escapes and splits at "[", "]", "," and ";".
    auto escape = [](const std::string& text, std::string_view special) {
        std::string escaped;
        for (const char c : text) {
            if (special.find(c) != std::string_view::npos)
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    };
    return escape(escape(path, "\\':"), "\\'[],;");
}

static std::string seconds(std::uint64_t ms)
{
    return fmt::format("{:.3f}", static_cast<double>(ms) / 1000.0);
}

// The shortest text that reads back the same number, with a decimal point.
static std::string decimal(double value)
{
    auto text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

static bool isMediaKind(const std::string& kind)
{
    return kind == "video" || kind == "audio" || kind == "image";
}

static bool isCardKind(const std::string& kind)
{
    return kind == "text" || kind == "card" || kind == "overlay";
}

// A media clip's file is used only when it is an absolute path to a regular file: editor.json
// is outside input, and a relative path, a device or a protocol address must not reach ffmpeg.
static bool isUsableSource(const std::string& source, const FileManager& fileManager)
{
    const fs::path path = source;
    return !source.empty() && path.is_absolute() && fileManager.isRegularFile(path);
}

static TakeExport::Probe fixedProbe(int width, int height)
{
    return {width, height, 30, "30/1", "", true, 0};
}

// The cuts of a movie clip as its own export would cut it; a refusal names the file.
struct ClipCuts {
    std::vector<TakeExport::Cut> cuts;
    std::vector<CaptionLine> captions;
    std::string refusal;
};

static ClipCuts clipCuts(const CompositorClip& clip, const std::string& ffmpeg, const TakeExport::Probe& probe,
    const FileManager& fileManager)
{
    const fs::path source = clip.source;
    const auto own = TakeExport::plan(source, ffmpeg, 0, probe.width, probe.height, probe.fps, probe.rate, fileManager);
    if (!own.refusal.empty())
        return {{}, {}, source.filename().string() + ": " + own.refusal};
    auto cuts = own.cuts;
    if (std::any_of(cuts.begin(), cuts.end(), [](const auto& cut) { return cut.endMs <= cut.startMs; }))
        cuts = {{0, clip.durationMs, {}, {}, false}};
    return {std::move(cuts), own.captions, {}};
}

// The whole frames at `fps` a cut of a movie clip spans: from the frame nearest its start, its
// frame budget when it has one at that rate (as the take's own export holds it), else to the frame
// nearest its end; at least one.
struct CutFrames {
    std::int64_t first = 0;
    std::int64_t count = 1;
};

static CutFrames framesOf(const TakeExport::Cut& cut, double fps)
{
    const auto first = TakeExport::nearestFrame(cut.startMs, fps);
    if (cut.frames != 0 && cut.frameRate == fps)
        return {first, static_cast<std::int64_t>(cut.frames)};
    return {first, std::max<std::int64_t>(TakeExport::nearestFrame(cut.endMs, fps) - first, 1)};
}

static double frameMs(std::int64_t frames, double fps)
{
    return static_cast<double>(frames) * 1000.0 / fps;
}

// How many whole frames a movie clip's cuts play.
static std::int64_t framedCount(const std::vector<TakeExport::Cut>& cuts, double fps)
{
    std::int64_t frames = 0;
    for (const auto& cut : cuts)
        frames += framesOf(cut, fps).count;
    return frames;
}

static std::uint64_t roundedUpMs(double ms)
{
    return static_cast<std::uint64_t>(std::ceil(ms - 1e-6));
}

// The last time a canvas frame may start and still show a movie clip, in seconds: just before the
// end of its `frames` (or of its placement, when that is shorter).
static std::string shownUntil(const CompositorClip& clip, std::int64_t frames, double fps)
{
    const auto end = std::min(static_cast<double>(clip.durationMs), frameMs(frames, fps));
    return fmt::format("{:.6f}", (static_cast<double>(clip.startMs) + end) / 1000.0 - 0.0001);
}

// The canvas's rate: that of the first usable movie whose probe gives one, "30" without.
static std::string canvasRate(const std::vector<CompositorClip>& clips, const TakeExport::ProbeFunction& probe,
    const FileManager& fileManager)
{
    for (const auto& clip : clips) {
        if (clip.kind != "video" || !isUsableSource(clip.source, fileManager))
            continue;
        if (auto answer = probe(clip.source); !answer.rate.empty())
            return answer.rate;
    }
    return "30";
}

// Each usable movie clip's kept cuts as its own export cuts them, none for other clips; the first
// movie whose cuts cannot be planned gives `refusal` and keeps none.
static std::vector<std::optional<std::vector<TakeExport::Cut>>> keptCuts(const std::vector<CompositorClip>& clips,
    const std::string& ffmpeg, const std::function<TakeExport::Probe(const CompositorClip&)>& probed,
    const FileManager& fileManager, std::string& refusal)
{
    std::vector<std::optional<std::vector<TakeExport::Cut>>> kept;
    for (const auto& clip : clips) {
        kept.emplace_back();
        if (clip.kind != "video" || !isUsableSource(clip.source, fileManager))
            continue;
        auto own = clipCuts(clip, ffmpeg, probed(clip), fileManager);
        if (!own.refusal.empty()) {
            if (refusal.empty())
                refusal = own.refusal;
            continue;
        }
        kept.back() = std::move(own.cuts);
    }
    return kept;
}

TakeExport::ComposedLength TakeExport::composedLength(const std::vector<CompositorClip>& clips,
    const std::vector<std::optional<std::vector<Cut>>>& kept, double fps)
{
    // Ends are kept in frames, not in ms rounded up: a clip of whole frames that ends between two
    // ms would otherwise gain a frame of black canvas and padded sound.
    ComposedLength result;
    double endFrames = 0;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        const auto& clip = clips[index];
        const auto startFrames = static_cast<double>(clip.startMs) * fps / 1000.0;
        auto held = clip.durationMs;
        auto heldFrames = static_cast<double>(clip.durationMs) * fps / 1000.0;
        if (index < kept.size() && kept[index]) {
            const auto frames = framedCount(within(*kept[index], clip.durationMs), fps);
            held = std::min(clip.durationMs, roundedUpMs(frameMs(frames, fps)));
            heldFrames = std::min(heldFrames, static_cast<double>(frames));
        }
        result.shownMs.push_back(held);
        result.endMs = std::max(result.endMs, saturatingAdd(clip.startMs, held));
        endFrames = std::max(endFrames, startFrames + heldFrames);
    }
    result.frames = std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(endFrames - 1e-6)), 1);
    result.framedMs = roundedUpMs(frameMs(result.frames, fps));
    return result;
}

TakeExport::ComposedLength TakeExport::composedLength(const std::vector<CompositorClip>& clips, const std::string& ffmpeg,
    const ProbeFunction& probe, const FileManager& fileManager)
{
    const auto fps = parsedRate(canvasRate(clips, probe, fileManager)).value_or(30);
    std::string refusal;
    const auto probed = [&probe](const CompositorClip& clip) { return probe(clip.source); };
    return composedLength(clips, keptCuts(clips, ffmpeg, probed, fileManager, refusal), fps);
}

TakeExport::Plan TakeExport::planComposed(const fs::path& owner, const std::vector<CompositorClip>& clips,
    const std::string& ffmpeg, int width, int height, const ProbeFunction& probe, const FileManager& fileManager)
{
    std::vector<fs::path> sources;
    for (const auto& clip : clips) {
        if (isMediaKind(clip.kind) && !clip.source.empty())
            sources.push_back(clip.source);
    }
    Plan plan;
    plan.program = ffmpeg;
    plan.input = owner.string();
    plan.output = sequenceOutputURL(owner, sources).string();
    if (ffmpeg.empty())
        return refusedAs(plan, std::string(ffmpegMissing));
    if (clips.empty())
        return refusedAs(plan, "the edit needs at least one clip");

    const std::function<Probe(const CompositorClip&)> probed = [&](const CompositorClip& clip) {
        return probe ? probe(clip.source) : fixedProbe(width, height);
    };
    std::string rate = "30";
    if (probe) {
        // libx264 needs an even picture: an odd first movie would fail the whole export.
        const auto first = std::find_if(clips.begin(), clips.end(),
            [&](const auto& clip) { return clip.kind == "video" && isUsableSource(clip.source, fileManager); });
        if (first != clips.end()) {
            const auto answer = probe(first->source);
            if (answer.width >= 2 && answer.height >= 2) {
                width = answer.width - answer.width % 2;
                height = answer.height - answer.height % 2;
            }
        }
        rate = canvasRate(clips, probe, fileManager);
    }

    const auto fps = parsedRate(rate).value_or(30);
    // A take's picture lasts as long as its kept clips, however long it was placed for.
    std::string refusal;
    const auto measured = composedLength(clips, keptCuts(clips, ffmpeg, probed, fileManager, refusal), fps);
    if (!refusal.empty())
        return refusedAs(plan, refusal);
    const auto& shown = measured.shownMs;
    const auto length = measured.endMs;
    // Whole frames of the canvas, and the sound as long as they are.
    const auto canvasSeconds = frameSeconds(measured.frames, fps);

    std::vector<std::string> arguments{"-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
        fmt::format("color=c=black:s={}x{}:r={}:d={}", width, height, rate, canvasSeconds)};
    std::map<std::size_t, int> inputOf;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        const auto& clip = clips[index];
        if (isMediaKind(clip.kind) && isUsableSource(clip.source, fileManager)) {
            inputOf[index] = static_cast<int>(inputOf.size()) + 1;
            arguments.insert(arguments.end(), {"-i", "file:" + clip.source});
        }
    }
    const auto colours = VideoColour::matrixFor(width, height);

    std::vector<std::string> parts;
    std::vector<std::size_t> picture;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        if (clips[index].kind != "audio")
            picture.push_back(index);
    }
    std::stable_sort(picture.begin(), picture.end(), [&](auto lhs, auto rhs) { return clips[lhs].layer < clips[rhs].layer; });
    const auto cardFolder = fs::path(plan.output).parent_path() / (".zephyl-export-cards-" + makeUUID());
    std::string last = "[0:v]";
    int drawn = 0;
    for (const auto index : picture) {
        const auto& clip = clips[index];
        const auto s = seconds(clip.startMs);
        const auto e = seconds(clip.startMs + shown[index]);
        const auto label = "[v" + std::to_string(drawn) + "]";
        if (isCardKind(clip.kind)) {
            const auto file = (cardFolder / ("card-" + std::to_string(plan.textFiles.size()) + ".txt")).string();
            plan.textFiles.emplace_back(file, clip.source);
            const auto box = clip.kind == "text" ? "" : ":box=1:boxcolor=black@0.45";
            parts.push_back(last + "drawtext=textfile='" + filterPath(file) + "':expansion=none:x=40:y=" +
                std::to_string(clip.layer * 48 + 40) + ":fontsize=36:fontcolor=white" + box + ":enable='between(t," + s + "," +
                e + ")'" + label);
        } else {
            const auto input = inputOf.find(index);
            if (input == inputOf.end())
                continue;
            const auto j = std::to_string(input->second);
            const auto source = "[src" + std::to_string(drawn) + "]";
            if (clip.kind == "video") {
                const auto answer = probed(clip);
                const auto fit = fitting(width, height, answer.matrix(), colours);
                auto own = clipCuts(clip, ffmpeg, answer, fileManager);
                if (!own.refusal.empty())
                    return refusedAs(plan, own.refusal);
                for (const auto& line : own.captions) {
                    if (line.startMs < clip.durationMs)
                        plan.captions.push_back({line.startMs + clip.startMs, std::min(line.endMs, clip.durationMs) + clip.startMs,
                            line.text, line.first, line.last});
                }
                // Each piece holds the pictures of its cut's time from the cut's start, whole frames of
                // the canvas from 0 (the first one repeated where the take's picture starts later), as
                // its sound does: pieces laid end to end by their pictures then keep their sound in step.
                std::string joined;
                for (std::size_t k = 0; k < own.cuts.size(); ++k) {
                    const auto& cut = own.cuts[k];
                    const auto frames = framesOf(cut, fps);
                    const auto start = frameSeconds(frames.first, fps);
                    const auto piece = "[p" + std::to_string(drawn) + "_" + std::to_string(k) + "]";
                    parts.push_back("[" + j + ":v]trim=start=" + start + ":end=" + frameSeconds(frames.first + frames.count, fps) +
                        ",setpts=PTS-" + start + "/TB,fps=" + rate + ":start_time=0,trim=end_frame=" +
                        std::to_string(frames.count) + "," + (cut.filter.empty() ? "" : cut.filter + ",") + fit + piece);
                    joined += piece;
                }
                const auto shift = "setpts=PTS-STARTPTS+" + s + "/TB" + source;
                parts.push_back(own.cuts.size() == 1
                        ? joined + shift
                        : joined + "concat=n=" + std::to_string(own.cuts.size()) + ":v=1:a=0," + shift);
                // A canvas frame shows the take's picture of its own time until the take's last frame
                // has lasted its whole frame: that last picture is held past its start (a take placed
                // between frame times ends inside a canvas frame), and the take gives way from the
                // exact end of its frames on, not from that end rounded up to the ms.
                parts.push_back(last + source + "overlay=eof_action=repeat:enable='between(t," + s + "," +
                    shownUntil(clip, framedCount(within(own.cuts, clip.durationMs), fps), fps) + ")'" + label);
            } else {
                // A still is RGB, or a JPEG's BT.601.
                const auto fit = fitting(width, height, ColourMatrix::bt601, colours);
                parts.push_back("[" + j + ":v]" + fit + ",setpts=PTS-STARTPTS+" + s + "/TB" + source);
                parts.push_back(last + source + "overlay=enable='between(t," + s + "," + e + ")'" + label);
            }
        }
        last = label;
        ++drawn;
    }

    std::vector<std::string> mixed;
    int position = -1;
    for (std::size_t index = 0; index < clips.size(); ++index) {
        const auto& clip = clips[index];
        if ((clip.kind != "video" && clip.kind != "audio") || !(clip.gain > 0))
            continue;
        ++position;
        const auto input = inputOf.find(index);
        if (input == inputOf.end())
            continue;
        const auto answer = probed(clip);
        if (clip.kind == "video" && probe && !answer.audio)
            continue;
        const std::uint64_t soundStart = clip.kind == "video" && probe ? answer.audioStartMs : 0;
        std::vector<Cut> pieces{{0, clip.durationMs, {}, {}, false}};
        if (clip.kind == "video") {
            auto own = clipCuts(clip, ffmpeg, answer, fileManager);
            if (!own.refusal.empty())
                return refusedAs(plan, own.refusal);
            pieces = within(own.cuts, clip.durationMs);
            if (pieces.empty())
                continue;
        }
        const auto a = std::to_string(position);
        const auto j = std::to_string(input->second);
        std::string chain;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            // The sound of a movie's piece spans the same whole frames as its picture.
            const bool framed = clip.kind == "video";
            const auto frames = framesOf(pieces[k], fps);
            const auto b = framed ? frameMs(frames.first, fps) : static_cast<double>(pieces[k].startMs);
            const auto c = framed ? frameMs(frames.first + frames.count, fps) : static_cast<double>(pieces[k].endMs);
            const auto from = framed ? frameSeconds(frames.first, fps) : seconds(pieces[k].startMs);
            const auto to = framed ? frameSeconds(frames.first + frames.count, fps) : seconds(pieces[k].endMs);
            const auto m = std::max(b, static_cast<double>(soundStart));
            std::string part;
            std::string label;
            if (m < c) {
                label = "[ap" + a + "_" + std::to_string(k) + "]";
                part = "[" + j + ":a]atrim=start=" + (soundStart > b ? seconds(soundStart) : from) + ":end=" + to +
                    ",asetpts=PTS-STARTPTS";
                if (soundStart > b) {
                    const auto delay = std::to_string(std::llround(soundStart - b));
                    part += ",adelay=" + delay + "|" + delay;
                }
            } else {
                label = "[gap" + a + "_" + std::to_string(k) + "]";
                part = "anullsrc=channel_layout=stereo:sample_rate=48000,atrim=end=" +
                    (framed ? frameSeconds(frames.count, fps) : seconds(pieces[k].endMs - pieces[k].startMs)) +
                    ",asetpts=PTS-STARTPTS";
            }
            parts.push_back(part + label);
            chain += label;
        }
        if (pieces.size() > 1)
            chain += "concat=n=" + std::to_string(pieces.size()) + ":v=0:a=1,";
        const auto delay = std::to_string(clip.startMs);
        parts.push_back(chain + "volume=" + decimal(std::min(clip.gain, 1.0)) + ",adelay=" + delay + "|" + delay + "[a" + a + "]");
        mixed.push_back("[a" + a + "]");
    }
    // The mix ends with the canvas's last frame.
    const auto ending = ",apad,atrim=end=" + canvasSeconds + "[aout]";
    if (mixed.size() == 1) {
        parts.push_back(mixed[0] + "anull" + ending);
    } else if (mixed.size() > 1) {
        std::string labels;
        for (const auto& label : mixed)
            labels += label;
        parts.push_back(labels + "amix=inputs=" + std::to_string(mixed.size()) + ":duration=longest:normalize=0" + ending);
    }

    std::string graph;
    for (const auto& part : parts)
        graph += (graph.empty() ? "" : ";") + part;
    if (!graph.empty())
        arguments.insert(arguments.end(), {"-filter_complex", graph});
    // Filters drop the takes' colour tags: the canvas is tagged by the rule for its size, which
    // every layer was converted into.
    for (auto& option : videoEncoding(colours))
        arguments.push_back(std::move(option));
    // Nothing drew a picture: the black canvas itself is the picture.
    arguments.insert(arguments.end(), {"-map", last == "[0:v]" ? "0:v" : last});
    if (!mixed.empty())
        arguments.insert(arguments.end(), {"-map", "[aout]", "-c:a", std::string(soundCodec), "-ar", "48000", "-ac", "2"});
    arguments.insert(arguments.end(), {"-movflags", "+faststart", plan.output});

    plan.mixArguments = std::move(arguments);
    plan.cuts = {{0, length, graph, owner.string(), false}};
    plan.uniformAudio = true;
    plan.colours = colours;
    return plan;
}

TakeExport::Plan TakeExport::planSequence(const EditSequence& sequence, const std::string& ffmpeg,
    const ProbeFunction& probe, const FileManager& fileManager)
{
    std::vector<LineTake> line;
    line.reserve(sequence.takes.size());
    for (const auto& take : sequence.takes)
        line.push_back({take.url, take.startMs, take.durationMs, take.missing});
    return planSequence(sequence.owner, line, ffmpeg, probe, fileManager);
}

TakeExport::Plan TakeExport::planComposed(const EditSequence& sequence, const std::string& ffmpeg, int width, int height,
    const ProbeFunction& probe, const FileManager& fileManager)
{
    return planComposed(sequence.owner, sequence.compositor.clips, ffmpeg, width, height, probe, fileManager);
}

bool TakeExport::exportsComposed(const EditSequence& sequence)
{
    return sequence.takes.size() < 2 || !sequence.compositor.isEndToEnd() || sequence.placedLengthDiffers();
}

TakeExport::Plan TakeExport::planEdit(const EditSequence& sequence, const std::string& ffmpeg, const FileManager& fileManager)
{
    const bool layered = exportsComposed(sequence);
    const auto probed = [&ffmpeg, layered](const fs::path& video) {
        auto answer = probe(video, ffmpeg);
        answer.audio = hasAudio(video, ffmpeg);
        answer.audioStartMs = layered ? audioStartMs(video, ffmpeg) : 0;
        return answer;
    };
    if (layered)
        return planComposed(sequence, ffmpeg, 1920, 1080, probed, fileManager);
    return planSequence(sequence, ffmpeg, probed, fileManager);
}

} // namespace ostrel
