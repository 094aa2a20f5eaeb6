/*
 * Keeps the state an editor view shows and turns each press into an edit on disk, a reload and a
 * changed signal. A reload first rebuilds the shown state from the open take's files, then starts
 * a background pass that files takes and walks the folder, and its result is applied on the main
 * thread. Where several takes are joined or composed, times and presses go through the sequence,
 * which maps program time to a take and its local time. Exports and transcriptions run on the
 * global thread pool and report through the application object, so their outcome outlives this
 * model. What was said of a take that is no longer open is held under its path until it is opened
 * again. The workers get copies of the state, but the file manager by reference, so it must
 * outlive them.
 */
#include "Pages/Editor/EditorPageModel.hpp"

#include "App/PlatformWords.hpp"
#include "Capture/RecordingFolder.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Editor/ClickZoom.hpp"
#include "Editor/CleanCutActions.hpp"
#include "Editor/EditContents.hpp"
#include "Editor/EditDispatcher.hpp"
#include "Editor/EditorPlayhead.hpp"
#include "Editor/EditorPreview.hpp"
#include "Editor/ExportProbe.hpp"
#include "Editor/ExportRun.hpp"
#include "Editor/ReviewExport.hpp"
#include "Editor/MarkerLegend.hpp"
#include "Editor/MotionEdits.hpp"
#include "Editor/SequenceExport.hpp"
#include "Editor/SequenceStage.hpp"
#include "Editor/TakeExport.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Speech/SpeechRunner.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/EditorPlaybackSkips.hpp"
#include "Pages/RunningJobs.hpp"
#include "Library/LibraryFilingBus.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Live/Publisher.hpp"
#include "Playback/PlaybackSkips.hpp"
#include "QtMainExecutor.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"
#include "Support/UUID.hpp"
#include "Takes/CaptionTrack.hpp"
#include "Support/EditorError.hpp"
#include "Support/Log.hpp"
#include "Takes/EditorMode.hpp"
#include "Takes/EditorWatch.hpp"
#include "Takes/MovieDuration.hpp"
#include "Platform/Media/MovieFile.hpp"
#include "Takes/TakeFinder.hpp"
#include "Takes/TakeLayout.hpp"
#include "Takes/TakeNames.hpp"

#include <QCollator>
#include <QProcessEnvironment>
#include <QThreadPool>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

