#include "Pages/Library/LibraryPageModel.hpp"

#include "Capture/CaptureDesk.hpp"
#include "Editor/ClickZoom.hpp"
#include "Editor/MarkerSteps.hpp"
#include "Editor/MotionEdits.hpp"
#include "Foregrounder.hpp"
#include "Kit/ShareLinkCopy.hpp"
#include "Kit/ShareKitServices.hpp"
#include "Kit/TakeFileActions.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Kit/TakeTransport.hpp"
#include "Home/LegacyPaths.hpp"
#include "Home/LibraryError.hpp"
#include "Library/LibraryDesk.hpp"
#include "Library/LibraryFiling.hpp"
#include "Library/LibraryFilingBus.hpp"
#include "Library/LibraryFolders.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Library/LibraryStamp.hpp"
#include "Library/LibraryTags.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryTrash.hpp"
#include "Library/RecoveryJournal.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Media/MediaPlayer.hpp"
#include "Platform/Media/MovieFile.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "Pages/RunningJobs.hpp"
#include "Playback/TakeVolume.hpp"
#include "QtMainExecutor.hpp"
#include "Share/ShareLinkActions.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareDeskSession.hpp"
#include "Share/LibraryShare.hpp"
#include "Share/UploadDeskBookkeeping.hpp"
#include "Share/UploadQueue.hpp"
#include "Share/UploadService.hpp"
#include "Share/SignInLink.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/CatalogController.hpp"
#include "Controllers/PageOpener.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/HeldFolder.hpp"
#include "Support/ListedFiles.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Log.hpp"
#include "Support/Text.hpp"
#include "Support/TimeZone.hpp"
#include "Support/UUID.hpp"
#include "Takes/EditSequence.hpp"
#include "Takes/TakeEditor.hpp"
#include "Takes/TakeLayout.hpp"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ostrel {

namespace {

constexpr int refreshMs = 3000;
constexpr int clickLoopMs = 100;
// From this many takes an edit starts from a copy of the view made beside the main thread: copying
// 100,000 takes there would hold the window for tens of milliseconds at each rename.
constexpr std::size_t spareCopyFrom = 10'000;

bool makesSpare(const LibraryView& view)
{
    return view.takes.size() >= spareCopyFrom;
}

// The copies of damaged move logs whose note the user dismissed, by their stamps: a copy kept
// later (another damaged log replaced) has another stamp and is said again.
constexpr std::string_view dismissedCopiesKey = "ostrel.library.dismissedMoveLogCopies";
// The copies of the last few recording folders.
constexpr std::size_t dismissedCopiesKept = 8;

nlohmann::json stampValue(const FileStamp& stamp)
{
    return nlohmann::json::array({stamp.device, stamp.inode, stamp.size, stamp.modified, stamp.changed});
}

nlohmann::json dismissedCopies(const UserDefaults& defaults)
{
    std::optional<nlohmann::json> stored = defaults.value(dismissedCopiesKey);
    return stored && stored->is_array() ? std::move(*stored) : nlohmann::json::array();
}

bool isDismissedCopy(const UserDefaults& defaults, const FileStamp& copy)
{
    const nlohmann::json dismissed = dismissedCopies(defaults);
    return std::find(dismissed.begin(), dismissed.end(), stampValue(copy)) != dismissed.end();
}

void dismissCopy(UserDefaults& defaults, const FileStamp& copy)
{
    nlohmann::json dismissed = dismissedCopies(defaults);
    if (std::find(dismissed.begin(), dismissed.end(), stampValue(copy)) != dismissed.end())
        return;
    dismissed.push_back(stampValue(copy));
    while (dismissed.size() > dismissedCopiesKept)
        dismissed.erase(dismissed.begin());
    defaults.setValue(dismissedCopiesKey, dismissed);
}

std::string captureMovie(const CapturePhase& phase)
{
    if (const auto* recording = std::get_if<CapturePhases::Recording>(&phase))
        return recording->movie.string();
    if (const auto* review = std::get_if<CapturePhases::Review>(&phase))
        return review->movie.string();
    return {};
}

} // namespace

LibraryPageModel::LibraryPageModel(
    Studio studio, std::string windowID, bool focused, Services services, QObject* parent)
    : QObject(parent)
    , m_captures(&studio.captures)
    , m_recovery(&studio.recovery)
    , m_pages(&studio.pages)
    , m_catalog(&studio.catalog)
    , m_windowID(std::move(windowID))
    , m_focused(focused)
    , m_services(std::move(services))
    , m_refresh(new QTimer(this))
    , m_writer(m_services.background ? *m_services.background : BackgroundTasks::detached(),
          m_services.mainExecutor ? *m_services.mainExecutor : QtMainExecutor::shared())
    , m_writtenMoves(std::make_shared<WrittenMoves>())
    , m_transport(new TakeTransport(this))
    , m_filingToken(makeUUID())
{
    // A library of tens of thousands of takes takes a while to read: the page is drawn at once and
    // filled when the first pass lands.
    m_library = std::make_shared<const LibraryView>();
    if (!m_services.defaults)
        m_services.defaults = &UserDefaults::standard();
    m_refresh->setInterval(refreshMs);
    m_refresh->setTimerType(Qt::PreciseTimer);
    connect(m_refresh, &QTimer::timeout, this, &LibraryPageModel::refresh);
    m_clickLoop = new QTimer(this);
    m_clickLoop->setInterval(clickLoopMs);
    m_clickLoop->setTimerType(Qt::PreciseTimer);
    connect(m_clickLoop, &QTimer::timeout, this, &LibraryPageModel::observeClickStep);
    observe();
    connect(m_transport, &TakeTransport::shuttleChanged, this, &LibraryPageModel::changed);
    connect(&RunningJobs::shared(), &RunningJobs::outcomeWaiting, this, [this] {
        if (sayLeftOutcomes())
            emit changed();
    });
    reload();
}

LibraryPageModel::~LibraryPageModel()
{
    for (NotificationCenter::Token token : m_observers)
        m_services.notifications.removeObserver(token);
    BackgroundTasks::release(std::tuple(std::move(m_library), std::move(m_shownTakes), std::move(m_shownLength),
        std::move(m_spareOf), std::move(m_spareTakes)));
}

void LibraryPageModel::observe()
{
    const QPointer<LibraryPageModel> self(this);
    m_observers.push_back(m_services.notifications.addObserver("ostrel.shortcut", [self](const Notification& note) {
        if (!self || !note.userInfo.is_object())
            return;
        const auto id = note.userInfo.find("id");
        if (id != note.userInfo.end() && id->is_string())
            self->command(id->get<std::string>());
    }));
    m_observers.push_back(m_services.notifications.addObserver(std::string(LibraryFilingBus::ostrelLibraryFiling),
        [self](const Notification&) {
            if (self)
                self->followOtherFilings();
        }));
    m_observers.push_back(m_services.notifications.addObserver("ostrel.sign-in", [self](const Notification& note) {
        if (!self)
            return;
        const std::optional<SignInArrival> arrival = SignInArrival::from(note);
        if (!arrival)
            return;
        arrival->applyTo(self->m_desktopToken, self->m_baseURL);
        self->m_shareNote = arrival->note;
        emit self->changed();
    }));
    m_observers.push_back(m_services.notifications.addObserver(std::string(ShareConstants::uploadNotification),
        [self](const Notification&) {
            if (!self)
                return;
            self->readUploads();
            emit self->changed();
        }));
}

RecoveryController* LibraryPageModel::recovery() const
{
    return m_recovery;
}

const CatalogController* LibraryPageModel::catalog() const
{
    return m_catalog;
}

LegacyPaths LibraryPageModel::paths() const
{
    return LegacyPaths {m_services.home};
}

std::filesystem::path LibraryPageModel::uploadQueueFile() const
{
    return paths().dotOstrel() / ShareConstants::queueFileName;
}

// A draw of the page asks for the same take (the open one, the named one) again and again: the
// last answer is kept with the view it was found in, so 100,000 takes are walked once a view
// rather than at each question.
const LibraryTake* LibraryPageModel::takeAt(const std::string& path) const
{
    if (!m_found || m_found->version != m_libraryVersion || m_found->path != path) {
        const auto found = std::find_if(m_library->takes.begin(), m_library->takes.end(),
            [&path](const LibraryTake& take) { return take.path == path; });
        std::optional<std::size_t> index;
        if (found != m_library->takes.end())
            index = static_cast<std::size_t>(found - m_library->takes.begin());
        m_found = FoundTake {m_libraryVersion, path, index};
    }
    return m_found->index ? &m_library->takes[*m_found->index] : nullptr;
}

