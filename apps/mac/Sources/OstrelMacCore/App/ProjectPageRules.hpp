// What the project page shows of a session's sources and how it edits them: the lock while a
// session records, the track counts and lines, the add and change menus with their refusals, the
// identity that restarts the previews, and the two stores of the source list (the periodic load
// that seeds a fresh list, and the load-edit-save of a menu action). The page only lays these out.
//
// The stores run on the main thread and read and write <home>/.ostrel/project-sources.json; a
// damaged file is told apart from a missing one and is never seeded over or replaced. Nothing
// throws; the rest is pure.
#pragma once

#include "Capture/ProjectSourceList.hpp"
#include "Capture/ProjectSourcePlan.hpp"
#include "Takes/CapturePhase.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class FileManager;

namespace ProjectPageRules {

inline constexpr std::string_view lockedTip = "Stop the session to change sources.";

// A project session is starting or recording.
[[nodiscard]] bool recordsProject(const CapturePhase& phase);
// From the start of a project session until the compositor has finished writing; a quick
// capture never locks the list.
[[nodiscard]] bool sourcesLocked(const CapturePhase& phase, bool finishingRecording);
// The pause of the page's refresh loop: 0.5 s while a project session records (not while it
// starts), else 3 s.
[[nodiscard]] std::chrono::milliseconds refreshInterval(const CapturePhase& phase);

struct Tracks {
    std::vector<ResolvedSource> video; // screens, windows and cameras, in list order
    std::vector<ResolvedSource> audio; // microphones and the system sound
};
[[nodiscard]] Tracks tracks(const std::vector<ResolvedSource>& resolved);
// "2 video · 1 audio": the sources that record, missing ones left out.
[[nodiscard]] std::string trackCounts(const Tracks& tracks);
// "V1", "A3": the class letter and the 1-based number within the class.
[[nodiscard]] std::string trackTag(const ResolvedSource& source, int number);
// "Not connected" for a missing source, else its kind's title.
[[nodiscard]] std::string trackDetail(const ResolvedSource& source);
// Whether the source is the very screen or window the studio's program picture shows.
[[nodiscard]] bool showsStudioPicture(const ResolvedSource& source, const std::vector<ProjectStudioSource>& studio);
// Changes exactly when the key state, the lock or any source's id, device or feed changes.
[[nodiscard]] std::string previewKey(bool key, bool locked, const std::vector<ResolvedSource>& resolved);
// The level bar's filled share, 0 … 1; 0 for a peak that is not a number.
[[nodiscard]] double levelFraction(float peak);

// One entry of the add or change menu.
struct SourceChoice {
    ProjectSourcePick candidate;
    std::string title;
    std::optional<std::string> refusal; // the entry is disabled when there is one
    bool current = false;               // the change menu marks the source's own device
};

struct AddSection {
    ProjectSourceKind kind = ProjectSourceKind::camera;
    std::string header;               // the kind's title
    std::vector<SourceChoice> choices; // empty: the section shows `emptyText` disabled
    std::string emptyText;            // "No available window sources"
};

// One section per kind, cameras, microphones, screens, windows, system sound: what the board
// offers and the list does not hold yet; a refused candidate is titled "<label> · <refusal>".
[[nodiscard]] std::vector<AddSection> addMenu(const ProjectSourceList& list, const std::vector<ProjectSourcePick>& available);
// Every available source of the source's kind, its current device among them; a refused one
// keeps its label as title and says why in `refusal`.
[[nodiscard]] std::vector<SourceChoice> changeMenu(const ResolvedSource& source, const ProjectSourceList& list,
    const std::vector<ProjectSourcePick>& available);

struct LoadedSources {
    ProjectSourceList list;
    // The new source note: a save's failure, or "" after a good save; none leaves the note as it
    // is (a seeded list is shown as stored).
    std::optional<std::string> note;
};
// The stored list; a list that was never seeded (a missing or damaged file included) is seeded
// from `studio` and saved.
[[nodiscard]] LoadedSources loadSources(const std::filesystem::path& home, FileManager& fileManager,
    const std::vector<ProjectStudioSource>& studio);

struct EditedSources {
    std::optional<ProjectSourceList> list; // none: the page keeps the list it shows
    std::string note;                      // the refusal or the save's failure; "" after a save
};
// Applies `edit` (it returns its refusal) to the stored list, or to `shown` when the store holds
// no seeded list, and saves the result.
[[nodiscard]] EditedSources editSources(const ProjectSourceList& shown, const std::filesystem::path& home,
    FileManager& fileManager, const std::function<std::optional<std::string>(ProjectSourceList&)>& edit);

} // namespace ProjectPageRules
} // namespace ostrel
