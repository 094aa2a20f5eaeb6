#include "Editor/ExportRun.hpp"

#include "Editor/ExportGate.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Takes/TakePaths.hpp"
#include "Platform/Media/MovieFile.hpp"
#include "Platform/Media/MovieProbe.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/StoredFile.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"
#include "Support/UUID.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace ostrel {

static std::string seconds(std::uint64_t ms)
{
    return fmt::format("{:.3f}", static_cast<double>(ms) / 1000.0);
}

// The sentence a person reads for a failed file step: the system's own words for its error.
static std::string describe(const std::exception& error)
{
    if (const auto* system = dynamic_cast<const std::system_error*>(&error))
        return system->code().message();
    return error.what();
}

std::vector<std::string> TakeExport::videoEncoding(ColourMatrix colours)
{
    std::vector<std::string> arguments{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"};
    for (auto& tag : VideoColour::taggingArguments(colours))
        arguments.push_back(std::move(tag));
    return arguments;
}

std::vector<std::string> TakeExport::cutArguments(const fs::path& input, const fs::path& output, const Cut& cut, bool uniformAudio,
    ColourMatrix colours)
{
    std::vector<std::string> arguments{"-y", "-hide_banner", "-loglevel", "error", "-ss", seconds(cut.startMs), "-to",
        seconds(cut.endMs), "-i", input.string()};
    const auto length = seconds(cut.endMs > cut.startMs ? cut.endMs - cut.startMs : 0);
    const auto budgeted = cut.frames != 0
        ? fmt::format("{:.6f}", static_cast<double>(cut.frames) / cut.frameRate)
        : std::string();
    if (cut.silent) {
        arguments.insert(arguments.end(), {"-f", "lavfi", "-t", budgeted.empty() ? length : budgeted, "-i",
                                              "anullsrc=channel_layout=stereo:sample_rate=48000"});
    }
    if (!cut.filter.empty())
        arguments.insert(arguments.end(), {"-vf", cut.filter});
    arguments.insert(arguments.end(), {"-map", "0:v:0", "-map", cut.silent ? "1:a:0" : "0:a:0?"});
    for (auto& option : videoEncoding(colours))
        arguments.push_back(std::move(option));
    arguments.insert(arguments.end(), {"-c:a", std::string(soundCodec)});
    if (uniformAudio)
        arguments.insert(arguments.end(), {"-ar", "48000", "-ac", "2"});
    if (cut.frames != 0)
        arguments.insert(arguments.end(), {"-frames:v", std::to_string(cut.frames), "-t", budgeted});
    arguments.insert(arguments.end(), {"-movflags", "+faststart", output.string()});
    return arguments;
}

namespace {

// One reading of a source for a run of cuts that follow each other closely in it: the source is
// decoded once from the first cut's frame to the last one's end, as a single pass over the take
// would, rather than once a cut from the key frame before it. A cut further on than a key-frame
// interval gets a reading of its own, which seeks to it: decoding the gap would cost its whole
// length (a take kept at its start and end would be decoded through), while a seek costs at most
// the pictures from the key frame before the cut.
struct Reading {
    std::string input;
    double rate = 30;
    std::int64_t first = 0; // frame
    std::int64_t end = 0;   // frame after the last
    std::vector<std::size_t> cuts;
    bool heard = false; // some cut of it takes the source's sound
};

// The longest gap a reading decodes through rather than seeks over: the key-frame interval of the
// studio's own takes.
constexpr double sharedGapSeconds = 2.0;

bool continues(const Reading& reading, const TakeExport::Cut& cut, std::int64_t first)
{
    return reading.input == cut.input && reading.rate == cut.frameRate && first >= reading.end
        && static_cast<double>(first - reading.end) <= sharedGapSeconds * reading.rate;
}

std::vector<Reading> readings(const std::vector<TakeExport::Cut>& cuts)
{
    std::vector<Reading> result;
    for (std::size_t index = 0; index < cuts.size(); ++index) {
        const auto& cut = cuts[index];
        const auto first = TakeExport::nearestFrame(cut.startMs, cut.frameRate);
        const auto end = first + static_cast<std::int64_t>(cut.frames);
        if (result.empty() || !continues(result.back(), cut, first))
            result.push_back({cut.input, cut.frameRate, first, end, {}, false});
        auto& reading = result.back();
        reading.end = end;
        reading.cuts.push_back(index);
        reading.heard = reading.heard || !cut.silent;
    }
    return result;
}

// The stream itself for one use of it, else `count` labels fed by a split of it.
std::vector<std::string> shared(const std::string& stream, std::string_view splitter, const std::string& label,
    std::size_t count, std::string& graph)
{
    if (count == 1)
        return {stream};
    std::vector<std::string> labels;
    graph += fmt::format("{}{}={}", stream, splitter, count);
    for (std::size_t k = 0; k < count; ++k) {
        labels.push_back(fmt::format("[{}{}]", label, k));
        graph += labels.back();
    }
    graph += ";";
    return labels;
}

} // namespace

std::vector<std::string> TakeExport::joinArguments(const std::vector<Cut>& cuts, const fs::path& output, bool sound,
    bool uniformAudio, ColourMatrix colours)
{
    std::vector<std::string> arguments{"-y", "-hide_banner", "-loglevel", "error"};
    std::string graph;
    std::vector<std::string> segments(cuts.size());
    const auto plan = readings(cuts);
    for (std::size_t r = 0; r < plan.size(); ++r) {
        const auto& reading = plan[r];
        const double rate = reading.rate;
        arguments.insert(arguments.end(), {"-ss", frameSeconds(reading.first, rate), "-t",
                                              frameSeconds(reading.end - reading.first, rate), "-i", reading.input});
        const auto n = std::to_string(r);
        const auto pictures = shared("[" + n + ":v]", "split", "r" + n + "v", reading.cuts.size(), graph);
        const bool heard = sound && reading.heard;
        const auto sounds = heard ? shared("[" + n + ":a]", "asplit", "r" + n + "a", reading.cuts.size(), graph)
                                  : std::vector<std::string>{};
        for (std::size_t k = 0; k < reading.cuts.size(); ++k) {
            const auto index = reading.cuts[k];
            const auto& cut = cuts[index];
            const auto frames = static_cast<std::int64_t>(cut.frames);
            // The part's own frames, from its first on the reading's time line.
            const auto first = nearestFrame(cut.startMs, rate) - reading.first;
            const auto from = frameSeconds(first, rate);
            const auto to = frameSeconds(first + frames, rate);
            const auto length = frameSeconds(frames, rate);
            const auto c = std::to_string(index);
            graph += fmt::format("{}trim=start={}:end={},setpts=PTS-{}/TB,fps={}:start_time=0,{}"
                                 "tpad=stop_mode=clone:stop=-1,trim=end_frame={}[v{}];",
                pictures[k], from, to, from, fmt::format("{}", rate),
                cut.filter.empty() ? "" : cut.filter + ",", frames, c);
            segments[index] = "[v" + c + "]";
            if (!sound)
                continue;
            const auto source = cut.silent ? std::string("anullsrc=channel_layout=stereo:sample_rate=48000,")
                                           : fmt::format("{}atrim=start={}:end={},asetpts=PTS-{}/TB,aresample=async=1:first_pts=0,",
                                                 sounds[k], from, to, from);
            graph += fmt::format("{}apad,atrim=end={}[a{}];", source, length, c);
            segments[index] += "[a" + c + "]";
        }
    }
    std::string joined;
    for (const auto& segment : segments)
        joined += segment;
    graph += fmt::format("{}concat=n={}:v=1:a={}[v]{}", joined, cuts.size(), sound ? 1 : 0, sound ? "[a]" : "");
    arguments.insert(arguments.end(), {"-filter_complex", graph, "-map", "[v]"});
    for (auto& option : videoEncoding(colours))
        arguments.push_back(std::move(option));
    if (sound) {
        arguments.insert(arguments.end(), {"-map", "[a]", "-c:a", std::string(soundCodec)});
        if (uniformAudio)
            arguments.insert(arguments.end(), {"-ar", "48000", "-ac", "2"});
    }
    arguments.insert(arguments.end(), {"-movflags", "+faststart", output.string()});
    return arguments;
}

std::vector<std::string> TakeExport::captionArguments(const fs::path& video, const fs::path& srt, const fs::path& output)
{
    return {"-y", "-hide_banner", "-loglevel", "error", "-i", video.string(), "-i", srt.string(), "-map", "0:v", "-map",
        "0:a?", "-map", "1:0", "-c:v", "copy", "-c:a", "copy", "-c:s", "mov_text", "-metadata:s:s:0", "language=eng",
        "-movflags", "+faststart", output.string()};
}

fs::path TakeExport::srtURL(const fs::path& output)
{
    auto srt = output;
    return srt.replace_extension("srt");
}

std::string TakeExport::lastErrorLine(const std::string& errorOutput)
{
    std::string last;
    std::size_t start = 0;
    while (start < errorOutput.size()) {
        const auto end = std::min(errorOutput.find_first_of("\r\n", start), errorOutput.size());
        if (auto line = printable(std::string_view(errorOutput).substr(start, end - start)); !line.empty())
            last = std::move(line);
        start = end + 1;
    }
    return last;
}

std::string TakeExport::unfinishedOutput(const std::string& errorOutput, const fs::path& output)
{
    const std::string line = lastErrorLine(errorOutput);
    if (output.empty() || line.find(output.string()) == std::string::npos)
        return {};
    const std::string reason = errorReason(line);
    return reason.empty() ? std::string(unreadableOutput) : "Export failed: " + reason + ".";
}

// Reads ffmpeg's progress report as it arrives and notes when it last moved: a report whose
// position and size are the same as the last one is no progress.
class ProgressWatch {
public:
    ProgressWatch() : m_moved(std::chrono::steady_clock::now()) {}

    void read(std::string_view chunk)
    {
        const std::lock_guard lock(m_mutex);
        m_pending.append(chunk);
        std::size_t end = 0;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            const std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            if (!line.starts_with("out_time_us=") && !line.starts_with("total_size=") && !line.starts_with("frame="))
                continue;
            if (auto& known = m_values[line.substr(0, line.find('='))]; known != line) {
                known = line;
                m_moved = std::chrono::steady_clock::now();
            }
        }
        if (m_pending.size() > 4096)
            m_pending.clear();
    }

    [[nodiscard]] std::chrono::steady_clock::duration still() const
    {
        const std::lock_guard lock(m_mutex);
        return std::chrono::steady_clock::now() - m_moved;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_pending;
    std::map<std::string, std::string> m_values;
    std::chrono::steady_clock::time_point m_moved;
};

// Whether a line of ffmpeg's error output ends in the system's words for a full disk.
static bool saysTheDiskIsFull(std::string_view errorOutput)
{
    const std::string full = std::make_error_code(std::errc::no_space_on_device).message();
    std::size_t start = 0;
    while (start < errorOutput.size()) {
        const auto end = std::min(errorOutput.find_first_of("\r\n", start), errorOutput.size());
        if (trimmed(errorOutput.substr(start, end - start)).ends_with(full))
            return true;
        start = end + 1;
    }
    return false;
}

TakeExport::Launcher TakeExport::watchedFfmpeg(CancelFlag cancel, std::chrono::milliseconds stall)
{
    return [cancel = std::move(cancel), stall](const std::string& program, const std::vector<std::string>& arguments) {
        auto watch = std::make_shared<ProgressWatch>();
        std::vector<std::string> watched {"-nostats", "-progress", "pipe:1"};
        watched.insert(watched.end(), arguments.begin(), arguments.end());
        std::unique_ptr<ChildProcess> child;
        try {
            child = ChildProcess::launch({.program = program, .arguments = std::move(watched),
                .onOutput = [watch](std::string_view chunk) { watch->read(chunk); }});
        } catch (const std::system_error& error) {
            return "ffmpeg did not start: " + error.code().message();
        }
        for (;;) {
            if (const auto exit = child->waitFor(std::chrono::milliseconds(100))) {
                if (exit->status == 0 && !exit->signaled)
                    return arguments.empty() ? std::string() : unfinishedOutput(child->standardError(), arguments.back());
                if (saysTheDiskIsFull(child->standardError()))
                    return std::string(fullDiskSentence);
                const auto line = lastErrorLine(child->standardError());
                return line.empty() ? std::string("ffmpeg failed") : "ffmpeg failed: " + line;
            }
            // Ended with what it started: a helper of its own that holds its pipes would
            // otherwise keep the export, and the quit that waits for it, going.
            if (cancel && cancel->load()) {
                (void)child->end();
                return std::string(cancelledSentence);
            }
            if (watch->still() >= stall) {
                (void)child->end();
                return fmt::format("ffmpeg made no progress for {} seconds.",
                    std::chrono::duration_cast<std::chrono::seconds>(stall).count());
            }
        }
    };
}

void TakeExport::sweepScratch(const fs::path& root, const std::stop_token& stop)
{
    // Takes lie in takes/<year>/<month>/<day>/<take>/, projects a level or two deeper.
    constexpr int depth = 8;
    std::error_code error;
    fs::recursive_directory_iterator entry(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && !stop.stop_requested() && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (entry.depth() >= depth)
            entry.disable_recursion_pending();
        if (!entry->path().filename().string().starts_with(".zephyl-export-") || entry->is_symlink())
            continue;
        entry.disable_recursion_pending();
        std::error_code ignored;
        fs::remove_all(entry->path(), ignored);
    }
}

// A fresh folder beside the output, so the finished file reaches the output by a rename on one
// file system; removed with everything in it when the run returns.
class ScratchFolder {
public:
    ScratchFolder(const fs::path& output, FileManager& fileManager) : m_fileManager(fileManager)
    {
        const auto folder = output.parent_path().empty() ? fs::path(".") : output.parent_path();
        fileManager.createDirectories(folder);
        auto pattern = (folder / ".zephyl-export-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        try {
            m_fileManager.removeItem(m_path);
        } catch (const std::exception&) {
            // A scratch folder that will not go leaves the export itself intact.
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] fs::path operator/(const char* name) const { return m_path / name; }
    [[nodiscard]] fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    FileManager& m_fileManager;
    fs::path m_path;
};

class ExportClaim {
public:
    explicit ExportClaim(fs::path output) : m_output(std::move(output)), m_held(ExportGate::shared().claim(m_output)) {}
    ~ExportClaim()
    {
        if (m_held)
            ExportGate::shared().release(m_output);
    }
    ExportClaim(const ExportClaim&) = delete;
    ExportClaim& operator=(const ExportClaim&) = delete;
    [[nodiscard]] bool held() const { return m_held; }

private:
    fs::path m_output;
    bool m_held;
};

static void removeQuietly(const fs::path& path, FileManager& fileManager)
{
    try {
        fileManager.removeItem(path);
    } catch (const std::exception&) {
        // Only a leftover; the result stands.
    }
}

// The folders of the texts a plan draws, removed when the run returns.
class TextFolders {
public:
    TextFolders(const TakeExport::Plan& plan, FileManager& fileManager) : m_fileManager(fileManager)
    {
        for (const auto& [path, text] : plan.textFiles)
            m_folders.insert(fs::path(path).parent_path());
    }
    ~TextFolders()
    {
        for (const auto& folder : m_folders)
            removeQuietly(folder, m_fileManager);
    }
    TextFolders(const TextFolders&) = delete;
    TextFolders& operator=(const TextFolders&) = delete;

private:
    FileManager& m_fileManager;
    std::set<fs::path> m_folders;
};

// Puts the finished file at the output in one step; when that fails (another file system), through
// a hidden copy beside the output, so the output is never half written.
static void place(const fs::path& finished, const fs::path& output, FileManager& fileManager)
{
    if (!fileManager.exists(output)) {
        try {
            fileManager.moveItem(finished, output);
        } catch (const std::exception&) {
            fileManager.copyItem(finished, output);
            removeQuietly(finished, fileManager);
        }
        return;
    }
    try {
        fileManager.rename(finished, output);
        return;
    } catch (const std::exception&) {
        // Another file system: the hidden copy below replaces the output instead.
    }
    const auto copy = output.parent_path() / (".zephyl-export-" + makeUUID() + ".mp4");
    fileManager.copyItem(finished, copy);
    try {
        fileManager.rename(copy, output);
    } catch (const std::exception&) {
        removeQuietly(copy, fileManager);
        throw;
    }
    removeQuietly(finished, fileManager);
}

// The exported movie carries an empty motion file of its own, so nothing from a folder-wide motion
// file is applied to it later.
static void seal(const fs::path& output, FileManager& fileManager)
{
    if (!fileManager.isDirectory(output.parent_path()))
        return;
    const nlohmann::json empty{{"version", 1}, {"seed", 1}, {"beats", nlohmann::json::array()},
        {"instances", nlohmann::json::array()}, {"cues", nlohmann::json::array()},
        {"formats", {"16:9", "9:16", "1:1"}}};
    try {
        AtomicFile::writeJSON(TakePaths::sibling(output, "motion.json"), empty, fileManager);
    } catch (const std::exception&) {
        // The movie is in place; a missing motion file only lets the folder's presets apply.
    }
}

std::string TakeExport::wrongLength(double seconds, double planned)
{
    return fmt::format("Export failed: the movie ffmpeg made lasts {:.1f} s, not the {:.1f} s planned.", seconds, planned);
}

// The length the cuts add up to, their frame budgets where set; none for a mix plan.
static std::optional<double> plannedSeconds(const TakeExport::Plan& plan)
{
    if (!plan.mixArguments.empty())
        return std::nullopt;
    double total = 0;
    for (const auto& cut : plan.cuts) {
        if (cut.frames != 0 && cut.frameRate > 0)
            total += static_cast<double>(cut.frames) / cut.frameRate;
        else if (cut.endMs > cut.startMs)
            total += static_cast<double>(cut.endMs - cut.startMs) / 1000.0;
    }
    return total;
}

std::string TakeExport::checkMovie(const fs::path& movie, const Plan& plan)
{
    const auto seconds = MovieProbe::durationSeconds(movie);
    if (!seconds || *seconds <= 0 || !MovieProbe::firstVideoTrack(movie))
        return std::string(unreadableOutput);
    const auto planned = plannedSeconds(plan);
    if (planned && std::abs(*seconds - *planned) > std::max(1.0, *planned * 0.05))
        return wrongLength(*seconds, *planned);
    return {};
}

// The matrix a render is tagged with: the plan's, else the studio's rule for its source's size.
static ColourMatrix colours(const TakeExport::Plan& plan, const fs::path& input)
{
    if (plan.colours)
        return *plan.colours;
    const auto picture = MovieProbe::firstVideoTrack(input);
    return VideoColour::matrixFor(picture ? picture->width : 0, picture ? picture->height : 0);
}

// The plan's cuts as the join reads them: each with its source named and frames budgeted (at
// 30 fps where the plan gave none), and silent where its source has no sound.
static std::vector<TakeExport::Cut> joinedCuts(const TakeExport::Plan& plan)
{
    auto cuts = plan.cuts;
    if (std::any_of(cuts.begin(), cuts.end(), [](const auto& cut) { return cut.frames == 0 || !(cut.frameRate > 0); }))
        TakeExport::budgetFrames(cuts, 30);
    std::map<std::string, bool> heard;
    for (auto& cut : cuts) {
        if (cut.input.empty())
            cut.input = plan.input;
        if (cut.silent)
            continue;
        const auto known = heard.find(cut.input);
        const bool sound = known != heard.end() ? known->second
                                                : (heard[cut.input] = MovieProbe::firstAudioTrack(cut.input).has_value());
        cut.silent = !sound;
    }
    return cuts;
}

static std::string renderAndPlace(const TakeExport::Plan& plan, const fs::path& output, const ScratchFolder& scratch,
    FileManager& fileManager, const TakeExport::Launcher& launch, const TakeExport::OutputCheck& check)
{
    const fs::path source = plan.input;
    fs::path result;
    if (!plan.mixArguments.empty()) {
        for (const auto& [path, text] : plan.textFiles)
            AtomicFile::write(path, text, fileManager);
        auto arguments = plan.mixArguments;
        if (arguments.back() == output.string())
            arguments.pop_back();
        result = scratch / "composed.mp4";
        arguments.push_back(result.string());
        if (auto failure = launch(plan.program, arguments); !failure.empty())
            return failure;
    } else if (plan.cuts.size() == 1) {
        const auto& cut = plan.cuts.front();
        const fs::path input = cut.input.empty() ? source : fs::path(cut.input);
        result = scratch / "part-0.mp4";
        if (auto failure = launch(plan.program,
                TakeExport::cutArguments(input, result, cut, plan.uniformAudio, colours(plan, input)));
            !failure.empty())
            return failure;
    } else {
        const auto cuts = joinedCuts(plan);
        const bool sound = std::any_of(cuts.begin(), cuts.end(), [](const auto& cut) { return !cut.silent; });
        result = scratch / "joined.mp4";
        if (auto failure = launch(plan.program, TakeExport::joinArguments(cuts, result, sound, plan.uniformAudio,
                                                    colours(plan, cuts.front().input)));
            !failure.empty())
            return failure;
    }
    std::string subtitles;
    if (!plan.captions.empty()) {
        subtitles = CaptionTrack::srt(plan.captions);
        const auto srt = scratch / "captions.srt";
        AtomicFile::write(srt, subtitles, fileManager);
        const auto captioned = scratch / "captioned.mp4";
        if (auto failure = launch(plan.program, TakeExport::captionArguments(result, srt, captioned)); !failure.empty())
            return failure;
        result = captioned;
    }
    if (!fileManager.exists(result))
        return "ffmpeg failed";
    // An ffmpeg that says it succeeded may still have written nothing that plays (a full disk, a
    // broken build, a stand-in): read it back before it replaces anything.
    if (check) {
        if (auto failure = check(result, plan); !failure.empty())
            return failure;
    }
    place(result, output, fileManager);
    seal(output, fileManager);
    if (!plan.captions.empty()) {
        try {
            AtomicFile::write(TakeExport::srtURL(output), subtitles, fileManager);
        } catch (const std::exception&) {
            // The subtitle track inside the movie is what counts; the loose file is a courtesy.
        }
    }
    return {};
}

static std::string exportPlan(const TakeExport::Plan& plan, FileManager& fileManager, const TakeExport::Launcher& launch,
    const TakeExport::OutputCheck& check)
{
    using namespace TakeExport;
    // ffmpeg would wait on a pipe for good and read a device without end.
    if (!plan.input.empty() && MovieFile::kind(plan.input) == MovieFile::Kind::notPlainFile)
        return StoredFile::notPlainFile(plan.input);
    // A movie the cuts read that cannot be read (empty, cut inside its header or its media) is named,
    // not left to ffmpeg's words or to what its unreadable length made of the plan.
    if (plan.mixArguments.empty()) {
        std::set<std::string> inputs;
        if (!plan.input.empty())
            inputs.insert(plan.input);
        for (const Cut& cut : plan.cuts)
            inputs.insert(cut.input.empty() ? plan.input : cut.input);
        for (const std::string& input : inputs) {
            if (const auto problem = MovieFile::problem(input))
                return *problem;
        }
    }
    if (!plan.refusal.empty())
        return plan.refusal;
    if (plan.cuts.empty() && plan.mixArguments.empty())
        return "the edit needs at least one clip";
    const fs::path output = plan.output;
    const ExportClaim claim(output);
    if (!claim.held())
        return std::string(alreadyRunning);
    const TextFolders texts(plan, fileManager);
    try {
        const ScratchFolder scratch(output, fileManager);
        return renderAndPlace(plan, output, scratch, fileManager, launch, check);
    } catch (const std::exception& error) {
        return describe(error);
    }
}

std::string TakeExport::run(const Plan& plan, FileManager& fileManager, const Launcher& launch, const OutputCheck& check)
{
    auto failure = exportPlan(plan, fileManager, launch, check);
    if (!failure.empty() && failure != cancelledSentence)
        Log::write("Export of " + fs::path(plan.output).filename().string() + " did not finish: " + failure);
    return failure;
}

} // namespace ostrel