void LibraryPageModel::readUploads()
{
    const std::filesystem::path file = uploadQueueFile();
    UploadQueue::QueueFile read = UploadQueue::read(file, m_services.fileManager);
    m_uploads = std::move(read.jobs);
    m_uploadQueueProblem = std::move(read.note);
}

std::string LibraryPageModel::pageNote() const
{
    std::string note = m_dataFolderLost;
    if (!m_library->note.empty())
        note.append(note.empty() ? "" : "\n").append(m_library->note);
    if (!m_uploadQueueProblem.empty())
        note.append(note.empty() ? "" : "\n").append(m_uploadQueueProblem);
    if (!m_layoutProblem.empty())
        note.append(note.empty() ? "" : "\n").append(m_layoutProblem);
    return note;
}

void LibraryPageModel::dismissReplacedLog()
{
    if (m_replacedLogCopy)
        dismissCopy(*m_services.defaults, *m_replacedLogCopy);
    if (m_replacedLogNote.empty())
        return;
    m_replacedLogNote.clear();
    emit changed();
}

void LibraryPageModel::fail(const std::exception& error)
{
    m_message = StoredFile::failure(error);
}

// --- Showing. ---

void LibraryPageModel::appear()
{
    if (m_shown)
        return;
    m_shown = true;
    readStorage();
    if (!m_filingReady) {
        m_filingCursor = LibraryFilingBus::latestID();
        m_filingReady = true;
    }
    // The first read, begun when the model was made, is this appearance's pass.
    if (m_loaded || !m_refreshing)
        reload();
    m_refresh->start();
    observeClickStep();
    followClickLoop();
    openPendingRecovery();
    (void)sayLeftOutcomes();
    emit changed();
}

bool LibraryPageModel::sayLeftOutcomes()
{
    if (!m_shown)
        return false;
    // Every take is the library's: each outcome is said here, named by the take it ran on.
    const std::vector<RunningJobs::Outcome> left = RunningJobs::shared().take([](const RunningJobs::Outcome&) { return true; });
    if (left.empty())
        return false;
    m_message.clear();
    for (const RunningJobs::Outcome& outcome : left) {
        const LibraryTake* take = takeAt(outcome.take.string());
        const std::string title = LibraryRename::shownTitle(outcome.take.string(), take ? take->title : std::string(),
            TimeZone::current());
        m_message.append(m_message.empty() ? "" : "\n").append(title + ": " + outcome.said);
    }
    return true;
}

void LibraryPageModel::disappear()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_refresh->stop();
    m_clickLoop->stop();
    m_transport->pause(m_services.player);
    m_menuRate = 1.0f;
    // No change is announced: the page is hidden (appear() announces the state again), and a
    // window being deleted hides its pages on the way, where rows rebuilt in answer would be
    // widgets made inside a window already half gone.
}

// --- The refresh. ---

std::vector<std::string> LibraryPageModel::openPaths() const
{
    std::vector<std::string> open;
    if (m_opened)
        open.push_back(m_opened->path);
    if (m_captures) {
        if (std::string movie = captureMovie(m_captures->capture()); !movie.empty())
            open.push_back(std::move(movie));
    }
    return open;
}

std::optional<LibraryPageModel::RefreshRead> LibraryPageModel::readRefresh(const LegacyPaths& paths,
    const std::vector<std::string>& open, const std::filesystem::path& queueFile, FileManager& files,
    const std::stop_token& stop)
{
    if (stop.stop_requested())
        return std::nullopt;
    RefreshRead read;
    // What the pass finds of a data folder that went away is not the library: the page says so.
    if (const std::optional<std::filesystem::path> lost = HeldFolder::lost())
        read.dataFolderLost = HeldFolder::lostSentence(*lost);
    // The migration and the view ask the same folders the same questions: one listing of each
    // answers both.
    ListedFiles listed(files);
    read.report = TakeLayout::migrate(paths, open, TimeZone::current(), listed, stop);
    const std::vector<TakeLayout::Move> followed = read.report.followed();
    LibraryDesk::followRecovery(paths, followed, listed);
    read.queueFollowed = UploadDesk::followMoves(followed, paths, listed);
    // The view's read walks every take's folder: seconds in a big library. What a stopped pass
    // read of it goes beside the caller, as the pages' takes do.
    if (stop.stop_requested()) {
        BackgroundTasks::release(std::move(read));
        return std::nullopt;
    }
    try {
        read.library = LibraryDesk::reconcileRecovery(paths, listed, LibraryScope::disk, stop);
    } catch (const std::exception&) {
        // A catalog that cannot be locked now is read as it stands; the next refresh retries.
        read.library = LibraryDesk::load(paths, listed, LibraryScope::disk, stop);
    }
    if (stop.stop_requested()) {
        BackgroundTasks::release(std::move(read));
        return std::nullopt;
    }
    UploadQueue::QueueFile queue = UploadQueue::read(queueFile, listed);
    read.uploads = std::move(queue.jobs);
    read.uploadQueueProblem = std::move(queue.note);
    return read;
}

void LibraryPageModel::reload(std::function<void()> then)
{
    followOtherFilings();
    if (then)
        m_afterPass.push_back(std::move(then));
    if (m_refreshing) {
        // The running pass read before this request: it is dropped when it comes.
        ++m_passGeneration;
        m_passAgain = true;
        return;
    }
    std::vector<std::string> open = openPaths();
    LibraryStamp stamp = LibraryStamp::read(paths(), {uploadQueueFile()}, open, m_services.fileManager);
    launchPass(std::move(open), std::move(stamp));
}

void LibraryPageModel::refresh()
{
    followOtherFilings();
    if (m_refreshing)
        return;
    std::vector<std::string> open = openPaths();
    LibraryStamp stamp = LibraryStamp::read(paths(), {uploadQueueFile()}, open, m_services.fileManager);
    if (stamp == m_lastStamp)
        return;
    launchPass(std::move(open), std::move(stamp));
}

void LibraryPageModel::launchPass(std::vector<std::string> open, LibraryStamp stamp)
{
    m_refreshing = true;
    m_passAgain = false;
    const std::uint64_t generation = m_passGeneration;
    const QPointer<LibraryPageModel> self(this);
    BackgroundTasks& background = m_services.background ? *m_services.background : BackgroundTasks::detached();
    MainExecutor& main = m_services.mainExecutor ? *m_services.mainExecutor : QtMainExecutor::shared();
    // The first read also reads every take's date, which the page's order and counts ask for at
    // once: thousands of file reads that would otherwise hold the main thread.
    const bool readDates = m_services.thumbs && !m_loaded;
    background.launch([self, &main, &files = m_services.fileManager, paths = paths(), open = std::move(open),
                          queue = uploadQueueFile(), stamp = std::move(stamp), edits = m_libraryEdits,
                          generation, readDates, shownBefore = m_library]() mutable {
        std::optional<RefreshRead> read;
        std::string failure;
        const std::stop_token unread = BackgroundTasks::unreadWorkStop();
        try {
            read = readRefresh(paths, open, queue, files, unread);
            if (!read)
                return;
            read->shownBefore = std::move(shownBefore);
            compareWithShown(*read);
            if (readDates && !unread.stop_requested()) {
                std::vector<std::string> takes;
                takes.reserve(read->library.takes.size());
                for (const LibraryTake& take : read->library.takes)
                    takes.push_back(take.path);
                read->dates = TakeThumbs::readDates(takes, unread);
            }
            // Nobody reads it now: what it holds of a big library goes beside the exit.
            if (unread.stop_requested()) {
                BackgroundTasks::release(std::move(*read));
                return;
            }
        } catch (const std::exception& error) {
            failure = StoredFile::failure(error);
        }
        main.post([self, read = std::move(read), failure = std::move(failure), stamp = std::move(stamp), edits,
                      generation]() mutable {
            if (self)
                self->landPass(read, std::move(failure), std::move(stamp), edits, generation);
            // What the page did not keep of it (the whole library it read, when an edit came
            // meanwhile) is let go beside the main thread, as a view the page lets go is.
            BackgroundTasks::release(std::move(read));
        });
    });
}

