#include "Takes/TakeFinder.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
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
#include <cstdint>
#include <numeric>
#include <set>
#include <system_error>
#include <utility>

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

// A link whose target is gone stands for nothing; one that leads anywhere else (a device, a
// folder, back to itself) stands in the folder.
static bool leadsNowhere(const std::string& link)
{
    std::error_code error;
    return fs::status(link, error).type() == fs::file_type::not_found;
}

namespace {

// One walk's state. Each folder is walked once, known by its device and inode whatever path leads
// to it, so links to a folder already walked (itself, a parent, one another) list nothing twice
// and never loop; folders reached through a link wait until every plain folder is walked, so a
// movie is listed at its own path rather than a link's. Plain folders cannot meet twice, so they
// are looked at for their identity only once a link is met.
struct Walk {
    const FileManager& fileManager;
    TakeFinder::Named named;
    std::vector<std::string>& found;
    std::vector<std::pair<std::string, int>> linked;
    std::vector<std::string> plain; // walked, not yet looked at
    std::set<std::pair<std::uint64_t, std::uint64_t>> walked;
    bool identifying = false;

    // False for a folder already walked; one that cannot be looked at counts as new.
    bool firstVisit(const std::string& folder)
    {
        if (!identifying) {
            plain.push_back(folder);
            return true;
        }
        return identify(folder);
    }

    bool identify(const std::string& folder)
    {
        const auto stamp = FileStamp::of(folder.c_str());
        return !stamp || walked.emplace(stamp->device, stamp->inode).second;
    }

    // Every folder from now on is known by its identity, the ones walked so far included.
    void identifyWalked()
    {
        identifying = true;
        for (const auto& folder : plain)
            (void)identify(folder);
        plain = {};
    }

    void visit(const std::string& folder, int depth);
};

} // namespace

// The walk reads each folder's listing once and asks nothing more of an entry the listing already
// answers: whether it is a folder (only a link is looked through), and whether the folder holds a
// session manifest at all. Paths are made only for the movies; folders go by their text.
void Walk::visit(const std::string& folder, int depth)
{
    if (depth > deepestLevel || !firstVisit(folder))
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
        // A folder named like a movie is walked, and listed only where everything is.
        const bool listed = TakeFile::isMovieName(name) && !TakeFile::isExportName(name);
        const bool everything = named == TakeFinder::Named::everything;
        if (type == fs::file_type::directory) {
            if (name != HomeFiles::takeLayout)
                folders.push_back(childText(folder, name));
            if (!listed || !everything)
                continue;
        } else if (isLink) {
            auto child = childText(folder, name);
            if (fileManager.isDirectory(fs::path(child))) {
                if (name != HomeFiles::takeLayout)
                    linked.emplace_back(child, depth + 1);
                if (!listed || !everything)
                    continue;
            } else if (!listed || (everything ? leadsNowhere(child) : !fileManager.isRegularFile(fs::path(child)))) {
                // A link whose target is gone is no take: the player could not open it.
                continue;
            }
        } else if (!listed) {
            continue;
        }
        auto movie = childText(folder, name);
        if (hasManifest && !sourcesRead) {
            sources = IsoPlan::sourcePaths(fs::path(folder), fileManager);
            sourcesRead = true;
        }
        if (!sources.empty() && sources.contains(IsoPlan::canonical(movie)))
            continue;
        found.push_back(std::move(movie));
    }
    for (const auto& child : folders)
        visit(child, depth + 1);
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

std::vector<std::string> TakeFinder::walkedTexts(const fs::path& folder, const FileManager& fileManager, Named named)
{
    std::vector<std::string> found;
    Walk walk {fileManager, named, found, {}, {}, {}};
    walk.visit(folder.native(), 0);
    if (!walk.linked.empty())
        walk.identifyWalked();
    // Walking a linked folder may meet more links; each is taken in turn.
    for (std::size_t index = 0; index < walk.linked.size(); ++index) {
        auto [linkedFolder, depth] = walk.linked[index];
        walk.visit(linkedFolder, depth);
    }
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