namespace ostrel {

namespace {

// Said by noteEdit when an edit comes back without a note of its own.
constexpr std::string_view openedTheCut = "Opened the cut";

std::optional<std::string> environment(const char* name)
{
    // The value is copied at once, since a later change to the environment may invalidate what
    // getenv points to. A variable that is set but empty gives an empty string, not nullopt.
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

// The whole text as an unsigned 64-bit number: one leading "+" allowed, "-" only before zeros.
std::optional<std::uint64_t> wholeNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The digit check runs after one sign is stripped, so a second sign, inner white space and a
    // lone sign are all refused: "+5" goes on as "5", while "+-5", "5 " and "+" give nullopt.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 64 bits is reported as an error: 18446744073709551615 is accepted,
    // one more is nullopt rather than a wrapped value.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // "-0" therefore reads as 0, while "-5" is refused and cannot turn into a huge unsigned time.
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

// The whole text as a number the C library reads in the POSIX locale, without leading white space.
std::optional<double> decimalNumber(const std::string& text)
{
    if (text.empty() || std::string_view(" \t\n\v\f\r").find(text.front()) != std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: from_chars succeeds on a valid start and merely stops at the rest, so
    // "0.5x" reads 0.5 with the end short of the text. It ignores the locale, so the decimal mark
    // is a point whatever the user's settings are.
    if (error != std::errc() || end != text.data() + text.size()) {
        // from_chars takes no leading "+"; the C library does.
        if (text.front() != '+' || text.size() < 2 || text[1] == '-' || text[1] == '+')
            return std::nullopt;
        // Reads on from the second character, so "+0.5" gives 0.5. A sign after the plus had to be
        // refused first, because from_chars would accept the "-1" in "+-1".
        const auto [plusEnd, plusError] = std::from_chars(text.data() + 1, text.data() + text.size(), value);
        if (plusError != std::errc() || plusEnd != text.data() + text.size())
            return std::nullopt;
    }
    return value;
}

// The label TakeNames forms from the path in the current time zone, or the file name without its
// extension where it forms none.
std::string stemLabel(const std::filesystem::path& take)
{
    if (auto label = TakeNames::label(take.string(), TimeZone::current()))
        return *label;
    return take.stem().string();
}

// Reads the first lane of kind "video" and stops there. The found flag tells a lane without clips
// (empty list, true) from a take with no such lane (empty list, false), a difference keepSkips
// depends on.
std::vector<TimelineClip> videoClips(const EditorPeek& peek, bool& found)
{
    found = false;
    for (const auto& lane : peek.stage.lanes) {
        if (lane.kind != "video")
            continue;
        found = true;
        std::vector<TimelineClip> clips;
        for (const auto& span : lane.clips)
            clips.push_back({span.id, span.startMs, span.endMs});
        return clips;
    }
    return {};
}

} // namespace

// The watch tokens are separate keys in the shared EditorWatch: one for the open take, one for the
// take being exported. Opening another take therefore leaves the hold of a running export in
// place.
EditorPageModel::EditorPageModel(std::filesystem::path home, FileManager& fileManager, QObject* parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_files(fileManager)
    , m_skips(new EditorPlaybackSkips(this))
    , m_editorWatch(makeUUID())
    , m_exportWatch(makeUUID())
    , m_filingToken(makeUUID())
{
    m_state.previewPx = EditorStage::readPreview(LegacyPaths{m_home}.dotOstrel() / "editor-preview.json", m_files);
    // With this model as the context object, Qt drops the connection when the model is destroyed.
    // The reload is needed because sayLeftOutcomes changes the state without a signal, and it is
    // skipped when nothing was said.
    connect(&RunningJobs::shared(), &RunningJobs::outcomeWaiting, this, [this] {
        if (sayLeftOutcomes())
            reload();
    });
}

EditorPageModel::~EditorPageModel()
{
    // The center is kept by address from followFilings, so it must still be alive here. Both
    // observers go before the model's members do.
    if (m_center) {
        m_center->removeObserver(m_shortcutToken);
        m_center->removeObserver(m_filingObserver);
    }
    // Releases the hold on the open take but not the one under m_exportWatch. A running export
    // still reads its take, and its finishing callback frees that token itself when it finds the
    // model gone.
    EditorWatch::shared().replace(m_editorWatch, std::nullopt);
    m_skips->stop();
    // An export or a transcription runs on to its end, which another window says; only the quit
    // ends it sooner.
    BackgroundTasks::release(std::move(m_state.takes));
}

// Kept by address, so the controller must outlive the model or at least its last setShown(true),
// which reloads the controller's offers.
void EditorPageModel::attachRecovery(RecoveryController& recovery)
{
    m_recovery = &recovery;
}

void EditorPageModel::setShown(bool shown)
{
    m_shown = shown;
    const auto& selected = m_state.selected;
    // A take counts as open in this editor while the page is shown and has a selection. Hiding the
    // page, or showing it with no take open, clears the entry.
    EditorWatch::shared().replace(m_editorWatch, shown && selected ? std::optional(selected->string()) : std::nullopt);
    if (!shown)
        return;
    if (m_recovery)
        m_recovery->reloadOffers();
    // Models on the same home share this file, so a height set through another one's setPreview is
    // picked up at the next show.
    m_state.previewPx = EditorStage::readPreview(LegacyPaths{m_home}.dotOstrel() / "editor-preview.json", m_files);
    // The page reloads as it shows.
    (void)sayLeftOutcomes();
}

// Collects outcomes that jobs left for the take now open and copies them into the state. It
// returns whether there were any and emits nothing itself, so the caller has to reload or emit for
// them to be seen.
bool EditorPageModel::sayLeftOutcomes()
{
    auto& s = m_state;
    if (!m_shown || !s.selected)
        return false;
    // A share has no line here: its outcome waits for the review or the Library. An outcome of
    // the kind this page is busy with waits for the page's own to be said.
    const std::vector<RunningJobs::Outcome> left = RunningJobs::shared().take([&s](const RunningJobs::Outcome& outcome) {
        // The predicate decides what is taken out of the shared list, so it must refuse whatever
        // this page will not say: an outcome accepted here and then ignored would be lost.
        if (outcome.take != *s.selected)
            return false;
        switch (outcome.kind) {
        case RunningJobs::Kind::exportFile:
            return !s.exporting;
        case RunningJobs::Kind::transcription:
            return !s.transcribing;
        case RunningJobs::Kind::share:
            return false;
        }
        return false;
    });
    for (const RunningJobs::Outcome& outcome : left) {
        if (outcome.kind == RunningJobs::Kind::exportFile) {
            // Done and failure exclude each other, so setting one empties the other and an older
            // outcome cannot stand beside the new one.
            s.exportFailure = outcome.failed ? outcome.said : std::string();
            s.exportDone = outcome.failed ? std::string() : outcome.said;
        } else {
            s.transcribeNote = outcome.said;
            s.transcribeProblem = outcome.problem;
        }
        // With several outcomes in the list, the last one ends up in the message, while the export
        // and transcription notes each keep the last of their own kind.
        s.message = outcome.said;
    }
    return !left.empty();
}

// Runs an edit and turns what it throws into the page's message. After false the state has already
// been announced, so callers simply return. After true nothing has been emitted, and the caller
// must reload or emit.
bool EditorPageModel::attempt(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const EditorError& error) {
        m_state.message = error.message();
    } catch (const std::exception& error) {
        m_state.message = error.what();
    }
    emit changed();
    return false;
}

bool EditorPageModel::composed() const
{
    return m_state.sequence && m_state.sequence->playsAsComposition();
}

// The take that edits act on. With takes A and B in A's edit and focusIndex 1 it is B. With fewer
// than two takes, or an index past the end, it is the selected take A.
std::optional<std::filesystem::path> EditorPageModel::target() const
{
    const auto& sequence = m_state.sequence;
    if (sequence && sequence->takes.size() > 1 && m_state.focusIndex < sequence->takes.size())
        return sequence->takes[m_state.focusIndex].url;
    return m_state.selected;
}

std::optional<std::filesystem::path> EditorPageModel::targetOrNote()
{
    auto take = target();
    if (!take)
        noteNotOnDisk();
    return take;
}

void EditorPageModel::noteNotOnDisk()
{
    m_state.message = notOnDisk;
    emit changed();
}

std::filesystem::path EditorPageModel::folder() const
{
    return RecordingFolder::of(m_home, m_files);
}

// Turns a time on the shown timeline into a take, its index and a time within that take. A lone
// take that is not composed passes the time through unchanged at index 0. Otherwise the sequence
// decides, and a time it cannot place gives nullopt, which callers answer with a note.
std::optional<EditorPageModel::Location> EditorPageModel::located(std::uint64_t ms) const
{
    const auto& sequence = m_state.sequence;
    if (sequence && (sequence->playsAsComposition() || sequence->takes.size() > 1)) {
        const auto location = sequence->locate(ms);
        if (!location || location->index >= sequence->takes.size())
            return std::nullopt;
        return Location{sequence->takes[location->index].url, location->index, location->localMs};
    }
    if (!m_state.selected)
        return std::nullopt;
    return Location{*m_state.selected, 0, ms};
}

// The way back from located(). Both use the same condition for when program time differs from the
// take's own, and they must change together, or a time sent through both would not return to where
// it began.
std::uint64_t EditorPageModel::programMs(std::uint64_t localMs, std::size_t take) const
{
    const auto& sequence = m_state.sequence;
    if (!sequence || !(sequence->playsAsComposition() || sequence->takes.size() > 1))
        return localMs;
    return sequence->programMs(take, localMs);
}

// Where a newly placed take goes. While playing, that is the player's time from setClock. When
// paused, it is the playhead last set by a seek, a scrub or a reload.
std::uint64_t EditorPageModel::placementMs() const
{
    return m_state.clockPlaying ? m_state.clockMs : m_state.shownMs;
}

std::optional<std::filesystem::path> EditorPageModel::takeURL(std::size_t index) const
{
    const auto& sequence = m_state.sequence;
    if (sequence && sequence->takes.size() > 1) {
        if (index >= sequence->takes.size())
            return std::nullopt;
        return sequence->takes[index].url;
    }
    // Without a second take only index 0 exists, and it means the selected take, also when a
    // composed edit of one take is held.
    return index == 0 ? m_state.selected : std::nullopt;
}

std::string EditorPageModel::takeName(std::size_t index) const
{
    const auto& sequence = m_state.sequence;
    if (!sequence || index >= sequence->takes.size())
        return {};
    return stemLabel(sequence->takes[index].url);
}

std::vector<TakeFile> EditorPageModel::addableTakes() const
{
    std::set<std::string> used;
    if (m_state.selected)
        used.insert(m_state.selected->string());
    if (m_state.sequence) {
        for (const auto& take : m_state.sequence->takes)
            used.insert(take.url.string());
    }
    std::vector<TakeFile> offered;
    for (const auto& take : m_state.takes) {
        // Leaves out what the edit already uses and files whose stem ends in "-export": with A.mov
        // open, neither A.mov nor A-export.mov is offered.
        if (used.count(take.url.string()) || take.url.stem().string().ends_with("-export"))
            continue;
        offered.push_back(take);
    }
    QCollator collator;
    collator.setNumericMode(true);
    std::stable_sort(offered.begin(), offered.end(), [&collator](const TakeFile& a, const TakeFile& b) {
        // Numeric mode compares runs of digits by value, and "> 0" puts the greater name first.
        // "Take 10" thus comes before "Take 9", an order that comparing character by character
        // would swap.
        return collator.compare(QString::fromStdString(a.url.filename().string()), QString::fromStdString(b.url.filename().string())) > 0;
    });
    return offered;
}

std::string EditorPageModel::addTakeLine() const
{
    // The mode is loaded and resolved just as addTake does it, so the line describes what the
    // press will do. Both have to follow if the modes change.
    const bool layered = EditorMode::resolved(EditorMode::load(m_home, m_files)) == "multi";
    return layered ? "It goes on a new layer at the playhead. Its own cut, zooms, bubbles, and captions come with it."
                   : "It plays after the last take. Its own cut, zooms, bubbles, and captions come with it.";
}

std::string EditorPageModel::addTakeTitle() const
{
    // The number appears from two takes up: an edit of three reads "Add take · 3", and a lone take
    // shows no count.
    if (m_state.sequence && m_state.sequence->takes.size() >= 2)
        return "Add take · " + std::to_string(m_state.sequence->takes.size());
    return "Add take";
}

std::uint64_t EditorPageModel::elapsedMs(std::optional<std::chrono::system_clock::time_point> since,
    std::chrono::system_clock::time_point now)
{
    if (!since)
        return 0;
    const double seconds = std::chrono::duration<double>(now - *since).count();
    // A start later than now, as after the system clock was set back, gives 0. Casting the
    // negative number to an unsigned type would not give a usable time. 1.5 seconds gives 1500.
    return seconds <= 0 ? 0 : static_cast<std::uint64_t>(seconds * 1000);
}

// Fills in the movie's length when the command carries none, since 0 stands for "not given".
// Errors pass through to the caller, so calls are wrapped in attempt().
EditorView EditorPageModel::edit(const std::filesystem::path& take, EditorCommand command)
{
    if (command.durationMs == 0)
        command.durationMs = MovieDuration::milliseconds(take);
    return TakeEditor::edit(take, command, m_files);
}

void EditorPageModel::noteEdit(const EditorView& view)
{
    // The message is set before the reload because showStored fills in a message only where there
    // is none. The note of this edit therefore stays, unless the reload changes the selection.
    m_state.message = view.note.empty() ? std::string(openedTheCut) : view.note;
    reload();
}

// Refreshes in two steps: at once from the open take's files and the last list of takes, then from
// a background pass that reads the folder anew. The selection and target are noted first so that
// announceShown can tell what the reload changed.
void EditorPageModel::reload()
{
    const auto targetBefore = target();
    const auto selectedBefore = m_state.selected;
    showSelected(targetBefore, selectedBefore, /*fresh=*/false);
    startPass();
}

// A reload for callers that ask repeatedly. It compares a stamp of the library and the open takes
// with the last one and does nothing while they are equal.
void EditorPageModel::reloadWhenChanged()
{
    std::vector<std::string> open;
    std::vector<std::filesystem::path> looked;
    const auto openTake = [&](const std::filesystem::path& take) {
        open.push_back(take.string());
        // A take's side files are replaced by rename, which stamps its folder.
        looked.push_back(take);
        looked.push_back(take.parent_path());
    };
    if (m_state.selected)
        openTake(*m_state.selected);
    if (m_state.sequence) {
        for (const auto& take : m_state.sequence->takes)
            openTake(take.url);
    }
    LibraryStamp stamp = LibraryStamp::read(LegacyPaths {m_home}, looked, std::move(open), m_files);
    if (stamp == m_lastStamp)
        return;
    // Stored before the reload starts, so a file changed during or after it differs from this
    // stamp and is noticed at the next call.
    m_lastStamp = std::move(stamp);
    reload();
}

// Null for either leaves startPass with its default, the detached background tasks or Qt's main
// executor. Both are kept by address, and a running pass holds the main executor by reference, so
// it must outlive the pass.
void EditorPageModel::setRunners(BackgroundTasks* background, MainExecutor* main)
{
    m_background = background;
    m_main = main;
}

// At most one pass runs at a time for a model. Any number of requests made during a pass lead to a
// single further one, since they only raise the generation and set a flag.
void EditorPageModel::startPass()
{
    if (m_passing) {
        // The running pass read before this request: it is dropped when it comes, a fresh one follows.
        ++m_passGeneration;
        m_passAgain = true;
        return;
    }
    std::vector<std::string> open;
    if (m_state.selected)
        open.push_back(m_state.selected->string());
    if (m_state.sequence) {
        for (const auto& take : m_state.sequence->takes)
            open.push_back(take.url.string());
    }
    m_passing = true;
    m_passAgain = false;
    BackgroundTasks& background = m_background ? *m_background : BackgroundTasks::detached();
    MainExecutor& main = m_main ? *m_main : QtMainExecutor::shared();
    // The worker may not touch the model, so the paths and the generation are copied in. The
    // QPointer is merely carried along and is tested in the posted closure, on the thread that
    // destroys the model, where it cannot go stale between test and use.
    background.launch([self = QPointer<EditorPageModel>(this), &main, &files = m_files, home = m_home,
                          folder = folder(), open = std::move(open), generation = m_passGeneration] {
        std::optional<PassRead> read = readPass(LegacyPaths{home}, folder, open, files, BackgroundTasks::unreadWorkStop());
        if (!read)
            return;
        main.post([self, read = std::move(*read), generation]() mutable {
            if (!self)
                return;
            // Cleared before the restart below. Otherwise startPass would take the old pass as
            // still running and just note another request.
            self->m_passing = false;
            // Say the pass started at generation 4 and a reload was asked for meanwhile, which
            // made it 5. The read that arrives still carries 4, so it is dropped and a new pass
            // starts with the takes open now.
            if (generation != self->m_passGeneration || self->m_passAgain) {
                self->startPass();
                return;
            }
            self->applyPass(std::move(read));
        });
    });
}

// Runs off the main thread and uses nothing but its arguments. Nullopt means it was stopped. A
// folder that could not be walked still gives a result, with takes unset, which applyPass treats
// as no news.
std::optional<EditorPageModel::PassRead> EditorPageModel::readPass(const LegacyPaths& paths,
    const std::filesystem::path& folder, const std::vector<std::string>& open, FileManager& files,
    const std::stop_token& stop)
{
    if (stop.stop_requested())
        return std::nullopt;
    PassRead read;
    try {
        // Migration goes before the walk, so the list below names takes where they are now. The
        // recovery journal and the upload queue follow the same moves, or they would go on naming
        // the old paths.
        read.report = TakeLayout::migrate(paths, open, TimeZone::current(), files, stop);
        const auto moves = read.report.followed();
        LibraryDesk::followRecovery(paths, moves, files);
        read.queueFollowed = UploadDesk::followMoves(moves, paths, files);
    } catch (const std::exception&) {
        // A migration that cannot run now leaves the takes where they are; the next reload tries again.
    }
    // The walk of every take's folder: seconds in a big library. What a stopped pass read goes
    // beside the caller, as the pages' takes do.
    if (stop.stop_requested()) {
        BackgroundTasks::release(std::move(read));
        return std::nullopt;
    }
    try {
        read.takes = TakeFinder::files(folder, files);
    } catch (const std::exception&) {
        read.takes.reset();
    }
    return read;
}

void EditorPageModel::applyPass(PassRead read)
{
    auto& s = m_state;
    if (read.queueFollowed)
        emit uploadQueueChanged();
    // A take the migration moved is still the same take: what the page holds of it follows.
    const auto unmoved = s.selected;
    // Paths are rewritten before the target and selection are noted as "before". A take that was
    // merely moved then does not count as another selection, which would clear its notes and its
    // click draft.
    follow(read.report.followed());
    const auto targetBefore = target();
    const auto selectedBefore = s.selected;
    // The exchange marks the folder as read and tells whether this was the first time. The first
    // read is announced even when it changes nothing, so a page can tell an empty folder from one
    // not read yet.
    const bool firstRead = !std::exchange(s.takesRead, true);
    // An unreadable folder keeps the last list. An equal list needs no rebuild either, unless the
    // selected take's path changed through a move, in which case its files have to be read again.
    if (!read.takes || (*read.takes == s.takes && s.selected == unmoved)) {
        if (firstRead)
            emit changed();
        return;
    }
    s.takes = std::move(*read.takes);
    showSelected(targetBefore, selectedBefore, /*fresh=*/true);
}

// The part shared by reload() and applyPass(): drops a selection that is gone, reads the open take
// and its sequence, and announces the result once at the end. Fresh tells whether the list of
// takes was read just now.
void EditorPageModel::showSelected(const std::optional<std::filesystem::path>& targetBefore,
    const std::optional<std::filesystem::path>& selectedBefore, bool fresh)
{
    auto& s = m_state;
    // Until a pass has read the folder afresh, a take picked since the last one is known by its file.
    const auto listed = [&s](const std::filesystem::path& url) {
        return std::any_of(s.takes.begin(), s.takes.end(), [&url](const TakeFile& take) { return take.url == url; });
    };
    std::error_code ignored;
    // The overload with an error code does not throw. A path that cannot be examined counts as not
    // there.
    if (s.selected && !listed(*s.selected) && (fresh || !std::filesystem::exists(*s.selected, ignored)))
        s.selected.reset();

    if (!s.selected) {
        clearShown();
        announceShown(targetBefore, selectedBefore);
        return;
    }

    const std::filesystem::path owner = *s.selected;
    // Must come before peekTakes, which takes the owner's entry from m_state.peek instead of
    // reading it a second time.
    s.peek = TakeFinder::peek(owner, MovieDuration::milliseconds(owner), m_files);
    const auto sequencePaths = EditSequence::paths(owner, m_files);
    const TakePeeks peeks = peekTakes(owner, sequencePaths);
    // Lengths come from the peeks just made, so reading the sequence measures no movie twice. A
    // take without a peek counts as 0 ms.
    const auto lengthOf = [&peeks](const std::filesystem::path& take) -> std::uint64_t {
        const auto found = peeks.find(take.string());
        return found == peeks.end() ? 0 : found->second.durationMs;
    };
    const EditSequence read = EditSequence::read(owner, lengthOf, m_files);
    keepSkips(read, peeks);

    // A single take is shown as a sequence when it plays as a composition. The count comes from
    // the stored paths, so an edit of two takes stays a sequence.
    if (sequencePaths.size() > 1 || read.playsAsComposition())
        showSequence(read, peeks);
    else
        showSingle(owner);

    // Checked after the sequence has been replaced, because the pick is looked up in the new one.
    // If its take has left the edit, the pick goes together with its text, and saveCaption cannot
    // write to a take no longer shown.
    if (s.captionPick && !s.captionPick->takeIndex(s.sequence, s.selected)) {
        s.captionPick.reset();
        s.captionText.clear();
    }
    showStored(owner);
    announceShown(targetBefore, selectedBefore);
}

// Empties what was read from the open take. Forgetting the last stored playhead matters: the next
// take's stored position would otherwise be weighed against this one's. The list of takes and the
// message stay.
void EditorPageModel::clearShown()
{
    auto& s = m_state;
    m_skips->stop();
    s.peek = EditorPeek{};
    s.lastStoredMs.reset();
    s.sequence.reset();
    s.focusIndex = 0;
    s.takeLines.clear();
    s.clicks.clear();
    s.motionPicture.clear();
    s.motionBeats.clear();
    s.captionText.clear();
    s.captionPick.reset();
}

// Gives one peek for each distinct path. The owner's is reused, and a take that occurs more than
// once in the sequence is read once, since each peek also has to find the movie's length.
EditorPageModel::TakePeeks EditorPageModel::peekTakes(
    const std::filesystem::path& owner, const std::vector<std::filesystem::path>& sequencePaths) const
{
    TakePeeks peeks{{owner.string(), m_state.peek}};
    for (const auto& path : sequencePaths) {
        if (!peeks.count(path.string()))
            peeks.emplace(path.string(), TakeFinder::peek(path, MovieDuration::milliseconds(path), m_files));
    }
    return peeks;
}

// Builds one entry per take, in the order of the sequence. Nullopt says that nothing is known of
// the take's clips, while an empty list says that it has a video lane with none left.
void EditorPageModel::keepSkips(const EditSequence& read, const TakePeeks& peeks)
{
    std::vector<std::optional<std::vector<TimelineClip>>> kept;
    for (const auto& take : read.takes) {
        const auto found = peeks.find(take.url.string());
        if (found == peeks.end()) {
            kept.emplace_back();
            continue;
        }
        bool hasLane = false;
        auto clips = videoClips(found->second, hasLane);
        kept.push_back(hasLane ? std::optional(std::move(clips)) : std::nullopt);
    }
    const PlaybackSkips skips(read, kept);
    // Replaced only on a real difference, so a reload that changed no cut leaves the skips in use
    // untouched.
    if (!(skips == m_skips->skips))
        m_skips->skips = skips;
}

void EditorPageModel::showSequence(const EditSequence& read, const TakePeeks& peeks)
{
    auto& s = m_state;
    // The focus is remembered as a path before the sequence is replaced, because an index alone
    // would point at another take once the order changed. With B focused in A, B, moving B to the
    // front has to turn index 1 into 0.
    const auto remembered = target();
    if (!s.sequence || !(*s.sequence == read))
        s.sequence = read;
    // Where the edit exports as a composition, its length is the framed length computed by the
    // export code, which is given the ffmpeg program and a probe. Otherwise the sequence's own
    // duration is enough.
    s.sequenceMs = TakeExport::exportsComposed(read)
        ? TakeExport::composedLength(read.compositor.clips, ffmpegProgram(), TakeExport::headerProbe, m_files).framedMs
        : read.durationMs();
    const std::size_t index = read.focusIndex(remembered);
    if (index != s.focusIndex)
        s.focusIndex = index;
    std::vector<EditorPeek> perTake;
    for (const auto& take : read.takes) {
        const auto found = peeks.find(take.url.string());
        if (found != peeks.end()) {
            perTake.push_back(found->second);
            continue;
        }
        // The placeholder keeps perTake in step with read.takes. The loop below uses the same
        // index for both, so skipping a take here would give every later one its neighbour's
        // picture.
        EditorPeek placeholder;
        placeholder.name = take.url.filename().string();
        perTake.push_back(placeholder);
    }
    std::vector<EditorStage::Picture> pictures;
    std::vector<std::vector<ClickEvent>> events;
    std::vector<MovieProbe::ShownSize> sizes;
    std::vector<std::vector<CaptionLine>> captions;
    std::vector<std::vector<MotionInstance>> motion;
    for (std::size_t i = 0; i < read.takes.size(); ++i) {
        pictures.push_back(perTake[i].stage);
        events.push_back(TakeEditor::recordedClicks(read.takes[i].url, m_files));
        // A missing take gets an empty size, as there is no file to measure, but it still takes
        // its place in the list. The vectors filled here must all have one entry per take.
        sizes.push_back(read.takes[i].missing ? MovieProbe::ShownSize{} : MovieSize::shown(read.takes[i].url));
        captions.push_back(perTake[i].captionLines);
        motion.push_back(TakeEditor::motionPicture(read.takes[i].url, m_files));
    }
    s.sequencePicture = EditorStage::sequencePicture(read, pictures, TimeZone::current(), s.sequenceMs);
    s.programClicks = read.programEvents(events, sizes);
    const bool ownIds = EditorStage::keepsOwnMarkerIDs(read, s.sequenceMs);
    s.markerEvents.clear();
    for (std::size_t i = 0; i < events.size(); ++i) {
        for (auto event : events[i]) {
            // Two takes may record clicks with equal ids, so the take's index goes in front: "c1"
            // becomes "0/c1" in the first take and "1/c1" in the second. Ids stay plain where the
            // stage code keeps a take's own.
            if (!ownIds)
                event.id = std::to_string(i) + "/" + event.id;
            s.markerEvents.push_back(std::move(event));
        }
    }
    s.programCaptions = read.programCaptions(captions);
    s.takeLines.clear();
    for (const auto& peek : perTake)
        s.takeLines.push_back(CaptionTrack::lines(peek.cues));
    s.motionPicture = read.programMotion(motion);
}

// A lone take is treated as take 0 with one entry in takeLines, so the caption methods can index
// the lines by take whether or not there is a sequence.
void EditorPageModel::showSingle(const std::filesystem::path& owner)
{
    auto& s = m_state;
    s.sequence.reset();
    s.focusIndex = 0;
    s.takeLines = {CaptionTrack::lines(s.peek.cues)};
    s.motionPicture = TakeEditor::motionPicture(owner, m_files);
}

void EditorPageModel::showStored(const std::filesystem::path& owner)
{
    auto& s = m_state;
    // A composed edit keeps its playhead in program time beside the owner, another take in its own
    // peek. saveScrub makes the same choice when writing, and the two have to agree.
    const std::uint64_t stored = composed() ? EditSequence::playhead(owner, m_files) : s.peek.playheadMs;
    // Weighs the shown playhead, the one stored now and the one stored at the last reload. The
    // last is what tells a position changed elsewhere from one that has simply not been saved yet.
    const EditorPlayhead::AfterReload after = EditorPlayhead::afterReload(s.shownMs, stored, s.lastStoredMs);
    s.lastStoredMs = stored;
    s.shownMs = after.ms;
    if (after.seek)
        ++s.seekSerial;

    // Clicks, motion beats and clean cuts are read from the take that edits act on, not from the
    // owner. With B focused in A's edit, the page lists B's clicks.
    const std::filesystem::path acted = target().value_or(owner);
    s.cleanCutRevision = TakeEditor::cleanCuts(acted, m_files);
    s.clicks = TakeEditor::recordedClicks(acted, m_files);
    s.motionBeats = TakeEditor::motionSummary(acted, m_files);
    s.clickDraft = s.markerLegend.keeping(ClickKinds::keeping(s.clickFilter, s.clickDraft, s.clicks), s.clicks);
    // Fills an empty message only, so that a note set just before the reload, such as "Saved the
    // line.", is not replaced.
    if (s.message.empty())
        s.message = s.peek.message;
}

// The selection is handled before the target, and the signal comes last, once both have reset
// their share of the state. Listeners thus do not see a new take with the old one's notes.
void EditorPageModel::announceShown(
    const std::optional<std::filesystem::path>& targetBefore, const std::optional<std::filesystem::path>& selectedBefore)
{
    if (selectedBefore != m_state.selected)
        selectionChanged(selectedBefore);
    if (targetBefore != target())
        targetChanged(targetBefore);
    emit changed();
}

void EditorPageModel::selectionChanged(const std::optional<std::filesystem::path>& before)
{
    auto& s = m_state;
    const auto& selected = s.selected;
    // What a transcription or an export said is of the take it ran on, never of the one shown
    // next; a failure or an export's outcome is said again when its take is back.
    const bool failed = s.transcribeProblem != SpeechDesk::Problem::none;
    // Stored under the path being left, and only if there is something to say again. The note of a
    // successful transcription is not held: its text is replaced by an empty string here.
    if (before && (failed || !s.exportFailure.empty() || !s.exportDone.empty()))
        m_heldNotes[*before] = {s.exportFailure, s.exportDone, failed ? s.transcribeNote : std::string(), s.transcribeProblem};
    // The bar's note was said of the take open until now (that it was split, undone, not on
    // disk…), never of the one open next.
    s.message.clear();
    s.transcribeNote.clear();
    s.transcribeProblem = SpeechDesk::Problem::none;
    s.exportFailure.clear();
    s.exportDone.clear();
    // With nothing selected, end() stands in for the lookup, so the same comparison covers both an
    // empty page and a take without held notes.
    if (const auto held = selected ? m_heldNotes.find(*selected) : m_heldNotes.end(); held != m_heldNotes.end()) {
        s.exportFailure = held->second.exportFailure;
        s.exportDone = held->second.exportDone;
        s.transcribeNote = held->second.transcribeFailure;
        s.transcribeProblem = held->second.transcribeProblem;
        // Later entries win, so an export's outcome is shown in the message before a
        // transcription's failure. Both keep their own fields in any case.
        for (const std::string* said : {&s.transcribeNote, &s.exportFailure, &s.exportDone}) {
            if (!said->empty())
                s.message = *said;
        }
        // From here the state carries the notes. Leaving the take again stores them anew, if they
        // have not been dismissed or replaced by then.
        m_heldNotes.erase(held);
    }
    m_state.clickHistory = m_state.clickHistory.kept(selected ? selected->string() : std::string());
    EditorWatch::shared().replace(m_editorWatch, selected ? std::optional(selected->string()) : std::nullopt);
    // Shown by the reload or the change that follows.
    (void)sayLeftOutcomes();
}

void EditorPageModel::followFilings(NotificationCenter& center)
{
    // A second call replaces the first: the old observer is removed while m_center still points to
    // the center that holds it.
    if (m_center)
        m_center->removeObserver(m_filingObserver);
    m_center = &center;
    // Filings made before the page was there moved nothing it holds.
    m_filingCursor = LibraryFilingBus::latestID();
    const QPointer<EditorPageModel> self(this);
    m_filingObserver = center.addObserver(std::string(LibraryFilingBus::ostrelLibraryFiling), [self](const Notification&) {
        if (self)
            self->followOtherFilings();
    });
}

void EditorPageModel::followOtherFilings()
{
    const std::vector<LibraryFilingBus::Notice> pending
        = LibraryFilingBus::pending(m_filingToken, m_seenFilings, m_filingCursor);
    if (pending.empty())
        return;
    // Applied in the order given, since a take may have been moved twice: with notices a to b and
    // b to c, the second finds the path only after the first was followed. A single reload
    // afterwards covers them all.
    for (const LibraryFilingBus::Notice& notice : pending) {
        m_seenFilings.insert(notice.id);
        m_filingCursor = notice.id;
        follow(notice.moves);
    }
    reload();
}

// Rewrites the paths the model holds after takes were moved on disk. Any new member that stores a
// take's path has to be added here, or it goes on naming the old place. It emits nothing, so
// showing the result is left to the caller.
void EditorPageModel::follow(const std::vector<TakeLayout::Move>& moves)
{
    const auto moved = [&moves](const std::filesystem::path& path) {
        return std::filesystem::path(TakeLayout::rewritten(path.string(), moves));
    };
    auto& s = m_state;
    if (s.selected)
        s.selected = moved(*s.selected);
    if (s.sequence) {
        s.sequence->owner = moved(s.sequence->owner);
        for (SequenceTake& take : s.sequence->takes)
            take.url = moved(take.url);
    }
    if (s.clipPick.take)
        s.clipPick.take = moved(*s.clipPick.take);
    if (s.captionPick)
        s.captionPick->take = moved(s.captionPick->take);
    if (!s.clickHistory.path.empty())
        s.clickHistory.path = moved(s.clickHistory.path).string();
    // The map is rebuilt because its keys, the paths, cannot be changed in place.
    std::map<std::filesystem::path, HeldNotes> held;
    for (auto& [take, notes] : m_heldNotes)
        held[moved(take)] = std::move(notes);
    m_heldNotes = std::move(held);
    if (m_transcribedTake)
        m_transcribedTake = moved(*m_transcribedTake);
    if (m_shown)
        EditorWatch::shared().replace(m_editorWatch, s.selected ? std::optional(s.selected->string()) : std::nullopt);
}

// Resets what belonged to the take edited before: the click draft goes, and the history is cut
// down to what is kept for the new path.
void EditorPageModel::targetChanged(const std::optional<std::filesystem::path>&)
{
    const auto now = target();
    m_state.clickDraft = ClickZoomDraft::empty();
    m_state.clickHistory = m_state.clickHistory.kept(now ? now->string() : std::string());
    const ClipPick focused = m_state.clipPick.focused(now);
    // The trim fields are emptied only if the pick did not survive the change. Resetting them
    // regardless would wipe numbers that still belong to the picked clip.
    if (!(focused == m_state.clipPick)) {
        m_state.clipPick = focused;
        m_state.trimStart = "0";
        m_state.trimEnd = "0";
    }
}

// Opens a take. Its own peek, clicks and motion are put in the state right away, and the reload at
// the end adds what needs the sequence. Picking the take already open starts it over but leaves
// its notes alone.
void EditorPageModel::pick(const TakeFile& file)
{
    auto& s = m_state;
    const auto before = s.selected;
    const auto targetBefore = target();
    s.selected = file.url;
    s.clickDraft = ClickZoomDraft::empty();
    s.clickHistory = ClickZoomHistory::empty();
    s.peek = TakeFinder::peek(file.url, MovieDuration::milliseconds(file.url), m_files);
    s.focusIndex = 0;
    s.sequence.reset();
    s.shownMs = s.peek.playheadMs;
    s.lastStoredMs.reset();
    // The serial makes the seek visible even when the new take's playhead has the same number of
    // milliseconds as the old one's.
    ++s.seekSerial;
    s.clicks = TakeEditor::recordedClicks(file.url, m_files);
    s.motionPicture = TakeEditor::motionPicture(file.url, m_files);
    s.motionBeats = TakeEditor::motionSummary(file.url, m_files);
    s.playing = false;
    s.clipPick = ClipPick::none();
    s.captionPick.reset();
    s.captionText.clear();
    if (before != s.selected)
        selectionChanged(before);
    if (targetBefore != target())
        targetChanged(targetBefore);
    // A movie that cannot be shown is named, so the empty page is not taken for an empty take.
    if (const auto unreadable = MovieFile::problem(file.url)) {
        // Set after selectionChanged, which clears the message, and before the reload, which
        // leaves a message already there alone.
        s.message = *unreadable;
        Log::write("Editor: " + *unreadable);
    }
    reload();
}

void EditorPageModel::closeTake()
{
    if (!m_state.selected)
        return;
    const std::optional<std::filesystem::path> before = std::exchange(m_state.selected, std::nullopt);
    // Called here because reload() notes its "before" values when the selection is already empty
    // and would see no change. Without it the notes of the closed take would stay on the page.
    selectionChanged(before);
    reload();
}

void EditorPageModel::takeAction(std::size_t index, const std::string& word)
{
    auto& s = m_state;
    if (!s.selected || !s.sequence || index >= s.sequence->takes.size())
        return;
    // A copy, not a reference: setFocusIndex reloads and may replace the sequence, and
    // take.startMs is still needed afterwards.
    const SequenceTake take = s.sequence->takes[index];
    const std::filesystem::path owner = *s.selected;
    const std::string name = stemLabel(take.url);
    if (word == "focus") {
        setFocusIndex(index);
        seekTo(take.startMs);
        return;
    }
    std::string note;
    const bool done = attempt([&] {
        if (word == "earlier" || word == "later") {
            (void)EditSequence::move(take.url, word == "earlier" ? -1 : 1, owner, m_files);
            note = "Moved " + name + (word == "earlier" ? " earlier." : " later.");
        } else if (word == "overlap") {
            const std::int64_t layer = nextLayer();
            const std::uint64_t at = placementMs();
            // Brings the shown playhead to the spot used for the placement. While playing, the two
            // can differ, because the place is then taken from the clock.
            s.shownMs = at;
            (void)EditSequence::place(take.url, owner, at, layer, 0, m_files);
            // Layers are counted from 0 in the edit and from 1 in the text, so layer 1 is
            // announced as "layer 2".
            note = "Placed " + name + " on layer " + std::to_string(layer + 1) + ".";
        } else if (word == "remove") {
            (void)EditSequence::remove(take.url, owner, m_files);
            note = "Took " + name + " out of this edit. Its own cut stays beside it.";
        }
    });
    // A word none of the branches knows leaves the note empty and ends here, without a reload.
    // After a failure attempt() has already shown the error.
    if (!done || note.empty())
        return;
    s.message = note;
    reload();
}

void EditorPageModel::removePlaced(const std::string& id)
{
    if (!m_state.selected)
        return;
    const auto owner = *m_state.selected;
    if (!attempt([&] { (void)EditSequence::removePlaced(id, owner, m_files); }))
        return;
    reload();
    m_state.message = "Removed that placement.";
    emit changed();
}

void EditorPageModel::pickClip(const EditorStage::Span& span)
{
    auto& s = m_state;
    const bool several = s.sequence && s.sequence->takes.size() >= 2;
    // A span that names no take has a negative index and is counted to the first one, before the
    // cast to an unsigned type could make it huge.
    const std::size_t index = several ? static_cast<std::size_t>(std::max(span.take, 0)) : 0;
    const auto slash = span.id.find('/');
    // On a sequence an id may carry its take in front, while the trim command works within one
    // take and needs the clip's own id. "1/c4" becomes "c4", and an id without a slash is used
    // whole.
    s.clipPick = ClipPick{takeURL(index), slash == std::string::npos ? span.id : span.id.substr(slash + 1)};
    s.trimStart = std::to_string(span.startMs);
    s.trimEnd = std::to_string(span.endMs);
    if (several && index != s.focusIndex) {
        const auto before = target();
        // The focus is moved here rather than by setFocusIndex, which would reload after
        // targetChanged had dealt with the pick, leaving no point at which to put it back.
        s.focusIndex = index;
        // The pick just made belongs to the newly focused take, so it survives the change of target.
        const ClipPick pick = s.clipPick;
        const auto trim = std::make_pair(s.trimStart, s.trimEnd);
        targetChanged(before);
        s.clipPick = pick;
        std::tie(s.trimStart, s.trimEnd) = trim;
        reload();
        return;
    }
    emit changed();
}

// Stores the playhead with the edit: through the sequence for a composition, in program time, or
// as a "scrub" command on the selected take. The reload that follows reads the stored value back
// and compares it with the shown one.
void EditorPageModel::saveScrub(std::uint64_t ms)
{
    if (!m_state.selected)
        return;
    const auto owner = *m_state.selected;
    const bool done = attempt([&] {
        if (composed()) {
            EditSequence::savePlayhead(ms, owner, m_files);
            return;
        }
        EditorCommand command;
        command.action = "scrub";
        command.atMs = ms;
        (void)edit(owner, command);
    });
    if (done)
        reload();
}

void EditorPageModel::seekTo(std::uint64_t ms)
{
    m_state.shownMs = ms;
    // The clock follows the player; a paused player lands where it was sent.
    if (!m_state.clockPlaying)
        m_state.clockMs = ms;
    ++m_state.seekSerial;
    // Announced before saving, so the view moves without waiting for the write and the reload that
    // come with it.
    emit changed();
    saveScrub(ms);
}

// Keeps the text as typed and emits nothing. It is turned into numbers in trim(), so half-typed
// input is no error yet. setBubble and moveBubble divide the work in the same way.
void EditorPageModel::setTrim(std::string start, std::string end)
{
    m_state.trimStart = std::move(start);
    m_state.trimEnd = std::move(end);
}

void EditorPageModel::setBubble(std::string x, std::string y)
{
    m_state.bubbleX = std::move(x);
    m_state.bubbleY = std::move(y);
}

// Stores the player's time without a signal, so frequent updates do not refresh the page. Code
// that needs the current time reads it from the state.
void EditorPageModel::setClock(std::uint64_t ms, bool playing)
{
    m_state.clockMs = ms;
    m_state.clockPlaying = playing;
}

void EditorPageModel::setPreview(int px)
{
    m_state.previewPx = EditorStage::clampPreview(px);
    try {
        EditorStage::writePreview(m_state.previewPx, LegacyPaths{m_home}.dotOstrel() / "editor-preview.json", m_files);
    } catch (const std::exception&) {
        // The height is only a preference: the page keeps it for this run.
    }
    emit changed();
}

// An unsettled playhead, as in the middle of a drag, changes only the state. Writing and reloading
// are left for the settled position, since doing both at each step would be slow.
void EditorPageModel::notePlayhead(std::uint64_t ms, bool settled)
{
    m_state.shownMs = ms;
    if (settled)
        saveScrub(ms);
}

void EditorPageModel::setPickingTake(bool picking)
{
    // Opening the sheet needs a take to add to. Closing it is accepted without one, so it cannot
    // be left standing after the take is gone.
    if (picking && !m_state.selected)
        return;
    m_state.pickingTake = picking;
    emit changed();
}

void EditorPageModel::setFocusIndex(std::size_t index)
{
    if (index == m_state.focusIndex)
        return;
    const auto before = target();
    m_state.focusIndex = index;
    // Compared by path, because without a sequence of two or more the index can change while the
    // target stays. It has to happen here: reload() notes the target after the change and would
    // see no difference.
    if (before != target())
        targetChanged(before);
    reload();
}

void EditorPageModel::trim()
{
    auto& s = m_state;
    const auto take = target();
    const auto start = wholeNumber(s.trimStart);
    const auto end = wholeNumber(s.trimEnd);
    if (!take || !start || !end) {
        noteNotOnDisk();
        return;
    }
    const std::string clipId = s.clipPick.idFor(take);
    // With two or more takes an empty id does not say which clip is meant, so a pick is asked for.
    // A single take passes the empty id on with the command.
    if (s.sequence && s.sequence->takes.size() >= 2 && clipId.empty()) {
        s.message = "Pick a clip in " + takeName(s.focusIndex) + " to trim it.";
        emit changed();
        return;
    }
    EditorView view;
    EditorCommand command;
    command.action = "trim";
    command.startMs = start;
    command.endMs = end;
    command.clipId = clipId;
    if (attempt([&] { view = edit(*take, command); }))
        noteEdit(view);
}

void EditorPageModel::moveBubble()
{
    auto& s = m_state;
    const auto x = decimalNumber(s.bubbleX);
    const auto y = decimalNumber(s.bubbleY);
    // The bubble is set at the player's time, mapped to the take under it. The command then gets
    // that take's local time and path, which need not be those of the focused take.
    const auto place = located(s.clockMs);
    if (!x || !y || !place) {
        noteNotOnDisk();
        return;
    }
    // The focus follows the take that is edited, so the reload after the edit shows that take's
    // clicks and motion.
    if (s.sequence && s.sequence->takes.size() >= 2)
        s.focusIndex = place->index;
    EditorView view;
    EditorCommand command;
    command.action = "bubble";
    command.playheadMs = place->localMs;
    command.x = x;
    command.y = y;
    if (attempt([&] { view = edit(place->url, command); }))
        noteEdit(view);
}

void EditorPageModel::undo()
{
    const auto take = targetOrNote();
    if (!take)
        return;
    // Undo goes to the target alone. In a sequence, that steps back the focused take's own edit
    // and leaves the other takes as they are.
    EditorView view;
    EditorCommand command;
    command.action = "undo";
    if (attempt([&] { view = edit(*take, command); }))
        noteEdit(view);
}

void EditorPageModel::split()
{
    auto& s = m_state;
    const auto place = located(s.clockMs);
    if (!place) {
        noteNotOnDisk();
        return;
    }
    if (s.sequence && s.sequence->takes.size() > 1)
        s.focusIndex = place->index;
    EditorView view;
    EditorCommand command;
    command.action = "split";
    // The time within the take, not the program time on the timeline, because the command is
    // applied to that take's own edit.
    command.atMs = place->localMs;
    command.cleanCutOptions = CleanCutOptions::card();
    if (attempt([&] { view = edit(place->url, command); }))
        noteEdit(view);
}

void EditorPageModel::addTake(const TakeFile& file)
{
    auto& s = m_state;
    if (!s.selected)
        return;
    const auto owner = *s.selected;
    const std::string mode = EditorMode::resolved(EditorMode::load(m_home, m_files));
    const bool done = attempt([&] {
        // In "multi" mode the take goes on a new layer at the playhead. Any other mode appends it
        // to the sequence.
        if (mode == "multi") {
            const std::int64_t layer = nextLayer();
            const std::uint64_t at = placementMs();
            s.shownMs = at;
            (void)EditSequence::place(file.url, owner, at, layer, 0, m_files);
            return;
        }
        (void)EditSequence::add(file.url, owner, m_files);
    });
    if (!done)
        return;
    // Reached after success only, so a take that could not be added leaves the sheet open for
    // another choice.
    s.pickingTake = false;
    reload();
    // Counted after the reload, when the state holds the sequence with the new take in it.
    const std::size_t count = s.sequence ? s.sequence->takes.size() : 1;
    s.message = "Added " + file.name() + ". The edit has " + std::to_string(count) + " takes.";
    emit changed();
}

// Passes the FFMPEG_PATH variable, the application's own folder and PATH to the search. The file
// test uses an error code, so a place that cannot be examined counts as not having the program
// instead of ending the search with an exception.
std::string EditorPageModel::ffmpegProgram()
{
    const QString directory = QCoreApplication::applicationDirPath();
    return Publisher::ffmpegProgram(environment("FFMPEG_PATH"),
        directory.isEmpty() ? std::nullopt : std::optional(directory.toStdString()), environment("PATH").value_or(""),
        [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(path, error);
        });
}

void EditorPageModel::exportCut()
{
    auto& s = m_state;
    if (s.exporting) {
        s.message = TakeExport::alreadyRunning;
        emit changed();
        return;
    }
    if (!s.selected) {
        noteNotOnDisk();
        return;
    }
    const std::string program = ffmpegProgram();
    if (composed()) {
        exportSequence(*s.sequence, program);
        return;
    }
    const std::filesystem::path take = *s.selected;
    s.message = "Exporting the cut.";
    FileManager& files = m_files;
    // Each export gets its own flag, so cancelling an earlier one cannot stop this one. The worker
    // shares ownership, which keeps the flag valid after the model is gone.
    m_exportCancel = std::make_shared<std::atomic<bool>>(false);
    // Reading the take's length and probing its picture take up to seconds each: the plan is made
    // with the run, off the main thread, as the quick review makes it.
    startExport(take.string(), [take, program, &files, cancel = m_exportCancel](std::string& name) {
        const TakeExport::Plan plan = ReviewExport::prepare(take, program, MovieDuration::milliseconds(take), files);
        // Handed out before the run starts, so startExport's callback can name the file when it
        // finishes.
        name = std::filesystem::path(plan.output).filename().string();
        return TakeExport::run(plan, files, TakeExport::watchedFfmpeg(cancel));
    }, std::string());
}

// Raises the flag and changes no state. The page stays in its exporting state until the job
// returns and the callback of startExport resets it, so a new export is refused until then.
void EditorPageModel::cancelExport()
{
    if (m_state.exporting && m_exportCancel)
        *m_exportCancel = true;
}

void EditorPageModel::exportSequence(const EditSequence& sequence, const std::string& program)
{
    const std::string contents = EditContents::said(sequence);
    m_state.message = "Exporting " + contents + ".";
    FileManager& files = m_files;
    m_exportCancel = std::make_shared<std::atomic<bool>>(false);
    // The sequence is captured by value: edits and reloads made while the export runs do not
    // change what it writes.
    startExport(sequence.owner.string(), [sequence, program, &files, cancel = m_exportCancel](std::string& name) {
        const TakeExport::Plan plan = TakeExport::planEdit(sequence, program, files);
        name = std::filesystem::path(plan.output).filename().string();
        return TakeExport::run(plan, files, TakeExport::watchedFfmpeg(cancel));
    }, contents);
}

// The hold on the take is taken and released on the main thread, and only by the export whose
// serial is still the newest, so a finishing export never clears the hold of a newer one.
void EditorPageModel::startExport(std::string path, std::function<std::string(std::string& name)> job, std::string contents)
{
    // Noted for the callback: the edit tells whose outcome it is, and the text tells whether the
    // message shown at the end is still this export's own.
    const std::optional<std::filesystem::path> edit = m_state.selected;
    const std::string running = m_state.message;
    m_state.exporting = true;
    m_state.exportFailure.clear();
    m_state.exportDone.clear();
    const std::uint64_t serial = ++m_exportSerial;
    EditorWatch::shared().replace(m_exportWatch, path);
    emit changed();
    const std::uint64_t ticket = RunningJobs::shared().begin(m_exportCancel).ticket;
    const QPointer<EditorPageModel> self(this);
    QThreadPool::globalInstance()->start([self, job = std::move(job), serial, contents, edit, running, token = m_exportWatch,
                                             path, ticket] {
        std::string name;
        std::string failure;
        try {
            // The job returns an empty text for success and the reason otherwise. An exception is
            // turned into the same form, so the callback has a single test for failure.
            failure = job(name);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // Hopped through the application, not the model: a page closed meanwhile still lets go of
        // the take once ffmpeg no longer reads it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, failure, name, serial, contents, edit, running, token,
                                                                    path, ticket] {
            // With contents "A and B" and the name "x.mov" this reads "Exported A and B to
            // x.mov."; without contents it reads "Exported x.mov."
            const std::string said = !failure.empty() ? failure
                : contents.empty()                    ? "Exported " + name + "."
                                                      : "Exported " + contents + " to " + name + ".";
            // Tested on the main thread, where the model is destroyed, so the pointer cannot go
            // stale while the callback runs. With the model gone, the hold is freed by the copied
            // token and the outcome is left for another window.
            if (!self) {
                EditorWatch::shared().replace(token, std::nullopt);
                RunningJobs::shared().endUnseen(
                    ticket, {RunningJobs::Kind::exportFile, edit.value_or(std::filesystem::path(path)), said, !failure.empty()});
                return;
            }
            RunningJobs::shared().end(ticket);
            auto& s = self->m_state;
            s.exporting = false;
            const std::string done = failure.empty() ? said : std::string();
            if (s.selected == edit) {
                s.exportFailure = failure;
                s.exportDone = done;
                s.message = said;
            } else {
                // Another take is open: the outcome waits for its own.
                if (edit) {
                    auto& held = self->m_heldNotes[*edit];
                    held.exportFailure = failure;
                    held.exportDone = done;
                }
                // Clears the "Exporting" line only while it is still the text shown. A note set
                // since then says something else and stays.
                if (s.message == running)
                    s.message.clear();
            }
            if (serial == self->m_exportSerial)
                EditorWatch::shared().replace(self->m_exportWatch, std::nullopt);
            emit self->changed();
            // Sent for a failed or cancelled export as well, so listeners must look at the state
            // to learn how it ended.
            emit self->exportFinished();
        }, Qt::QueuedConnection);
    });
}

std::string EditorPageModel::transcribeCardText(std::chrono::system_clock::time_point now) const
{
    const std::uint64_t ms = elapsedMs(m_state.transcribeStarted, now);
    // 125000 ms reads "2:05": 125000 / 60000 is 2, and 125 % 60 is 5, padded to two digits.
    // Minutes are not carried into hours, so 75 minutes read "75:00".
    return fmt::format("{} · {}:{:02}", PlatformWords::said("Transcribing on this Mac"), ms / 60000, ms / 1000 % 60);
}

// Transcribes the open take, or the takes of its edit that lack words, one after another on a
// worker. The callback passed in runs on the main thread, and only if there was no problem and the
// take is still open by then.
void EditorPageModel::transcribeTake(std::function<void()> then)
{
    auto& s = m_state;
    if (!s.selected) {
        noteNotOnDisk();
        return;
    }
    if (s.transcribing)
        return;
    std::vector<std::filesystem::path> urls{*s.selected};
    if (s.sequence && s.sequence->takes.size() >= 2) {
        std::vector<std::filesystem::path> lacking;
        for (std::size_t i = 0; i < s.sequence->takes.size(); ++i) {
            const auto& take = s.sequence->takes[i];
            // A take beyond the end of takeLines counts as having no words. Missing files are left
            // out, since there is nothing to listen to.
            if (!take.missing && (i >= s.takeLines.size() || s.takeLines[i].empty()))
                lacking.push_back(take.url);
        }
        // If all present takes have words already, the press means doing it over, and it does so
        // for the focused take alone.
        urls = lacking.empty() ? std::vector{target().value_or(*s.selected)} : lacking;
    }
    s.transcribing = true;
    s.transcribeStarted = std::chrono::system_clock::now();
    s.transcribeNote.clear();
    s.transcribeProblem = SpeechDesk::Problem::none;
    const std::string running = PlatformWords::said(
        urls.size() < 2 ? "Transcribing on this Mac." : "Transcribing " + std::to_string(urls.size()) + " takes on this Mac.");
    s.message = running;
    emit changed();

    SpeechDesk::Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // The environment and the program's path are gathered here, on the main thread, and the worker
    // gets copies.
    for (const QString& key : system.keys())
        environment[key.toStdString()] = system.value(key).toStdString();
    const QString program = QCoreApplication::applicationFilePath();
    const std::optional<std::filesystem::path> executable =
        program.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(program.toStdString()));
    const std::filesystem::path startedOn = *s.selected;
    m_transcribedTake = startedOn;
    FileManager& files = m_files;
    const RunningJobs::Job job = RunningJobs::shared().begin();
    const QPointer<EditorPageModel> self(this);
    QThreadPool::globalInstance()->start([self, urls, environment, executable, startedOn, running, then = std::move(then), &files,
                                             job, filedSince = LibraryFilingBus::latestID()] {
        std::string note;
        SpeechDesk::Problem problem = SpeechDesk::Problem::none;
        std::optional<TranscriptStatus> heard;
        std::uint64_t words = 0;
        bool ranThrough = true;
        for (const auto& url : urls) {
            const TranscriptStatus status = SpeechDesk::transcribe(url, environment, executable, files, job.stop);
            // The full status is kept for a run over one take. For several there is no single
            // status to pass on, and it stays empty.
            if (urls.size() == 1)
                heard = status;
            note = PlatformWords::said(SpeechDesk::outcome(status));
            problem = SpeechDesk::problem(status);
            if (SpeechDesk::replacesSavedTranscript(status)) {
                try {
                    // The words belong with the take wherever it was filed meanwhile; a take that
                    // is gone says so rather than taking them with it unseen.
                    TakeEditor::storeTranscript(LibraryFilingBus::followed(url.string(), filedSince), status, files);
                    for (const auto& cue : status.cues)
                        words += wordCount(cue.text);
                } catch (const std::exception& failure) {
                    note = failure.what();
                    problem = SpeechDesk::Problem::other;
                    // The words came but were not kept: the note says why.
                    heard.reset();
                    ranThrough = false;
                    break;
                }
            }
            // The first problem ends the run. Words stored for takes before it are kept, and the
            // takes after it are not tried.
            if (problem != SpeechDesk::Problem::none) {
                ranThrough = false;
                break;
            }
        }
        // Replaces the note of the last take by the total: 120 and 80 words in two takes read
        // "Transcribed 200 words in 2 takes."
        if (ranThrough && urls.size() > 1)
            note = "Transcribed " + std::to_string(words) + " words in " + std::to_string(urls.size()) + " takes.";
        // Hopped through the application, not the model: a window closed meanwhile leaves the
        // outcome for another window.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, note, problem, heard, startedOn, running, then,
                                                                    filedSince, ticket = job.ticket] {
            if (!self) {
                const std::filesystem::path take = LibraryFilingBus::followed(startedOn.string(), filedSince);
                RunningJobs::shared().endUnseen(ticket, {RunningJobs::Kind::transcription, take, note,
                    problem != SpeechDesk::Problem::none, {}, heard, problem});
                return;
            }
            RunningJobs::shared().end(ticket);
            auto& state = self->m_state;
            state.transcribing = false;
            state.transcribeStarted.reset();
            // The member is rewritten by follow() when the take is moved, the captured path is
            // not, so the member is the one to trust and the captured path stands in if it is
            // empty. The exchange also marks the run as over.
            const std::filesystem::path take = std::exchange(self->m_transcribedTake, std::nullopt).value_or(startedOn);
            // Another take shown meanwhile: its page says nothing of this one's words, nor that
            // they are still being read; a failure waits for its own take. A take that went away
            // meanwhile is never shown again: the page says, naming it, that its words are lost.
            std::error_code ignored;
            // A take counts as gone only if there was a problem too. With the words stored, there
            // is no loss to report.
            const bool gone = problem != SpeechDesk::Problem::none && !std::filesystem::exists(take, ignored);
            if (state.selected == take && !gone) {
                state.transcribeNote = note;
                state.transcribeProblem = problem;
                state.message = note;
            } else if (!gone) {
                auto& held = self->m_heldNotes[take];
                // A success is held as an empty note, which also wipes an older failure of the
                // same take. Its new words show when the take is opened.
                held.transcribeFailure = problem != SpeechDesk::Problem::none ? note : std::string();
                held.transcribeProblem = problem;
                if (state.message == running)
                    state.message.clear();
            }
            self->reload();
            // Said once the reload has let go of the gone take, which clears what was said of it.
            if (gone) {
                state.message = "The words of " + take.filename().string() + " were not kept: " + note + ".";
                emit self->changed();
            }
            // Runs after the reload, so that the callback finds the new words already in the
            // state.
            if (problem == SpeechDesk::Problem::none && then && state.selected == take)
                then();
        }, Qt::QueuedConnection);
    });
}