void LibraryPageModel::landPass(std::optional<RefreshRead>& read, std::string failure, LibraryStamp stamp,
    std::uint64_t edits, std::uint64_t generation)
{
    m_refreshing = false;
    // Even a pass whose view is dropped has moved takes on disk.
    if (read && !m_recoveryTarget.empty())
        m_recoveryTarget = LibraryPlayback::recoveredPath(m_recoveryTarget, read->report).value_or(m_recoveryTarget);
    if (generation != m_passGeneration || m_passAgain) {
        reload();
        return;
    }
    if (read) {
        m_lastStamp = std::move(stamp);
        applyRefresh(*read, edits);
    } else {
        // The next tick tries again.
        m_lastStamp.reset();
        m_message = std::move(failure);
        emit changed();
    }
    for (const auto& then : std::exchange(m_afterPass, {}))
        then();
}

void LibraryPageModel::compareWithShown(RefreshRead& read)
{
    // Most passes find the library as the page shows it: the view is compared here, beside the
    // main thread, and the copy read is let go here too.
    read.unchanged = read.shownBefore && read.library == *read.shownBefore;
    if (read.unchanged)
        read.library = {};
}

void LibraryPageModel::applyRefresh(RefreshRead& read, std::uint64_t edits)
{
    const TakeLayout::Report& report = read.report;
    if (read.queueFollowed)
        m_services.notifications.post(std::string(ShareConstants::uploadNotification));
    if (m_opened) {
        if (std::optional<std::string> moved = report.destination(m_opened->path))
            m_opened->path = *moved;
    }
    if (std::optional<std::string> moved = report.destination(m_namingPath))
        m_namingPath = *moved;
    for (std::string& picked : m_pickedTakes)
        picked = report.destination(picked).value_or(picked);
    // A pass that found everything as the browse column shows it leaves the page as it is: the
    // window is not drawn again for nothing each time the page opens. The player pane reads the
    // open take's files at each draw, so while a take is open every pass draws it again.
    const bool moved = !report.current.empty() || read.queueFollowed;
    // The move log's note: a log that was replaced is said apart, with its Dismiss.
    std::string layoutProblem = report.keptCopy ? std::string() : report.problem;
    std::string replacedLog
        = report.keptCopy && !isDismissedCopy(*m_services.defaults, *report.keptCopy) ? report.problem : std::string();
    // A catalog edit of the page since the pass began, or one still being written, holds the newer
    // view; the next pass reads on.
    const bool current = edits == m_libraryEdits && !m_writer.writing();
    // The shown view stays while the pass read just what it holds, and with it the page's order,
    // counts and cards.
    const bool unchanged = current && read.unchanged && read.shownBefore == m_library;
    const bool same = m_loaded && !moved && !m_opened && unchanged
        && read.uploads == m_uploads && read.uploadQueueProblem == m_uploadQueueProblem
        && layoutProblem == m_layoutProblem && replacedLog == m_replacedLogNote
        && read.dataFolderLost == m_dataFolderLost;
    m_replacedLogCopy = report.keptCopy;
    if (same)
        return;
    const bool first = !m_loaded;
    if (m_services.thumbs)
        m_services.thumbs->keepDates(std::move(read.dates));
    if (unchanged)
        m_loaded = true;
    else if (current)
        setLibrary(std::move(read.library));
    else
        m_lastStamp.reset();
    // The storage line is of the library's folder, known from the first read on.
    if (first && m_shown)
        readStorage();
    m_uploads = std::move(read.uploads);
    m_uploadQueueProblem = std::move(read.uploadQueueProblem);
    m_layoutProblem = std::move(layoutProblem);
    m_dataFolderLost = std::move(read.dataFolderLost);
    m_replacedLogNote = std::move(replacedLog);
    // A damaged stored file is said once in the log too, for whoever reads it after the fact.
    std::string note = pageNote();
    if (!m_replacedLogNote.empty())
        note.append(note.empty() ? "" : "\n").append(m_replacedLogNote);
    if (note != m_loggedNote) {
        if (!note.empty())
            Log::write("Library: " + note);
        m_loggedNote = std::move(note);
    }
    syncNamingDraft();
    if (const LibraryTake* named = takeAt(m_namingPath); named && m_opened && m_opened->path == named->path) {
        std::string title = LibraryRename::shownTitle(named->path, named->title, TimeZone::current());
        if (title != m_opened->title)
            m_opened->title = std::move(title);
    }
    emit changed();
}

void LibraryPageModel::showLibrary(LibraryView view)
{
    setLibrary(std::move(view));
    ++m_libraryEdits;
}

void LibraryPageModel::setLibrary(LibraryView view)
{
    // Whoever lets go of a view last (the page, a card list, a pass), it is freed beside the main
    // thread: freeing 100,000 takes there would hold the window, and a quit behind it.
    m_library = std::shared_ptr<const LibraryView>(new LibraryView(std::move(view)),
        [](const LibraryView* gone) { BackgroundTasks::release(std::unique_ptr<const LibraryView>(gone)); });
    m_loaded = true;
    ++m_libraryVersion;
    prepareSpare();
}

void LibraryPageModel::prepareSpare()
{
    m_spareOf.reset();
    BackgroundTasks::release(std::exchange(m_spareTakes, {}));
    if (!makesSpare(*m_library))
        return;
    const QPointer<LibraryPageModel> self(this);
    BackgroundTasks& background = m_services.background ? *m_services.background : BackgroundTasks::detached();
    MainExecutor& main = m_services.mainExecutor ? *m_services.mainExecutor : QtMainExecutor::shared();
    background.launch([self, &main, view = m_library] {
        if (BackgroundTasks::unreadWorkStop().stop_requested())
            return;
        auto takes = std::make_shared<std::vector<LibraryTake>>(view->takes);
        main.post([self, view, takes] {
            if (!self || self->m_library != view) {
                BackgroundTasks::release(std::move(*takes));
                return;
            }
            self->m_spareOf = view;
            self->m_spareTakes = std::move(*takes);
            self->landWritten();
        });
    });
}

std::optional<std::size_t> LibraryPageModel::takeIndex(const std::string& path) const
{
    (void)takeAt(path);
    return m_found->index;
}

// Touched only by the writer's jobs, which run one at a time.
struct LibraryPageModel::WrittenMoves {
    std::vector<TakeLayout::Move> moves;

    // Where an earlier filing put the take at `path`, when nothing stands there any more.
    [[nodiscard]] std::string follow(const std::string& path, const FileManager& files) const
    {
        return files.exists(path) ? path : TakeLayout::rewritten(path, moves);
    }
    [[nodiscard]] std::vector<std::string> follow(std::vector<std::string> paths, const FileManager& files) const
    {
        for (std::string& path : paths)
            path = follow(path, files);
        return paths;
    }
};

// The view but its takes, for an edit of a few takes that the page shows before the catalog holds it.
static LibraryView besideTakes(const LibraryView& view)
{
    LibraryView beside;
    beside.folders = view.folders;
    beside.categories = view.categories;
    beside.trash = view.trash;
    beside.recovery = view.recovery;
    beside.kits = view.kits;
    beside.prompter = view.prompter;
    beside.shortcuts = view.shortcuts;
    beside.currentProjectID = view.currentProjectID;
    beside.storageFolder = view.storageFolder;
    beside.note = view.note;
    beside.readOnly = view.readOnly;
    return beside;
}

void LibraryPageModel::write(std::function<CatalogWriter::Landed()> edit)
{
    const QPointer<LibraryPageModel> self(this);
    m_writer.write(
        [self, edit = std::move(edit)]() -> CatalogWriter::Landed {
            CatalogWriter::Landed landed = edit();
            return [self, landed = std::move(landed)]() mutable {
                if (!self)
                    return;
                self->m_landings.push_back(std::move(landed));
                self->landWritten();
            };
        },
        [self](const std::exception& error) {
            if (self)
                self->writeFailed(error);
        });
}

void LibraryPageModel::landWritten()
{
    // A landing shows what the catalog now holds in a new view of the takes: in a big library it
    // waits for the spare copy of the shown view, rather than copying every take on the main thread
    // while the copy of the last edit is still being made beside it.
    while (!m_landings.empty() && (!makesSpare(*m_library) || m_spareOf == m_library)) {
        const CatalogWriter::Landed landed = std::move(m_landings.front());
        m_landings.pop_front();
        ++m_libraryEdits;
        if (landed)
            landed();
    }
}

void LibraryPageModel::writeFailed(const std::exception& error)
{
    fail(error);
    Log::write("Library: " + m_message);
    // What the page showed of the edit goes: the list is read again as the disk holds it.
    m_lastStamp.reset();
    reload();
    emit changed();
}

