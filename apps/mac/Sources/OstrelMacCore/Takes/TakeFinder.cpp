#include "Takes/TakeFinder.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/StandardOrder.hpp"
#include "Support/Text.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Takes/EditorStage.hpp"
#include "Takes/IsoPlan.hpp"
#include "Takes/StageWaveform.hpp"
#include "Takes/TakeEditor.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <set>

namespace ostrel {

namespace fs = std::filesystem;

static constexpr int deepestLevel = 7;

static bool isHidden(std::string_view name)
{
    return !name.empty() && name.front() == '.';
}

static std::vector<FileManager::Name> namesIn(const fs::path& folder, const FileManager& fileManager)
{
    try {
        return fileManager.namesInDirectory(folder);
    } catch (const std::exception&) {
        return {};
    }
}

// A folder's entry as text, as `folder / name` gives it.
static std::string childText(const std::string& folder, std::string_view name)
{
    std::string child;
    child.reserve(folder.size() + 1 + name.size());
    child = folder;
    if (!child.empty() && child.back() != '/')
        child += '/';
    child += name;
    return child;
}

// The walk reads each folder's listing once and asks nothing more of an entry the listing already
// answers: whether it is a folder (only a link is looked through), and whether the folder holds a
// session manifest at all. Paths are made only for the movies; folders go by their text.
static void walk(const std::string& folder, int depth, const FileManager& fileManager, std::vector<std::string>& found)
{
    if (depth > deepestLevel)
        return;
    // A listing the file manager already holds is read in place.
    std::vector<FileManager::Name> copied;
    const auto* held = ListedFiles::heldNames(fileManager, folder);
    if (!held)
        copied = namesIn(fs::path(folder), fileManager);
    const auto& names = held ? *held : copied;
    const bool hasManifest = std::any_of(names.begin(), names.end(),
        [](const FileManager::Name& entry) { return entry.name == HomeFiles::sessionManifest; });
    std::set<std::string> sources;
    bool sourcesRead = false;
    std::vector<std::string> folders;
    for (const auto& [name, type] : names) {
        if (isHidden(name))
            continue;
        const bool isLink = type == fs::file_type::symlink || type == fs::file_type::unknown;
        if (type == fs::file_type::directory) {
            if (name != HomeFiles::takeLayout)
                folders.push_back(childText(folder, name));
            continue;
        }
        if (isLink) {
            auto child = childText(folder, name);
            if (fileManager.isDirectory(fs::path(child))) {
                if (name != HomeFiles::takeLayout)
                    folders.push_back(std::move(child));
                continue;
            }
        }
        if (!TakeFile::isMovieName(name) || TakeFile::isExportName(name))
            continue;
        auto movie = childText(folder, name);
        // A link whose target is gone is no take: the player could not open it.
        if (isLink && !fileManager.isRegularFile(fs::path(movie)))
            continue;
        if (hasManifest && !sourcesRead) {
            sources = IsoPlan::sourcePaths(fs::path(folder), fileManager);
            sourcesRead = true;
        }
        if (!sources.empty() && sources.contains(IsoPlan::canonical(movie)))
            continue;
        found.push_back(std::move(movie));
    }
    for (const auto& child : folders)
        walk(child, depth + 1, fileManager, found);
}

std::vector<TakeFile> TakeFinder::files(const fs::path& folder, const FileManager& fileManager)
{
    return inFileOrder(walked(folder, fileManager));
}

std::vector<fs::path> TakeFinder::walked(const fs::path& folder, const FileManager& fileManager)
{
    std::vector<fs::path> found;
    for (auto& movie : walkedTexts(folder, fileManager))
        found.emplace_back(std::move(movie));
    return found;
}

std::vector<std::string> TakeFinder::walkedTexts(const fs::path& folder, const FileManager& fileManager)
{
    std::vector<std::string> found;
    walk(folder.native(), 0, fileManager, found);
    return found;
}

std::vector<TakeFile> TakeFinder::inFileOrder(std::vector<fs::path> found)
{
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const auto& movie : found) {
        // The walk made each path from a folder and a name: the name is the text after the last slash.
        const std::string_view text = movie.native();
        names.emplace_back(text.substr(text.rfind('/') + 1));
    }
    const auto keys = StandardOrder::keys(names);
    std::vector<std::size_t> order(found.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t lhs, std::size_t rhs) { return keys[lhs] < keys[rhs]; });
    std::vector<TakeFile> takes;
    takes.reserve(found.size());
    for (const auto index : order)
        takes.push_back({std::move(found[index])});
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
    peek.timelineNotice = TakeEditor::timelineNotice(video, fileManager);
    // The editor document's damage first: it is the one the editor refuses to write over.
    peek.message = !pair.notice.empty()       ? pair.notice
        : !peek.timelineNotice.empty()          ? peek.timelineNotice
                                                : TakeEditor::sideFileNotice(video, fileManager);
    peek.stage = EditorStage::picture(timeline, hidden, EditorStage::waveform(video, fileManager));
    return peek;
}

} // namespace ostrel
