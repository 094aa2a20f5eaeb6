/*
 * Decides what a press, page change, window close or stop means in the current capture phase, and
 * keeps the files of a project session. The rules take the phase as an argument and return an
 * order or a new phase; carrying it out is left to the caller. A start is tied to its kind, window
 * and generation, so that a late finish can be told from the current one. The file functions meet
 * in the session folder: prepareProject() writes the manifest beside the movie's place, and
 * projectID() reads it back from there.
 */
#include "Capture/CaptureDesk.hpp"

#include "Home/HomeFiles.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/JSONFile.hpp"
#include "Support/Text.hpp"
#include "Takes/TakeFinder.hpp"
#include "Support/UUID.hpp"
#include "Takes/TakeLayout.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace ostrel {

namespace fs = std::filesystem;
using namespace CapturePhases;

// The press rules dereference activeKind() without a check once this has returned false, so a
// phase that has no kind must be listed here.
static bool isIdleLike(const CapturePhase& phase)
{
    return std::holds_alternative<Idle>(phase) || std::holds_alternative<Review>(phase);
}

// The first press counts down or starts, a press during the countdown cancels it, one while
// starting changes nothing, and a later one stops. A running project capture is refused before any
// of these.
CaptureOrder CaptureDesk::quickPress(const CapturePhase& phase, bool countdown, bool /*publishing*/)
{
    if (isIdleLike(phase))
        return countdown ? CaptureOrder::count(CaptureKind::quick) : CaptureOrder::start(CaptureKind::quick);
    const auto kind = *activeKind(phase);
    if (kind == CaptureKind::project)
        return CaptureOrder::refuse(std::string(projectBusy));
    if (std::holds_alternative<Starting>(phase))
        return CaptureOrder::keep();
    if (std::holds_alternative<Counting>(phase))
        return CaptureOrder::cancel();
    return CaptureOrder::stop(CaptureKind::quick);
}

// Mirrors quickPress(), except that from idle or review it starts at once, with no countdown.
CaptureOrder CaptureDesk::projectPress(const CapturePhase& phase, bool /*publishing*/)
{
    if (isIdleLike(phase))
        return CaptureOrder::start(CaptureKind::project);
    const auto kind = *activeKind(phase);
    if (kind == CaptureKind::quick)
        return CaptureOrder::refuse(std::string(quickBusy));
    if (std::holds_alternative<Starting>(phase))
        return CaptureOrder::keep();
    if (std::holds_alternative<Counting>(phase))
        return CaptureOrder::cancel();
    return CaptureOrder::stop(CaptureKind::project);
}

CaptureOrder CaptureDesk::menuRecord(const CapturePhase& phase, bool onStudio, bool /*publishing*/)
{
    if (isIdleLike(phase))
        return onStudio ? CaptureOrder::start(CaptureKind::quick) : CaptureOrder::count(CaptureKind::quick);
    // The menu command cancels a countdown of either kind.
    if (std::holds_alternative<Counting>(phase))
        return CaptureOrder::cancel();
    // The kind is looked at only after the countdown check above; the other way round, a project
    // countdown would be refused instead of cancelled.
    const auto kind = *activeKind(phase);
    if (kind == CaptureKind::project)
        return CaptureOrder::refuse(std::string(projectBusy));
    if (std::holds_alternative<Starting>(phase))
        return CaptureOrder::keep();
    return CaptureOrder::stop(CaptureKind::quick);
}

std::optional<std::string> CaptureDesk::leave(const CapturePhase& phase, ShellSection from, ShellSection to)
{
    if (from == to)
        return std::nullopt;
    // With no active capture the optional is empty and equals no kind, so the change goes ahead. A
    // project capture may move between goLive and project, and a quick capture may go anywhere.
    if (activeKind(phase) == CaptureKind::project && to != ShellSection::goLive && to != ShellSection::project)
        return std::string(stopProject);
    return std::nullopt;
}

ReviewOpen CaptureDesk::openReview(const CapturePhase& phase, const std::optional<fs::path>& newest)
{
    if (std::holds_alternative<Review>(phase))
        return ReviewOpen::keep();
    // A running capture is refused before the newest take is considered, so missing() is returned
    // only when nothing is active.
    if (const auto kind = activeKind(phase))
        return ReviewOpen::refuse(std::string(*kind == CaptureKind::project ? stopProject : reviewBusy));
    if (newest)
        return ReviewOpen::show(*newest);
    return ReviewOpen::missing();
}

std::optional<std::string> CaptureDesk::captureWindow(const std::optional<std::string>& requested, const WindowSet& open)
{
    if (requested && open.contains(*requested))
        return requested;
    return std::nullopt;
}

bool CaptureDesk::ownerClosed(const std::optional<std::string>& owner, std::string_view closed, const CapturePhase& phase)
{
    return owner && *owner == closed && activeKind(phase).has_value();
}

bool CaptureDesk::startOwns(const CapturePhase& phase, CaptureKind kind, std::string_view window, std::uint64_t generation)
{
    const auto* starting = std::get_if<Starting>(&phase);
    return starting && starting->kind == kind && starting->window == window && starting->generation == generation;
}

// Example: the start of generation 7 finishes when the phase already holds generation 8. It no
// longer owns the phase, so its recorder is closed if its file is still the active one; if another
// file is active, that recorder belongs to someone else and is left alone.
StartFinish CaptureDesk::finishStart(const CapturePhase& phase, CaptureKind kind, std::string_view window,
    std::uint64_t generation, const fs::path& file, const std::optional<fs::path>& active)
{
    const bool isActive = active && active->string() == file.string();
    if (startOwns(phase, kind, window, generation))
        return isActive ? StartFinish::adopt : StartFinish::leave;
    return isActive ? StartFinish::close : StartFinish::leave;
}