void LibraryPageModel::followUploads()
{
    const std::vector<UploadJob> before = m_uploads;
    const std::string problem = m_uploadQueueProblem;
    readUploads();
    if (m_uploads != before || m_uploadQueueProblem != problem)
        emit changed();
}

void LibraryPageModel::showEdited(LibraryView written, const LibraryTakeEdits& edits, std::vector<LibraryTake> rows)
{
    assert(rows.size() == edits.changed.size() && "a row for each changed take");
    const std::shared_ptr<const LibraryView> before = m_library;
    std::vector<LibraryTake> takes;
    if (m_spareOf == before) {
        takes = std::move(m_spareTakes);
        for (auto removed = edits.removed.rbegin(); removed != edits.removed.rend(); ++removed)
            takes.erase(takes.begin() + static_cast<std::ptrdiff_t>(*removed));
    } else {
        takes.reserve(before->takes.size() - edits.removed.size());
        std::size_t removed = 0;
        for (std::size_t index = 0; index < before->takes.size(); ++index) {
            if (removed < edits.removed.size() && edits.removed[removed] == index) {
                ++removed;
                continue;
            }
            takes.push_back(before->takes[index]);
        }
    }
    m_spareOf.reset();
    for (std::size_t each = 0; each < edits.changed.size(); ++each) {
        if (const std::optional<std::size_t> later = LibraryCollections::editedIndex(edits, edits.changed[each]))
            takes[*later] = std::move(rows[each]);
    }
    // The catalog's own rows are let go beside the main thread.
    BackgroundTasks::release(std::exchange(written.takes, std::move(takes)));
    // What was worked out for the view before, under the dates and the cutoff of now, is carried
    // over; anything else is worked out anew when asked.
    Basis then = basis();
    const bool countsHeld = then.dates && m_countsBasis && m_countsBasis->library == then.library
        && m_countsBasis->dates == then.dates;
    if (m_collection.kind != LibraryCollection::Kind::recent)
        then.cutoff = {};
    const bool shownHeld = m_shownTakes && m_shownTakes->library == before && then.dates && m_shownBasis == then
        && m_shownCollection == m_collection && m_shownFilters == filters();
    const bool tagsHeld = m_tagsVersion == then.library;
    const std::optional<FoundTake> found = m_found && m_found->version == then.library ? m_found : std::nullopt;
    showLibrary(std::move(written));
    // The take last looked for (the open or the named one, most often the one edited) is where the
    // edit put it, under the path it has now: the next look needs no walk of the takes.
    if (found && found->index) {
        if (const std::optional<std::size_t> later = LibraryCollections::editedIndex(edits, *found->index))
            m_found = FoundTake {m_libraryVersion, m_library->takes[*later].path, later};
    }
    if (tagsHeld) {
        m_tagCounts = LibraryCollections::retagged(std::move(m_tagCounts), *before, *m_library, edits);
        m_tagsVersion = m_libraryVersion;
    }
    const TakeDate cutoff = LibraryCollections::recentCutoff(m_services.now());
    if (shownHeld) {
        auto made = std::make_shared<ShownTakes>();
        made->library = m_library;
        std::vector<const LibraryTake*> placed;
        made->takes = LibraryCollections::reshownTakes(m_shownTakes->takes, *before, *m_library, edits, m_collection,
            m_shownFilters, m_services.takeDates, cutoff, &placed);
        // The added-up length follows the same takes.
        if (m_services.thumbs) {
            std::vector<std::string> gone;
            for (const std::vector<std::size_t>* touched : {&edits.changed, &edits.removed}) {
                for (const std::size_t index : *touched)
                    gone.push_back(before->takes[index].path);
            }
            std::vector<std::string> came;
            for (const LibraryTake* take : placed)
                came.push_back(take->path);
            m_shownLength.follow(m_shownTakes, made, gone, came, *m_services.thumbs);
        }
        m_shownTakes = std::move(made);
        m_shownBasis->library = m_libraryVersion;
        m_shownBasis->dates = m_services.datesVersion();
    }
    if (countsHeld) {
        m_counts = LibraryCollections::recounted(std::move(m_counts), *before, *m_library, edits, m_services.takeDates,
            cutoff);
        m_countsBasis = basis();
    }
}

void LibraryPageModel::openPendingRecovery()
{
    if (!m_recovery || !CaptureDesk::consumesRecoveryOpen(m_windowID, m_recovery->openWindow()))
        return;
    const std::string path = m_recovery->openPath();
    if (path.empty())
        return;
    m_recovery->setOpen("", std::nullopt);
    // The pass may move the take while it follows the migration: the request follows it there.
    m_recoveryTarget = trimmed(path);
    reload([this] {
        const std::string target = std::exchange(m_recoveryTarget, std::string());
        for (const LibraryTake& take : m_library->takes) {
            if (take.path == target) {
                openTake(take);
                return;
            }
        }
        m_message = "That take is not in the library.";
        emit changed();
    });
}

// --- Collections and filters. ---

LibraryFilters LibraryPageModel::filters() const
{
    return {m_tagQuery, m_categoryFilter, m_transcriptQuery, m_newestFirst};
}

LibraryPageModel::Basis LibraryPageModel::basis() const
{
    const TakeDate cutoff = LibraryCollections::recentCutoff(m_services.now());
    return {m_libraryVersion,
        m_services.datesVersion ? std::optional(m_services.datesVersion()) : std::nullopt,
        std::chrono::floor<std::chrono::seconds>(cutoff.time_since_epoch())};
}

const LibraryCollections::Counts& LibraryPageModel::counts() const
{
    Basis now = basis();
    if (now.dates && m_countsBasis == now)
        return m_counts;
    // The cutoff moves every second: only the recent count follows it.
    if (now.dates && m_countsBasis && m_countsBasis->library == now.library && m_countsBasis->dates == now.dates) {
        m_counts.setCutoff(LibraryCollections::recentCutoff(m_services.now()));
        m_countsBasis = now;
        return m_counts;
    }
    m_counts = LibraryCollections::counts(*m_library, m_services.takeDates, LibraryCollections::recentCutoff(m_services.now()));
    // Reading the dates may have moved their version: the counts hold from here on.
    now.dates = m_services.datesVersion ? std::optional(m_services.datesVersion()) : std::nullopt;
    m_countsBasis = now;
    return m_counts;
}

std::shared_ptr<const ShownTakes> LibraryPageModel::shown() const
{
    Basis now = basis();
    // Only the recent collection depends on the cutoff.
    if (m_collection.kind != LibraryCollection::Kind::recent)
        now.cutoff = {};
    const LibraryFilters chosen = filters();
    if (m_shownTakes && now.dates && m_shownBasis == now && m_shownCollection == m_collection && m_shownFilters == chosen)
        return m_shownTakes;
    auto made = std::make_shared<ShownTakes>();
    made->library = m_library;
    made->takes = LibraryCollections::shownTakes(*m_library, m_collection, chosen, m_services.takeDates,
        LibraryCollections::recentCutoff(m_services.now()));
    now.dates = m_services.datesVersion ? std::optional(m_services.datesVersion()) : std::nullopt;
    m_shownBasis = now;
    m_shownCollection = m_collection;
    m_shownFilters = chosen;
    m_shownTakes = std::move(made);
    return m_shownTakes;
}

std::string LibraryPageModel::collectionTitle() const
{
    return LibraryCollections::collectionTitle(*m_library, m_collection);
}

std::string LibraryPageModel::storageFolderText() const
{
    return LibraryPageTexts::storageFolder(m_library->storageFolder, m_services.userHome);
}

std::vector<std::string> LibraryPageModel::liveTags() const
{
    if (m_tagsVersion != m_libraryVersion) {
        m_tagCounts = LibraryCollections::tagCounts(*m_library);
        m_tagsVersion = m_libraryVersion;
    }
    return LibraryCollections::liveTags(m_tagCounts);
}

void LibraryPageModel::choose(const LibraryCollection& collection)
{
    m_collection = collection;
    if (m_opened)
        closeTake();
    emit changed();
}

void LibraryPageModel::setTagQuery(std::string tag)
{
    m_tagQuery = std::move(tag);
    emit changed();
}

void LibraryPageModel::toggleTag(const std::string& tag)
{
    setTagQuery(m_tagQuery == tag ? std::string() : tag);
}

void LibraryPageModel::setCategoryFilter(std::string id)
{
    m_categoryFilter = std::move(id);
    emit changed();
}