void EditorPageModel::addCaptions()
{
    auto& s = m_state;
    if (!s.selected) {
        noteNotOnDisk();
        return;
    }
    if (s.transcribing) {
        s.message = "Transcription is running. Add captions again when it finishes.";
        emit changed();
        return;
    }
    // One take with words is enough to go ahead. addCaptionsNow names the takes that have none.
    if (std::any_of(s.takeLines.begin(), s.takeLines.end(), [](const auto& lines) { return !lines.empty(); })) {
        addCaptionsNow();
        return;
    }
    // No words anywhere yet: the page asks whether to transcribe first.
    s.askTranscribeForCaptions = true;
    emit changed();
}

void EditorPageModel::setAskTranscribeForCaptions(bool asking)
{
    // An unchanged value emits nothing, so a view that writes the value back on changed() does not
    // start a loop.
    if (m_state.askTranscribeForCaptions == asking)
        return;
    m_state.askTranscribeForCaptions = asking;
    emit changed();
}

void EditorPageModel::dismissTranscribeNote()
{
    // Note and problem are cleared together, because selectionChanged goes by the problem when it
    // decides whether to hold the note for later.
    m_state.transcribeNote.clear();
    m_state.transcribeProblem = SpeechDesk::Problem::none;
    emit changed();
}

