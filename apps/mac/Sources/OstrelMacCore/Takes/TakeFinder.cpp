#include "Takes/TakeFinder.hpp"

#include "Editor/TakeEditor.hpp"
#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/StandardOrder.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Takes/EditorStage.hpp"
#include "Takes/IsoPlan.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <numeric>
#include <set>

namespace ostrel {

namespace fs = std::filesystem;

static constexpr int deepestLevel = 7;

static bool isMovieName(const fs::path& name)
{
    auto extension = name.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return extension == ".mp4" || extension == ".mov" || extension == ".m4v";
}

static bool isHidden(const fs::path& entry)
{
    const auto name = entry.filename().string();
    return !name.empty() && name.front() == '.';
}

static std::vector<fs::path> entriesOf(const fs::path& folder, const FileManager& fileManager)
{
    try {
        return fileManager.contentsOfDirectory(folder);
    } catch (const std::exception&) {
        return {};
    }
}

static void walk(const fs::path& folder, int depth, const FileManager& fileManager, std::vector<fs::path>& found)
{
    if (depth > deepestLevel)
        return;
    const auto entries = entriesOf(folder, fileManager);
    std::set<std::string> sources;
    bool sourcesRead = false;
    std::vector<fs::path> folders;
    for (const auto& entry : entries) {
        if (isHidden(entry))
            continue;
        if (fileManager.isDirectory(entry)) {
            if (entry.filename() != HomeFiles::takeLayout)
                folders.push_back(entry);
            continue;
        }
        if (!isMovieName(entry) || !fileManager.exists(entry))
            continue;
        if (!sourcesRead) {
            sources = IsoPlan::sourcePaths(folder, fileManager);
            sourcesRead = true;
        }
        if (!sources.empty() && sources.contains(IsoPlan::canonical(entry.string())))
            continue;
        found.push_back(entry);
    }
    for (const auto& child : folders)
        walk(child, depth + 1, fileManager, found);
}

std::vector<TakeFile> TakeFinder::files(const fs::path& folder, const FileManager& fileManager)
{
    std::vector<fs::path> found;
    walk(folder, 0, fileManager, found);
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& movie : found)
        names.push_back(movie.filename().string());
    const auto keys = StandardOrder::keys(names);
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t lhs, std::size_t rhs) { return keys[lhs] < keys[rhs]; });
    std::vector<TakeFile> takes;
    takes.reserve(found.size());
    for (const auto index : order)
        takes.push_back({found[index]});
    return takes;
}

// Shortest text that reads back the same value, always with a fractional part ("2.0").
static std::string decimal(double value)
{
    auto text = fmt::format("{}", value);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

EditorPeek TakeFinder::peek(const fs::path& video, std::uint64_t durationMs, const FileManager& fileManager)
{
    EditorPeek peek;
    peek.name = video.filename().string();
    if (!fileManager.exists(video) || fileManager.isDirectory(video)) {
        peek.message = "that take is not on disk";
        return peek;
    }
    const auto pair = TakeEditor::loadPair(video, durationMs, fileManager);
    const auto& timeline = pair.timeline;
    const auto& hidden = pair.doc.hidden;
    peek.project = pair.doc.project;
    peek.playheadMs = pair.doc.playheadMs;
    peek.durationMs = timeline.durationMs;
    for (const auto& clip : timeline.clips)
        peek.clips.push_back(fmt::format("{} {}-{}", clip.id, clip.startMs, clip.endMs));
    for (const auto& track : timeline.tracks) {
        const bool isHidden = std::find(hidden.begin(), hidden.end(), track.id) != hidden.end();
        peek.tracks.push_back(isHidden ? track.label + " \u00b7 hidden" : track.label);
    }
    for (const auto& bubble : timeline.bubbles)
        peek.bubbles.push_back(fmt::format("{} {}-{} \u00b7 {}, {} \u00b7 {}", bubble.id, bubble.startMs, bubble.endMs,
            decimal(bubble.x), decimal(bubble.y), bubble.shape));
    for (const auto& event : timeline.events) {
        if (event.zoom)
            peek.clicks.push_back(fmt::format("{} {} ms \u00b7 zoom {} \u00b7 {} ms \u00b7 {}", event.id, event.timeMs,
                decimal(event.zoom->magnitude), event.zoom->durationMs, event.zoom->easing));
        else
            peek.clicks.push_back(fmt::format("{} {} ms", event.id, event.timeMs));
    }
    peek.captions = std::count_if(timeline.graphics.begin(), timeline.graphics.end(),
        [](const auto& graphic) { return graphic.kind == "caption"; });
    peek.cues = timeline.transcript.cues;
    peek.captionLines = CaptionTrack::lines(timeline.graphics);
    if (peek.cues.empty())
        peek.captionNote = "Captions stay empty until this take has a transcript.";
    try {
        peek.exportNote = TakeEditor::unburnedEdit(video, durationMs, fileManager);
    } catch (const std::exception&) {
        peek.exportNote.clear();
    }
    peek.message = pair.notice;
    peek.stage = EditorStage::picture(timeline, hidden, EditorStage::waveform(video, fileManager));
    return peek;
}

} // namespace ostrel