void LibraryPageModel::toggleCategory(const std::string& id)
{
    setCategoryFilter(m_categoryFilter == id ? std::string() : id);
}

void LibraryPageModel::setTranscriptQuery(std::string query)
{
    m_transcriptQuery = std::move(query);
    emit changed();
}

void LibraryPageModel::clearFilters()
{
    m_transcriptQuery.clear();
    m_tagQuery.clear();
    m_categoryFilter.clear();
    emit changed();
}

void LibraryPageModel::setGrid(bool grid)
{
    m_grid = grid;
    emit changed();
}

void LibraryPageModel::setNewestFirst(bool newestFirst)
{
    m_newestFirst = newestFirst;
    emit changed();
}

// --- Takes. ---

std::string LibraryPageModel::shownTitle(const LibraryTake& take) const
{
    return LibraryRename::shownTitle(take.path, take.title, TimeZone::current());
}

std::string LibraryPageModel::takeLine(const LibraryTake& take) const
{
    return LibraryPageTexts::takeLine(*m_library, take, shownTitle(take));
}

std::vector<UploadJob> LibraryPageModel::shownJobs(const std::string& path) const
{
    return UploadQueue::shown(path, LibraryShare::base(m_baseURL), ShareDesk::accountKey(paths(), m_services.fileManager),
        m_uploads);
}

bool LibraryPageModel::linked(const std::string& path) const
{
    return std::any_of(m_uploads.begin(), m_uploads.end(), [&path](const UploadJob& job) {
        return job.path == path && job.shareLink && !job.shareLink->empty();
    });
}

std::vector<LibraryPageTexts::TrackLine> LibraryPageModel::openTrackLines() const
{
    const LibraryTake* take = m_opened ? takeAt(m_opened->path) : nullptr;
    if (!take)
        return {};
    return LibraryPageTexts::trackLines(*take, [this](const std::string& path) {
        return m_services.fileManager.isRegularFile(path);
    });
}

void LibraryPageModel::openTake(const LibraryTake& take)
{
    const bool exists = m_services.fileManager.exists(take.path);
    auto opening = LibraryPlayback::open(take.path, m_library->takes, exists);
    if (const auto* refused = std::get_if<LibraryError>(&opening)) {
        m_message = refused->what();
        emit changed();
        return;
    }
    const std::optional<std::string> before
        = m_opened ? std::optional<std::string>(m_opened->path) : std::nullopt;
    const LibraryPlayback::Opened opened = std::get<LibraryPlayback::Opened>(opening);
    // A movie that cannot be played is named, so the still player is not taken for a paused one.
    const std::optional<std::string> unreadable = MovieFile::problem(opened.path);
    m_message = unreadable.value_or(std::string());
    if (unreadable)
        Log::write("Library: " + *unreadable);
    m_opened = opened;
    m_namingPath = take.path;
    m_nameDraft = take.title;
    m_nameLoaded = take.title;
    // A reverse run or frame steps of the previous take end with it.
    m_transport->pause(m_services.player);
    m_transport->forgetStep();
    m_services.player.replace(std::filesystem::path(opened.path));
    m_services.player.setVolume(m_loudness);
    const TakeSpeedStep start = TakeSpeed::openingLibraryTake(LibraryPlayback::beginsPlaying(opened));
    m_menuRate = start.speed.value;
    // Through the transport, so that it reads playing at the opening speed and the first L doubles it.
    if (start.playing) {
        m_transport->play(start.speed.value, m_services.player);
    } else {
        m_services.player.setRate(start.speed.value);
        m_services.player.pause();
    }
    if (before != std::optional<std::string>(opened.path))
        openedPathChanged(before);
    emit changed();
}

void LibraryPageModel::closeTake()
{
    m_transport->pause(m_services.player);
    m_transport->forgetStep();
    m_menuRate = 1.0f;
    m_services.player.removeItem();
    const bool wasOpen = m_opened.has_value();
    m_opened.reset();
    if (wasOpen)
        openedPathChanged(std::nullopt);
    emit changed();
}

void LibraryPageModel::openedPathChanged(const std::optional<std::string>&)
{
    m_libraryClicks = m_opened ? TakeEditor::recordedClicks(m_opened->path, m_services.fileManager)
                               : std::vector<ClickEvent>();
    m_libraryTimelineNotice = m_opened ? TakeEditor::timelineNotice(m_opened->path, m_services.fileManager) : std::string();
    try {
        m_libraryMotion = m_opened ? TakeEditor::motionPicture(m_opened->path, m_services.fileManager)
                                   : std::vector<MotionInstance>();
    } catch (const std::exception&) {
        // An unreadable motion file draws no presets; the take still plays.
        m_libraryMotion.clear();
    }
    m_libraryStep.clear();
    const std::string openPath = m_opened ? m_opened->path : std::string();
    const LibraryShare::ShownLink shown = LibraryShare::appeared(m_linkedPath, openPath, m_shareNote, m_watchLink);
    m_linkedPath = shown.linkedPath;
    m_shareNote = shown.note;
    m_watchLink = shown.watchLink;
    if (m_linkedPath.empty()) {
        m_sharing = false;
        ++m_shareToken;
    }
    followClickLoop();
}

void LibraryPageModel::followClickLoop()
{
    // Click steps follow a take's player: with none open the page polls nothing.
    if (m_shown && m_opened) {
        if (!m_clickLoop->isActive())
            m_clickLoop->start();
        return;
    }
    m_clickLoop->stop();
}

void LibraryPageModel::togglePick(const std::string& path)
{
    m_pickedTakes = LibraryTag::toggle(m_pickedTakes, path);
    emit changed();
}

void LibraryPageModel::clearPicks()
{
    m_pickedTakes.clear();
    emit changed();
}

void LibraryPageModel::nameTake(const LibraryTake& take, bool renaming)
{
    m_namingPath = take.path;
    m_nameDraft = take.title;
    m_nameLoaded = take.title;
    if (renaming)
        m_renaming = true;
    emit changed();
}

void LibraryPageModel::setRenaming(bool renaming)
{
    m_renaming = renaming;
    emit changed();
}

void LibraryPageModel::renameNamedTake()
{
    const std::string path = m_namingPath;
    if (path.empty())
        return;
    // The name shows at once: the view keeps what the disk told it but the take's title. The
    // catalog's write (a second or more in a library of 100,000 takes) runs beside the main thread,
    // and the upload queue's titles follow it there. The rule keeps the trimmed name; the edit's
    // view is of the offers alone, not of the catalog's every row.
    const std::string saved = trimmed(m_nameDraft);
    LibraryTakeEdits edits;
    std::vector<LibraryTake> rows;
    if (const std::optional<std::size_t> index = takeIndex(path)) {
        edits.changed.push_back(*index);
        rows.push_back(m_library->takes[*index]);
        rows.back().title = saved;
    }
    showEdited(besideTakes(*m_library), edits, std::move(rows));
    write([paths = paths(), &files = m_services.fileManager, queued = path, draft = m_nameDraft, saved,
              moved = m_writtenMoves, self = QPointer<LibraryPageModel>(this)]() -> CatalogWriter::Landed {
        const std::string path = moved->follow(queued, files);
        BackgroundTasks::release(LibraryDesk::edit(paths, files, {},
            [&](nlohmann::json& catalog) { LibraryRules::renameTake(catalog, path, draft); }, LibraryScope::offers));
        try {
            UploadDesk::retitle(path, saved, paths, files);
        } catch (const std::exception&) {
            // A queue that cannot be rewritten keeps its old titles; the rename itself stands.
        }
        return [self] { self->followUploads(); };
    });
    m_nameDraft = saved;
    m_nameLoaded = saved;
    m_message = LibraryRename::notice(saved);
    if (m_opened && m_opened->path == path)
        m_opened->title = LibraryRename::shownTitle(path, saved, TimeZone::current());
    emit changed();
}

void LibraryPageModel::syncNamingDraft()
{
    if (m_namingPath.empty())
        return;
    const LibraryTake* take = takeAt(m_namingPath);
    if (!take || m_nameDraft != m_nameLoaded)
        return;
    m_nameDraft = take->title;
    m_nameLoaded = take->title;
}

// --- Folders, categories, filing. ---

void LibraryPageModel::setAddingFolder(bool adding)
{
    m_addingFolder = adding;
    emit changed();
}

void LibraryPageModel::addFolder()
{
    try {
        showLibrary(LibraryDesk::addFolder(paths(), m_folderName, "", m_services.fileManager));
        m_message = m_library->note;
    } catch (const std::exception& error) {
        fail(error);
    }
    emit changed();
}