std::string EditorPageModel::captionNote() const
{
    const auto& s = m_state;
    // Also true when there are no takes at all, so an empty page gets no hint either.
    if (std::all_of(s.takeLines.begin(), s.takeLines.end(), [](const auto& lines) { return lines.empty(); }))
        return {};
    const bool several = s.sequence && s.sequence->takes.size() >= 2;
    const std::size_t onTrack = several ? s.programCaptions.size() : s.peek.captionLines.size();
    if (onTrack == 0)
        return "Add captions puts these lines on the caption track and the picture.";
    return std::to_string(onTrack) + " caption lines are on the track.";
}

void EditorPageModel::addCaptionsNow()
{
    auto& s = m_state;
    if (!s.selected) {
        noteNotOnDisk();
        return;
    }
    const bool several = s.sequence && s.sequence->takes.size() >= 2;
    std::vector<std::filesystem::path> captioned;
    if (several) {
        for (const auto& take : s.sequence->takes) {
            if (!take.missing)
                captioned.push_back(take.url);
        }
    } else {
        captioned.push_back(*s.selected);
    }
    // Reads the state anew at each call, since the reload between the two calls replaces the lists
    // it counts.
    const auto lineCount = [this, several] { return several ? m_state.programCaptions.size() : m_state.peek.captionLines.size(); };
    const std::size_t before = lineCount();
    for (const auto& take : captioned) {
        EditorCommand command;
        command.action = "captions";
        // Stops at the first take that fails. Takes before it keep the captions they just got, and
        // attempt() has shown the error.
        if (!attempt([&] { (void)edit(take, command); }))
            return;
    }
    reload();
    const std::size_t after = lineCount();
    if (after == 0) {
        s.message = several ? "These takes have no words to caption." : "This take has no words to caption.";
        emit changed();
        return;
    }
    // Lines on the track before the press make this a refresh: 0 before and 12 after reads "Added
    // 12 caption lines.", while 10 before and 12 after reads "Refreshed 12 caption lines from the
    // transcript."
    s.message = before != 0 ? "Refreshed " + std::to_string(after) + " caption lines from the transcript."
                            : "Added " + std::to_string(after) + " caption lines.";
    if (several) {
        std::string bare;
        for (std::size_t i = 0; i < s.takeLines.size(); ++i) {
            if (!s.takeLines[i].empty())
                continue;
            bare += (bare.empty() ? "" : ", ") + takeName(i);
        }
        if (!bare.empty())
            s.message += " No words yet on " + bare + ".";
    }
    emit changed();
}