CaptureStopTarget CaptureDesk::stopTarget(const std::optional<std::string>& started, const WindowSet& open,
    const std::optional<std::string>& focused)
{
    // A known starting window settles the answer. If it has closed, the result is gone rather than
    // the focused window, so a stop never lands on a window that did not start the capture.
    if (started)
        return open.contains(*started) ? CaptureStopTarget::inWindow(*started) : CaptureStopTarget::gone();
    if (focused && open.contains(*focused))
        return CaptureStopTarget::inWindow(*focused);
    return CaptureStopTarget::none();
}

CapturePhase CaptureDesk::afterStop(CaptureKind kind, const std::optional<fs::path>& url, bool openReview)
{
    // Only a quick capture with a file leads to review; a project stop ends in idle even when
    // openReview is set.
    if (kind == CaptureKind::quick && openReview && url)
        return Review{*url};
    return Idle{};
}

CapturePhase CaptureDesk::enteringEditor(const CapturePhase& phase)
{
    if (std::holds_alternative<Review>(phase))
        return Idle{};
    return phase;
}

std::optional<fs::path> CaptureDesk::discardsReview(const CapturePhase& current, const CapturePhase& next)
{
    const auto* review = std::get_if<Review>(&current);
    if (!review)
        return std::nullopt;
    // Going from a review of a.mp4 to the same movie drops nothing; going to b.mp4 or to idle
    // returns a.mp4.
    if (const auto* nextReview = std::get_if<Review>(&next); nextReview && nextReview->movie == review->movie)
        return std::nullopt;
    return review->movie;
}

bool CaptureDesk::consumesRecoveryOpen(std::string_view window, const std::optional<std::string>& requested)
{
    return requested && *requested == window;
}

static nlohmann::json defaultBrandKit()
{
    return {{"id", "ostrel"}, {"name", "Ostrel"}, {"primary", "#111111"}, {"accent", "#F5C400"},
        {"background", "#FFFFFF"}, {"text", "#111111"}, {"opener_title", "Ostrel"},
        {"end_headline", "Thanks for watching"}, {"end_cta", "Ostrel"}, {"typeface", "Geist"}, {"logo_path", ""},
        {"lower_third", ""}};
}

// A clock before 1970 has no unsigned millisecond value; such a session starts at 0.
static std::uint64_t unixMilliseconds(std::chrono::system_clock::time_point date)
{
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(date).time_since_epoch().count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

fs::path CaptureDesk::prepareProject(const fs::path& root, std::chrono::system_clock::time_point date,
    std::string_view name, const TimeZone& timeZone, FileManager& fileManager)
{
    const auto folder = TakeLayout::projectDirectory(root, date, name, timeZone, fileManager);
    auto id = makeUUID();
    // tolower() is undefined for negative values, hence the unsigned char parameter.
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto shownName = trimmed(name);
    // The fallback changes only the name shown in the manifest; the folder was chosen from the
    // name as given.
    if (shownName.empty())
        shownName = "Session";
    fileManager.createDirectories(folder);
    const nlohmann::json manifest = {{"id", "session-" + id}, {"name", shownName}, {"purpose", ""},
        {"brand_kit", defaultBrandKit()}, {"people", nlohmann::json::array()}, {"category_id", ""},
        {"layout", "pip"}, {"layout_changes", nlohmann::json::array({{{"at_ms", 0}, {"layout", "pip"}}})},
        {"started_unix_ms", unixMilliseconds(date)}, {"regions", nlohmann::json::array()}};
    // The folder must exist by now, and the movie path is returned only once the manifest is
    // written.
    AtomicFile::writeJSON(folder / HomeFiles::projectManifest, manifest, fileManager);
    return folder / HomeFiles::sessionMovie;
}

std::optional<std::string> CaptureDesk::projectID(const fs::path& movie, const FileManager& fileManager)
{
    const auto file = JSONFile::loadObject(movie.parent_path() / HomeFiles::projectManifest, fileManager);
    if (!file.isValue())
        return std::nullopt;
    const auto found = file.value.find("id");
    // Checked before get(), which throws when the value is not a string.
    if (found == file.value.end() || !found->is_string())
        return std::nullopt;
    auto id = trimmed(found->get<std::string>());
    if (id.empty())
        return std::nullopt;
    return id;
}

std::optional<fs::path> CaptureDesk::newestTake(const fs::path& root, const FileManager& fileManager)
{
    // The takes the library lists, filed ones too: a take filed into a folder of a project moves
    // under projects/, and is still the newest take.
    std::optional<fs::path> best;
    auto bestTime = fs::file_time_type::min();
    for (std::string& movie : TakeFinder::walkedTexts(root, fileManager)) {
        const auto time = fileManager.modificationTime(movie).value_or(fs::file_time_type::min());
        // The first movie is taken whatever its date, so one with an unreadable date can still win
        // when it is alone. The strict comparison keeps the earlier of equals: dates 10, 30, 30
        // give the second movie. The date is read before the text is moved out of the list.
        if (!best || time > bestTime) {
            best = fs::path(std::move(movie));
            bestTime = time;
        }
    }
    return best;
}

} // namespace ostrel