void LibraryPageModel::submitFolder()
{
    addFolder();
    m_folderName.clear();
    m_addingFolder = false;
    emit changed();
}

void LibraryPageModel::moveSelected(const std::string& folderID)
{
    if (!LibraryMove::canMove(m_pickedTakes, folderID))
        return;
    LibraryFolder folder {folderID, folderID, ""};
    for (const LibraryFolder& each : m_library->folders) {
        if (each.id == folderID) {
            folder = each;
            break;
        }
    }
    fileTakes(m_pickedTakes, folder);
}

void LibraryPageModel::moveNamedTake(const LibraryFolder& folder)
{
    if (m_namingPath.empty())
        return;
    fileTakes({m_namingPath}, folder);
}

void LibraryPageModel::fileTakes(const std::vector<std::string>& picked, const LibraryFolder& folder)
{
    // The takes show in the folder at once; their files move, and the catalog is written, beside
    // the main thread. Where the files went shows when that lands.
    LibraryTakeEdits edits;
    std::vector<LibraryTake> rows;
    std::vector<std::size_t> indexes;
    for (const std::string& path : picked) {
        if (const std::optional<std::size_t> index = takeIndex(path))
            indexes.push_back(*index);
    }
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (const std::size_t index : indexes) {
        edits.changed.push_back(index);
        rows.push_back(m_library->takes[index]);
        rows.back().folderID = folder.id;
        rows.back().projectID = folder.projectID;
    }
    showEdited(besideTakes(*m_library), edits, std::move(rows));
    write([paths = paths(), &files = m_services.fileManager, queued = picked, folderID = folder.id,
              moved = m_writtenMoves, self = QPointer<LibraryPageModel>(this)]() -> CatalogWriter::Landed {
        const std::vector<std::string> picked = moved->follow(queued, files);
        LibraryFiling filing = LibraryDesk::fileSelection(paths, picked, folderID, files, LibraryScope::offers,
            /*followSequences=*/false);
        moved->moves.insert(moved->moves.end(), filing.moves.begin(), filing.moves.end());
        // The filed takes' rows, as the catalog just written holds them (the transaction kept it
        // beside its bytes, so nothing is parsed again). A take it does not show has none.
        std::vector<LibraryTake> landed(picked.size());
        const SharedCatalogRead written = LibraryDesk::readSharedCatalog(LibraryDesk::catalogURL(paths, files), files);
        for (std::size_t each = 0; written.document && each < picked.size(); ++each) {
            if (std::optional<LibraryTake> row
                = LibraryDesk::take(*written.document, TakeLayout::rewritten(picked[each], filing.moves)))
                landed[each] = std::move(*row);
        }
        return [self, picked, moves = std::move(filing.moves), landed = std::move(landed)]() mutable {
            self->landFiling(picked, moves, std::move(landed));
        };
    });
    m_message = LibraryMove::notice(LibraryCollections::folderButtonLabel(folder));
    emit changed();
}

void LibraryPageModel::landFiling(const std::vector<std::string>& filed, const std::vector<TakeLayout::Move>& moves,
    std::vector<LibraryTake> rows)
{
    // Each filed take's row is the catalog's, at its new path; it keeps the words the disk gave it.
    std::vector<std::pair<std::size_t, LibraryTake>> edited;
    for (std::size_t each = 0; each < filed.size(); ++each) {
        const std::optional<std::size_t> index = takeIndex(filed[each]);
        if (!index || rows[each].path.empty())
            continue;
        LibraryTake take = std::move(rows[each]);
        take.transcript = m_library->takes[*index].transcript;
        if (take != m_library->takes[*index])
            edited.emplace_back(*index, std::move(take));
    }
    std::sort(edited.begin(), edited.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    LibraryTakeEdits edits;
    std::vector<LibraryTake> landed;
    for (auto& [index, take] : edited) {
        if (!edits.changed.empty() && edits.changed.back() == index)
            continue;
        edits.changed.push_back(index);
        landed.push_back(std::move(take));
    }
    if (!edits.changed.empty())
        showEdited(besideTakes(*m_library), edits, std::move(landed));
    if (moves.empty()) {
        if (!edits.changed.empty())
            emit changed();
        return;
    }
    followSequences(moves);
    try {
        (void)UploadDesk::followMoves(moves, paths(), m_services.fileManager);
    } catch (const std::exception&) {
        // The queue keeps its old paths; the filing itself stands.
    }
    readUploads();
    const LibraryWindowPaths held {m_opened ? m_opened->path : std::string(), m_namingPath, m_pickedTakes};
    const LibraryWindowPaths moved = held.following(moves);
    m_namingPath = moved.naming;
    m_pickedTakes = moved.picked;
    // The watch link and a running share belong to the take, wherever its file now lies.
    if (!m_linkedPath.empty())
        m_linkedPath = TakeLayout::rewritten(m_linkedPath, moves);
    if (m_opened)
        retargetOpenTake(moved.opened);
    if (const auto notice = LibraryFilingBus::publish(m_filingToken, moves, m_services.notifications)) {
        m_seenFilings.insert(notice->id);
        m_filingCursor = notice->id;
    }
    emit changed();
}

void LibraryPageModel::followSequences(std::vector<TakeLayout::Move> moves)
{
    if (moves.empty())
        return;
    // It reads every take's edits: seconds in a big library, beside the main thread. It writes
    // what the user made, so a quit waits for it.
    BackgroundTasks& background = m_services.background ? *m_services.background : BackgroundTasks::detached();
    const std::filesystem::path root = LibraryDesk::storageFolder(paths(), m_services.fileManager);
    background.launch([moves = std::move(moves), root, &files = m_services.fileManager] {
        try {
            (void)EditSequence::followMoves(moves, root, files);
        } catch (const std::exception& error) {
            Log::write("Library: the sequences did not follow a filing: " + std::string(error.what()));
        }
    });
}

void LibraryPageModel::followOtherFilings()
{
    if (!m_filingReady)
        return;
    const std::vector<LibraryFilingBus::Notice> pending
        = LibraryFilingBus::pending(m_filingToken, m_seenFilings, m_filingCursor);
    if (pending.empty())
        return;
    LibraryWindowPaths held {m_opened ? m_opened->path : std::string(), m_namingPath, m_pickedTakes};
    std::vector<TakeLayout::Move> moves;
    for (const LibraryFilingBus::Notice& notice : pending) {
        m_seenFilings.insert(notice.id);
        m_filingCursor = notice.id;
        held = held.following(notice.moves);
        moves.insert(moves.end(), notice.moves.begin(), notice.moves.end());
    }
    try {
        (void)UploadDesk::followMoves(moves, paths(), m_services.fileManager);
    } catch (const std::exception&) {
        // As in landFiling(): the queue keeps its old paths.
    }
    readUploads();
    showLibrary(LibraryDesk::load(paths(), m_services.fileManager));
    m_namingPath = held.naming;
    m_pickedTakes = held.picked;
    if (!m_linkedPath.empty())
        m_linkedPath = TakeLayout::rewritten(m_linkedPath, moves);
    syncNamingDraft();
    if (m_opened)
        retargetOpenTake(held.opened);
    emit changed();
}

void LibraryPageModel::retargetOpenTake(const std::string& path)
{
    if (!m_opened || path == m_opened->path)
        return;
    MediaPlayer& player = m_services.player;
    const LibraryPlayback::Resume resume
        = LibraryPlayback::Resume::afterMove(player.currentTime(), player.rate(), /*valid=*/player.item() != 0);
    const LibraryTake* take = takeAt(path);
    std::string title = take ? LibraryRename::shownTitle(path, take->title, TimeZone::current()) : m_opened->title;
    m_opened = LibraryPlayback::Opened {path, std::move(title)};
    // Forward play resumes at its rate on the new file; a reverse run ends with the old one.
    m_transport->halt();
    m_transport->forgetStep();
    player.pause();
    player.replace(std::filesystem::path(path));
    const float rate = resume.rate;
    if (resume.seek) {
        const QPointer<LibraryPageModel> self(this);
        player.seek(resume.seconds, [self, rate](MediaPlayer::ItemId, bool) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, rate] {
                if (self && rate > 0)
                    self->m_services.player.setRate(rate);
            });
        });
    } else if (rate > 0) {
        player.setRate(rate);
    }
}

void LibraryPageModel::setAddingCategory(bool adding)
{
    m_addingCategory = adding;
    emit changed();
}

