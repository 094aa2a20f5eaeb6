/*
 * Derives what the project page shows from the capture phase and the resolved sources, and carries
 * the source list between the page and its file. The display functions work from their arguments
 * alone, so the page has to call them again when the phase or the sources change. `loadSources`
 * and `editSources` go through the stored list and hand refusals and failures back as text for the
 * page's note.
 */
#include "App/ProjectPageRules.hpp"

#include "Studio/RecordDeck.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <array>

namespace ostrel {

using namespace std::chrono_literals;

bool ProjectPageRules::recordsProject(const CapturePhase& phase)
{
    // A session that is still starting counts too, so the sources are locked before the first
    // moment of recording.
    if (const auto* starting = std::get_if<CapturePhases::Starting>(&phase))
        return starting->kind == CaptureKind::project;
    if (const auto* recording = std::get_if<CapturePhases::Recording>(&phase))
        return recording->kind == CaptureKind::project;
    return false;
}

bool ProjectPageRules::sourcesLocked(const CapturePhase& phase, bool finishingRecording)
{
    return recordsProject(phase) || finishingRecording;
}

std::chrono::milliseconds ProjectPageRules::refreshInterval(const CapturePhase& phase)
{
    const auto* recording = std::get_if<CapturePhases::Recording>(&phase);
    return recording && recording->kind == CaptureKind::project ? 500ms : 3000ms;
}

ProjectPageRules::Tracks ProjectPageRules::tracks(const std::vector<ResolvedSource>& resolved)
{
    Tracks tracks;
    // The conditional yields one of the two vectors itself, not a copy, so the push lands in
    // `tracks`. List order is kept within each class.
    for (const auto& source : resolved)
        (ProjectSourceKinds::isVideo(source.pick.kind) ? tracks.video : tracks.audio).push_back(source);
    return tracks;
}

static std::ptrdiff_t recording(const std::vector<ResolvedSource>& sources)
{
    return std::count_if(sources.begin(), sources.end(), [](const ResolvedSource& source) { return source.records(); });
}

std::string ProjectPageRules::trackCounts(const Tracks& tracks)
{
    return std::to_string(recording(tracks.video)).append(" video · ").append(std::to_string(recording(tracks.audio)))
        .append(" audio");
}

std::string ProjectPageRules::trackTag(const ResolvedSource& source, int number)
{
    return std::string(ProjectSourceKinds::isVideo(source.pick.kind) ? "V" : "A").append(std::to_string(number));
}

std::string ProjectPageRules::trackDetail(const ResolvedSource& source)
{
    if (!source.records())
        return "Not connected";
    return std::string(ProjectSourceKinds::title(source.pick.kind));
}

bool ProjectPageRules::showsStudioPicture(const ResolvedSource& source, const std::vector<ProjectStudioSource>& studio)
{
    if (!ProjectSourceKinds::isScreen(source.pick.kind) || !source.records())
        return false;
    // Kind and device id must both agree, so a display and a window that happen to share an id
    // text are not taken for one another.
    return std::any_of(studio.begin(), studio.end(), [&](const ProjectStudioSource& carried) {
        return carried.role == ProjectStudioRole::picture && carried.pick.kind == source.pick.kind
            && carried.pick.deviceID == source.pick.deviceID;
    });
}

static std::string feedText(const ResolvedSource::Feed& feed)
{
    switch (feed.kind) {
    case ResolvedSource::Feed::Kind::studio:
        return std::string("studio=").append(ProjectStudioRoles::rawValue(feed.role));
    case ResolvedSource::Feed::Kind::missing:
        return std::string("missing=").append(feed.reason);
    case ResolvedSource::Feed::Kind::extra:
        return "extra";
    }
    return {};
}

std::string ProjectPageRules::previewKey(bool key, bool locked, const std::vector<ResolvedSource>& resolved)
{
    // The key state and the lock fold into one flag, so a locked page reads "false-" whatever the
    // key state. With the key set, no lock and one extra source of id "a" on device "b", the text
    // is "true-a:b:extra".
    std::string text = key && !locked ? "true-" : "false-";
    for (std::size_t index = 0; index < resolved.size(); ++index) {
        if (index > 0)
            text += '|';
        const auto& source = resolved[index];
        text.append(source.pick.id).append(":").append(source.pick.deviceID).append(":").append(feedText(source.feed));
    }
    return text;
}

double ProjectPageRules::levelFraction(float peak)
{
    // Dividing by 100.0 keeps the fraction even of a whole percent: 45 gives 0.45.
    return std::clamp(RecordDeck::percent(peak) / 100.0, 0.0, 1.0);
}

static bool listed(const ProjectSourceList& list, ProjectSourceKind kind, const std::string& deviceID)
{
    return std::any_of(list.picks.begin(), list.picks.end(),
        [&](const ProjectSourcePick& pick) { return pick.kind == kind && pick.deviceID == deviceID; });
}

std::vector<ProjectPageRules::AddSection> ProjectPageRules::addMenu(const ProjectSourceList& list,
    const std::vector<ProjectSourcePick>& available)
{
    // This array alone decides which sections the menu has and in what order; a kind left out of
    // it would not be offered.
    constexpr std::array order {ProjectSourceKind::camera, ProjectSourceKind::microphone, ProjectSourceKind::display,
        ProjectSourceKind::window, ProjectSourceKind::systemAudio};
    std::vector<AddSection> sections;
    for (const ProjectSourceKind kind : order) {
        AddSection section;
        section.kind = kind;
        section.header = std::string(ProjectSourceKinds::title(kind));
        section.emptyText = std::string("No available ").append(lowercased(section.header)).append(" sources");
        for (const auto& candidate : available) {
            // Sources already in the list are dropped, whereas refused ones below stay as entries
            // that carry their reason.
            if (candidate.kind != kind || listed(list, kind, candidate.deviceID))
                continue;
            SourceChoice choice {candidate, candidate.label, list.refusal(kind, candidate.deviceID), false};
            if (choice.refusal)
                choice.title.append(" · ").append(*choice.refusal);
            section.choices.push_back(std::move(choice));
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<ProjectPageRules::SourceChoice> ProjectPageRules::changeMenu(const ResolvedSource& source,
    const ProjectSourceList& list, const std::vector<ProjectSourcePick>& available)
{
    std::vector<SourceChoice> choices;
    for (const auto& candidate : available)
        if (candidate.kind == source.pick.kind)
            choices.push_back({candidate, candidate.label, list.refusal(candidate.kind, candidate.deviceID, source.pick.id),
                candidate.deviceID == source.pick.deviceID});
    return choices;
}

ProjectPageRules::LoadedSources ProjectPageRules::loadSources(const std::filesystem::path& home,
    FileManager& fileManager, const std::vector<ProjectStudioSource>& studio)
{
    auto stored = ProjectSourceList::read(home, fileManager);
    // A seeded list returns before any write, so a periodic load of it only reads.
    if (stored.list.seeded)
        return {std::move(stored.list), std::nullopt};
    stored.list.seed(studio);
    // A failed save still returns the seeded list, with the failure as its note, so the page has
    // something to show. As long as the store yields no seeded list, each call seeds and saves
    // again.
    auto failure = stored.list.save(home, fileManager);
    return {std::move(stored.list), failure.value_or(std::string())};
}

ProjectPageRules::EditedSources ProjectPageRules::editSources(const ProjectSourceList& shown,
    const std::filesystem::path& home, FileManager& fileManager,
    const std::function<std::optional<std::string>(ProjectSourceList&)>& edit)
{
    // The edit starts from the file and not from `shown`, so changes stored since the page last
    // loaded are not overwritten by an older copy.
    auto list = ProjectSourceList::load(home, fileManager);
    if (!list.seeded)
        list = shown;
    // `edit` works on a local copy. A refusal returns before the save, so even a half-made change
    // reaches neither the file nor the page.
    if (auto refusal = edit(list))
        return {std::nullopt, std::move(*refusal)};
    if (auto failure = list.save(home, fileManager))
        return {std::nullopt, std::move(*failure)};
    return {std::move(list), {}};
}

} // namespace ostrel