void EditorPageModel::pickCaption(std::optional<LinePick> pick, std::string text)
{
    m_state.captionPick = std::move(pick);
    m_state.captionText = std::move(text);
    emit changed();
}

// Writes the edited text over the picked line. The pick is a take and a position in takeLines,
// both checked again here, because a reload may have changed the lines since it was made.
void EditorPageModel::saveCaption()
{
    auto& s = m_state;
    const auto refuse = [this] {
        m_state.message = "that caption is not on the track";
        emit changed();
    };
    if (!s.captionPick)
        return refuse();
    const auto index = s.captionPick->takeIndex(s.sequence, s.selected);
    // The sign is tested before the cast: -1 as an unsigned number would be huge, and the range
    // check should not have to rely on that.
    if (!index || *index >= s.takeLines.size() || s.captionPick->line < 0
        || static_cast<std::size_t>(s.captionPick->line) >= s.takeLines[*index].size())
        return refuse();
    const CaptionLine line = s.takeLines[*index][static_cast<std::size_t>(s.captionPick->line)];
    const std::filesystem::path take = s.captionPick->take;
    // On failure the pick and the typed text stay in the state, so the user can correct the text
    // and save again.
    if (!attempt([&] { (void)TakeEditor::editCaptionLine(take, line.first, line.last, s.captionText, m_files); }))
        return;
    s.message = "Saved the line.";
    s.captionPick.reset();
    s.captionText.clear();
    reload();
}

} // namespace ostrel