void LibraryPageModel::submitCategory()
{
    addCategory();
    m_categoryName.clear();
    m_addingCategory = false;
    emit changed();
}

void LibraryPageModel::addCategory()
{
    try {
        showLibrary(LibraryDesk::addCategory(paths(), m_categoryName, m_services.fileManager));
        m_message = m_library->note;
    } catch (const std::exception& error) {
        fail(error);
    }
    emit changed();
}

void LibraryPageModel::trashOpenProject()
{
    const std::string id = trimmed(m_library->currentProjectID);
    if (id.empty())
        return;
    try {
        showLibrary(LibraryDesk::trashProject(paths(), id, m_services.fileManager));
        m_message = "Moved the project to Trash. The movies stay on disk.";
    } catch (const std::exception& error) {
        fail(error);
    }
    emit changed();
}

// --- Bulk actions. ---

void LibraryPageModel::setTagging(bool tagging)
{
    m_tagging = tagging;
    emit changed();
}

void LibraryPageModel::tagSelected()
{
    if (!LibraryTag::canTag(m_pickedTakes, m_bulkTag))
        return;
    LibraryView view = *m_library;
    try {
        for (const std::string& path : m_pickedTakes)
            view = LibraryDesk::addTag(paths(), path, m_bulkTag, m_services.fileManager);
    } catch (const std::exception& error) {
        fail(error);
        emit changed();
        return;
    }
    showLibrary(std::move(view));
    m_message = LibraryTag::notice(m_bulkTag);
    m_bulkTag.clear();
    emit changed();
}

void LibraryPageModel::trashSelectedTakes()
{
    if (!LibraryTrashSelected::canTrash(m_pickedTakes))
        return;
    const std::string openPath = m_opened ? m_opened->path : std::string();
    const std::string namedPath = m_namingPath;
    trashTakes(m_pickedTakes);
    const std::vector<std::string> batch = std::exchange(m_pickedTakes, {});
    if (LibraryTrashSelected::drops(openPath, batch))
        closeTake();
    if (LibraryTrashSelected::drops(namedPath, batch)) {
        m_namingPath.clear();
        m_nameDraft.clear();
        m_nameLoaded.clear();
    }
    m_message = LibraryTrashSelected::notice();
    emit changed();
}

void LibraryPageModel::trashTakes(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    // The takes leave the list at once; the trash shows them once the catalog holds them.
    LibraryTakeEdits edits;
    for (const std::string& path : paths) {
        if (const std::optional<std::size_t> index = takeIndex(path))
            edits.removed.push_back(*index);
    }
    std::sort(edits.removed.begin(), edits.removed.end());
    edits.removed.erase(std::unique(edits.removed.begin(), edits.removed.end()), edits.removed.end());
    showEdited(besideTakes(*m_library), edits, {});
    write([home = this->paths(), &files = m_services.fileManager, queued = paths, moved = m_writtenMoves,
              self = QPointer<LibraryPageModel>(this)]() -> CatalogWriter::Landed {
        // The edit's view is of the offers alone; the trash is read from the catalog as written.
        std::vector<LibraryTrash> trash;
        for (const std::string& path : moved->follow(queued, files)) {
            (void)LibraryDesk::edit(home, files, {}, [&](nlohmann::json& catalog) {
                (void)LibraryRules::trashTake(catalog, path);
                trash = LibraryDesk::trash(catalog);
            }, LibraryScope::offers);
        }
        return [self, trash = std::move(trash)]() mutable { self->landTrash(std::move(trash)); };
    });
}

void LibraryPageModel::landTrash(std::vector<LibraryTrash> trash)
{
    if (trash == m_library->trash)
        return;
    LibraryView written = besideTakes(*m_library);
    written.trash = std::move(trash);
    showEdited(std::move(written), {}, {});
    emit changed();
}

// --- Trash and storage. ---

void LibraryPageModel::readStorage()
{
    if (!m_services.volume)
        return;
    std::filesystem::path folder(m_library->storageFolder);
    std::error_code error;
    while (!std::filesystem::exists(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    const auto volume = m_services.volume(folder);
    if (!volume)
        return;
    const auto reading = LibraryPageTexts::storage(volume->first, volume->second);
    if (!reading)
        return;
    m_storageLine = reading->line;
    m_storageUsed = reading->used;
}

void LibraryPageModel::setConfirmingTrash(bool confirming)
{
    m_confirmingTrash = confirming;
    emit changed();
}

void LibraryPageModel::emptyTrash()
{
    m_confirmingTrash = false;
    try {
        showLibrary(LibraryDesk::emptyTrash(paths(), /*confirm=*/true, m_services.fileManager));
        m_message = m_library->note;
    } catch (const std::exception& error) {
        fail(error);
    }
    emit changed();
}

void LibraryPageModel::restoreTrash(const LibraryTrash& item)
{
    if (isBlank(item.id))
        return;
    try {
        const LibraryRestore restored = LibraryDesk::restore(paths(), item.id, m_services.fileManager);
        showLibrary(restored.view);
        m_message = LibraryTrashRestore::notice(restored.kind);
    } catch (const std::exception& error) {
        showLibrary(LibraryDesk::load(paths(), m_services.fileManager));
        fail(error);
    }
    emit changed();
}

// --- Clicks of the open take. ---

void LibraryPageModel::command(const std::string& word)
{
    // Only the focused window's page obeys, and only with a take open.
    if (!m_focused || !m_shown || !m_opened)
        return;
    if (word == "player-play")
        pressSpace();
    else if (word == "shuttle-forward" || word == "shuttle-reverse" || word == "shuttle-pause")
        shuttle(word);
    else if (word == "frame-back" || word == "frame-forward")
        m_transport->step(word == "frame-forward", m_services.player);
    else if (word == "seek-prev")
        stepLibraryClick("prev", true);
    else if (word == "seek-next")
        stepLibraryClick("next", true);
    else if (word == "player-prev")
        stepLibraryClick("prev", false);
    else if (word == "player-next")
        stepLibraryClick("next", false);
}

std::vector<ClickEvent> LibraryPageModel::visibleLibraryClicks() const
{
    std::vector<ClickEvent> shown;
    std::copy_if(m_libraryClicks.begin(), m_libraryClicks.end(), std::back_inserter(shown),
        [this](const ClickEvent& click) { return m_markerLegend.shows(click.kind); });
    return shown;
}

void LibraryPageModel::setMarkerLegend(const MarkerLegend& legend)
{
    m_markerLegend = legend;
    m_libraryStep.retitle(m_libraryClicks, m_markerLegend);
    emit changed();
}

std::uint64_t LibraryPageModel::libraryPlayheadMs() const
{
    const double seconds = m_services.player.currentTime();
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    return static_cast<std::uint64_t>(std::llround(seconds * 1000));
}

void LibraryPageModel::showLibraryClick(const ClickEvent& click, bool place)
{
    std::optional<std::string> caption = place
        ? TakeEditor::stepPlace(m_libraryClicks, click.id, ClickKindFilter::all, m_markerLegend)
        : std::nullopt;
    m_libraryStep.aim(click.id, click.timeMs, libraryPlayheadMs(), std::move(caption));
    m_transport->releaseReverse();
    m_transport->forgetStep();
    m_services.player.seek(static_cast<double>(click.timeMs) / 1000.0, {});
    emit changed();
}

void LibraryPageModel::stepLibraryClick(const std::string& direction, bool place)
{
    if (!m_opened)
        return;
    const std::uint64_t from = m_libraryStep.stepTime(libraryPlayheadMs());
    try {
        const ClickEvent click = TakeEditor::seekClick(m_opened->path, from, direction, m_libraryStep.id,
            ClickKindFilter::all, m_markerLegend, m_services.fileManager);
        showLibraryClick(click, place);
        m_message.clear();
    } catch (const std::exception& error) {
        fail(error);
    }
    emit changed();
}

void LibraryPageModel::zoomOnThisClick(const ClickEvent& click)
{
    if (!m_opened)
        return;
    try {
        if (auto write = TakeEditor::zoomOnThisClick(m_opened->path, click.id, m_services.fileManager)) {
            m_libraryClicks = write->saved;
            m_message.clear();
        }
    } catch (const std::exception& error) {
        fail(error);
    }
    emit changed();
}

void LibraryPageModel::observeClickStep()
{
    // The focus is read on every pass: a window focused after the section appeared must still end
    // its jumps.
    if (!m_focused || !m_opened)
        return;
    const LibraryClickStep before = m_libraryStep;
    m_libraryStep.observe(libraryPlayheadMs());
    if (m_libraryStep != before)
        emit changed();
}

// --- The player and its keys. ---

bool LibraryPageModel::reversing() const
{
    return m_transport->shuttle().reversing();
}

void LibraryPageModel::pressPlay(bool playing)
{
    if (playing)
        m_transport->pause(m_services.player);
    else
        m_transport->play(m_menuRate, m_services.player);
    emit changed();
}

void LibraryPageModel::pressSpace()
{
    if (const TakeSpeedStep step = m_transport->pressSpace(m_menuRate, m_services.player); step.playing)
        m_menuRate = step.speed.value;
    emit changed();
}

void LibraryPageModel::shuttle(const std::string& word)
{
    if (word == "shuttle-forward") {
        m_menuRate = m_transport->shuttleForward(m_services.player);
    } else if (word == "shuttle-reverse") {
        m_transport->reverse(m_services.player);
    } else if (word == "shuttle-pause") {
        m_transport->pause(m_services.player);
    } else {
        return;
    }
    emit changed();
}

void LibraryPageModel::pickRate(float rate, bool playing)
{
    m_menuRate = rate;
    if (playing)
        m_transport->play(rate, m_services.player);
    emit changed();
}

void LibraryPageModel::pickVolume(float level)
{
    m_loudness = TakeVolume::level(level);
    m_services.player.setVolume(m_loudness);
    emit changed();
}

Clipboard& LibraryPageModel::clipboard() const
{
    return m_services.clipboard ? *m_services.clipboard : Clipboard::standard();
}

Workspace& LibraryPageModel::workspace() const
{
    return m_services.workspace ? *m_services.workspace : Workspace::standard();
}

void LibraryPageModel::fileAction(bool reveal)
{
    if (!m_opened || m_opened->path.empty())
        return;
    const std::filesystem::path folder(m_library->storageFolder);
    m_message = reveal ? TakeFileActions::reveal(m_opened->path, folder, m_services.fileManager, workspace())
                       : TakeFileActions::copy(m_opened->path, folder, m_services.fileManager, clipboard());
    emit changed();
}

void LibraryPageModel::revealOpenTake()
{
    fileAction(true);
}

void LibraryPageModel::copyOpenTake()
{
    fileAction(false);
}

void LibraryPageModel::moveOpenTakeToTrash()
{
    if (!m_opened)
        return;
    const std::string path = m_opened->path;
    if (!LibraryMoveToTrash::canTrash(path))
        return;
    const std::string named = m_namingPath;
    trashTakes({path});
    closeTake();
    m_pickedTakes = LibraryMoveToTrash::keeping(m_pickedTakes, path);
    if (named == path) {
        m_namingPath.clear();
        m_nameDraft.clear();
        m_nameLoaded.clear();
    }
    m_message = LibraryMoveToTrash::notice();
    emit changed();
}

// --- Sharing. ---

UploadService& LibraryPageModel::uploadService() const
{
    return m_services.uploads ? *m_services.uploads : UploadService::shared();
}

ShareKitServices LibraryPageModel::shareKit() const
{
    ShareKitServices kit;
    // The centre outlives every page of its window; the kit only borrows it.
    kit.notifications = std::shared_ptr<NotificationCenter>(std::shared_ptr<void>(), &m_services.notifications);
    kit.clipboard = m_services.clipboard;
    kit.workspace = m_services.workspace;
    kit.background = m_services.background;
    kit.mainExecutor = m_services.mainExecutor;
    kit.makeTransport = m_services.makeTransport;
    if (UploadService* uploads = m_services.uploads)
        kit.resumeUploads = [uploads](const LegacyPaths& home) { uploads->resume(home); };
    return kit;
}

void LibraryPageModel::shareOpenTake()
{
    if (m_sharing) {
        m_shareNote = LibraryShare::alreadyRunning;
        emit changed();
        return;
    }
    if (!m_opened || isBlank(m_opened->path)) {
        m_shareNote = LibraryShare::noneSelected;
        m_watchLink.clear();
        emit changed();
        return;
    }
    const std::string base = LibraryShare::base(m_baseURL);
    if (isBlank(m_baseURL))
        m_baseURL = base;
    m_sharing = true;
    m_shareNote.clear();
    m_watchLink.clear();
    const int token = ++m_shareToken;
    const std::string source = m_opened->path;
    std::shared_ptr<ShareTransport> transport = m_services.makeTransport
        ? m_services.makeTransport()
        : std::make_shared<CurlShareTransport>();
    // The executor is reached here, on the main thread, so that it is made there.
    MainExecutor& main = m_services.mainExecutor ? *m_services.mainExecutor : QtMainExecutor::shared();
    BackgroundTasks& background = m_services.background ? *m_services.background : BackgroundTasks::detached();
    const QPointer<LibraryPageModel> self(this);
    background.launch([self, token, source, base, desktop = m_desktopToken, email = m_email, home = paths(),
                          transport = std::move(transport), &main] {
        const LibraryShare::Outcome outcome
            = LibraryShare::run(source, base, desktop, email, home, *transport, FileManager::standard());
        main.post([self, token, source, outcome] {
            if (self)
                self->finishShare(token, source, outcome);
        });
    });
    emit changed();
}

void LibraryPageModel::finishShare(int token, const std::string& source, const LibraryShare::Outcome& outcome)
{
    const std::optional<std::string> open = m_opened ? std::optional(m_opened->path) : std::nullopt;
    const auto finish = LibraryShare::completed(token, m_shareToken, outcome, open, source, m_shareNote, m_watchLink);
    if (!finish)
        return;
    m_sharing = finish->busy;
    m_shareNote = finish->note;
    m_watchLink = finish->watchLink;
    if (!m_watchLink.empty()) {
        // xclip holds the selection for a moment before it answers: off the main thread.
        BackgroundTasks& background = m_services.background ? *m_services.background : BackgroundTasks::detached();
        MainExecutor& main = m_services.mainExecutor ? *m_services.mainExecutor : QtMainExecutor::shared();
        ShareLinkCopy::start(clipboard(), background, main, m_watchLink,
            [self = QPointer<LibraryPageModel>(this), link = m_watchLink](const std::optional<std::string>& failure) {
                if (!self || !failure || self->m_watchLink != link)
                    return;
                self->m_shareNote = ShareLinkActions::withCopyFailure(self->m_shareNote, *failure);
                emit self->changed();
            });
        m_services.notifications.post(std::string(ShareConstants::uploadNotification), {{"link", m_watchLink}});
    }
    m_linkedPath = LibraryShare::claim(open.value_or(""), source, m_watchLink);
    emit changed();
}

void LibraryPageModel::shareTake(const LibraryTake& take)
{
    const std::string base = LibraryShare::base(m_baseURL);
    if (isBlank(m_baseURL))
        m_baseURL = base;
    const std::string email = trimmed(m_email);
    uploadService().share(take.path, paths(), base, email.empty() ? std::nullopt : std::optional(email),
        m_services.fileManager);
    m_message = "Sharing " + LibraryRename::shownTitle(take.path, take.title, TimeZone::current());
    emit changed();
}

void LibraryPageModel::shareSelected()
{
    const std::vector<std::string> picked = m_pickedTakes;
    for (const std::string& path : picked) {
        if (const LibraryTake* take = takeAt(path))
            shareTake(*take);
    }
}

void LibraryPageModel::signInLibrary()
{
    const std::string base = LibraryShare::base(m_baseURL);
    std::optional<std::string> address;
    if (ShareDesk::signInReady(base))
        address = SignInLink::shared().begin(base);
    if (!address) {
        m_shareNote = ShareDesk::signInHelp(base);
        emit changed();
        return;
    }
    if (isBlank(m_baseURL))
        m_baseURL = base;
    if (const std::optional<std::string> refused = workspace().openURL(*address))
        m_shareNote = *refused;
    emit changed();
}

void LibraryPageModel::cancelUpload(const UploadJob& job)
{
    uploadService().cancel(job.id, paths(), m_services.fileManager);
    readUploads();
    emit changed();
}

void LibraryPageModel::revokeUpload(const UploadJob& job)
{
    uploadService().revoke(job.id, paths(), nullptr, m_services.fileManager);
}

void LibraryPageModel::recordTake()
{
    if (m_pages)
        m_pages->open(ShellSection::quick, m_windowID);
}

} // namespace ostrel
