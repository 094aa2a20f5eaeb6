// The state of one window's library page and the operations its regions run: the refresh that
// keeps it in step with the catalog, the take layout, the recovery journal, the upload queue and
// the other windows' filings; collections and filters; opening, naming, filing, tagging and
// trashing takes; the trash and the storage line. One model per window for the window's life:
// hiding the page pauses the player and stops the refresh, the open take stays.
//
// The refresh and the reload read the disk off the main thread, the first read of the library too
// (the model is made with an empty view and `loaded` false until that read lands). A rename, a
// filing and a trash show at once and are written beside the main thread, one after another in
// the order made (CatalogWriter); a write that fails shows its sentence in `message` and the page
// reads again what the disk holds. Every other catalog operation runs synchronously on the main
// thread with the data home and shows its failure sentence in `message`. Main thread only; nothing
// throws out of a member.
#pragma once

#include "Editor/MarkerLegend.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Library/CatalogWriter.hpp"
#include "Library/LibraryCollection.hpp"
#include "Library/LibraryPageTexts.hpp"
#include "Library/LibraryPlayback.hpp"
#include "Library/LibraryStamp.hpp"
#include "Library/LibraryView.hpp"
#include "Pages/Library/ShownLength.hpp"
#include "Pages/Library/ShownTakes.hpp"
#include "Playback/LibraryClickStep.hpp"
#include "Share/UploadJob.hpp"
#include "Support/NotificationCenter.hpp"
#include "Takes/ClickEvent.hpp"
#include "Takes/MotionSpec.hpp"
#include "Takes/TakeLayout.hpp"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

class QTimer;

namespace ostrel {

class BackgroundTasks;
class Clipboard;
class FileManager;
class MainExecutor;
class MediaPlayer;
class ShareTransport;
struct ShareKitServices;
class CaptureController;
class CatalogController;
class PageOpener;
class RecoveryController;
class TakeTransport;
class UploadService;
class UserDefaults;
class Workspace;
struct LegacyPaths;
namespace ShareFlow {
struct Outcome;
}

class LibraryPageModel final : public QObject {
    Q_OBJECT
public:
    struct Services {
        NotificationCenter& notifications;
        MediaPlayer& player;
        FileManager& fileManager;
        std::filesystem::path home;       // the data home (SourceBoard::defaultHome())
        std::string userHome;             // for "~" in shown paths
        TakeDates takeDates;              // the date of a take's movie file
        std::function<TakeDate()> now;    // for the recent cutoff
        // Bytes free and in total on the volume of a folder; none when it cannot be read.
        std::function<std::optional<std::pair<std::uintmax_t, std::uintmax_t>>(const std::filesystem::path&)> volume;
        // Thumbnails and lengths of the cards; none draws the cards without them.
        TakeThumbs* thumbs = nullptr;
        // The desktop's clipboard and file browser; none: the session's own.
        Clipboard* clipboard = nullptr;
        Workspace* workspace = nullptr;
        // The share of the open take: its transport (none: a new CurlShareTransport each
        // share), the runner it blocks on and the main loop it reports back through (none: the
        // process's own).
        std::function<std::shared_ptr<ShareTransport>()> makeTransport;
        BackgroundTasks* background = nullptr;
        MainExecutor* mainExecutor = nullptr;
        // The upload queue's driver; none: UploadService::shared().
        UploadService* uploads = nullptr;
        // A count that moves whenever `takeDates` may answer otherwise (TakeThumbs::datesVersion);
        // the order and the counts are kept while it and the view stay. None: worked out at every ask.
        std::function<std::uint64_t()> datesVersion;
        // Where notes the user dismissed are remembered; none: UserDefaults::standard().
        UserDefaults* defaults = nullptr;
    };

    // What the page reaches of the studio: the capture phase (the take under way stays out of the
    // list), the recovery offers with the take an accepted offer opens here, the switch to the
    // quick page and the catalog's record key.
    struct Studio {
        const CaptureController& captures;
        RecoveryController& recovery;
        PageOpener& pages;
        const CatalogController& catalog;
    };

    LibraryPageModel(Studio studio, std::string windowID, bool focused, Services services, QObject* parent = nullptr);
    ~LibraryPageModel() override;

    // --- Showing. ---
    // Reads the storage line, takes the filing cursor once, starts the 3 s refresh (the first
    // reload at once) and opens a pending recovery request of this window.
    void appear();
    // Stops the refresh, pauses the player and puts the menu rate back to 1.
    void disappear();
    [[nodiscard]] bool isShown() const { return m_shown; }
    void setFocused(bool focused) { m_focused = focused; }

    // --- The refresh. ---
    // The whole refresh, whatever changed: the filings of other windows at once; the take-layout
    // migration and its followers, the recovery reconcile and the upload queue as one pass off the
    // main thread whose results are applied here, then `then` runs. A pass already running is
    // superseded: its results are dropped when they come, and a fresh pass follows.
    void reload(std::function<void()> then = {});
    // The refresh as the 3 s timer runs it: the filings of other windows at once; the rest only when a file it reads changed since the last pass (LibraryStamp), as one
    // pass off the main thread whose results are applied here. One pass at a time.
    void refresh();
    [[nodiscard]] bool refreshing() const { return m_refreshing; }
    // The library has been read once (by a pass or a catalog edit of the page); before, the view is
    // empty and says nothing of the library.
    [[nodiscard]] bool loaded() const { return m_loaded; }
    // A rename, a filing or a trash the page shows is still being written to the catalog.
    [[nodiscard]] bool writing() const { return m_writer.writing(); }
    void openPendingRecovery();

    // --- Collections and filters. ---
    // The live takes of every collection, counted in one pass.
    [[nodiscard]] const LibraryCollections::Counts& counts() const;
    // The takes of the chosen collection that pass the filters, in the chosen order; the same
    // object while the view, the collection, the filters and the dates stay.
    [[nodiscard]] std::shared_ptr<const ShownTakes> shown() const;
    // The added-up length of the shown takes; kept with the model, so that a page made anew
    // finds it counted.
    [[nodiscard]] ShownLength& shownLength() { return m_shownLength; }
    [[nodiscard]] std::string collectionTitle() const;
    [[nodiscard]] std::string storageFolderText() const;
    [[nodiscard]] std::vector<std::string> liveTags() const;
    [[nodiscard]] bool filterSet() const { return filters().isSet(); }
    [[nodiscard]] LibraryFilters filters() const;
    void choose(const LibraryCollection& collection);
    void setTagQuery(std::string tag);
    void toggleTag(const std::string& tag);
    void setCategoryFilter(std::string id);
    void toggleCategory(const std::string& id);
    void setTranscriptQuery(std::string query);
    void clearFilters();
    void setGrid(bool grid);
    void setNewestFirst(bool newestFirst);

    // --- Takes. ---
    [[nodiscard]] std::string shownTitle(const LibraryTake& take) const;
    [[nodiscard]] std::string takeLine(const LibraryTake& take) const;
    // The upload jobs shown for a take: of the typed share address and the signed-in account, read
    // afresh on every call.
    [[nodiscard]] std::vector<UploadJob> shownJobs(const std::string& path) const;
    // Some job of the take holds a watch link.
    [[nodiscard]] bool linked(const std::string& path) const;
    // The tracks of the open take's session, each with whether its file is on disk now; empty for
    // a take recorded as one movie.
    [[nodiscard]] std::vector<LibraryPageTexts::TrackLine> openTrackLines() const;
    void openTake(const LibraryTake& take);
    void closeTake();
    void togglePick(const std::string& path);
    void clearPicks();
    // Makes the take the named take ("Rename…", the list's "Name"); `renaming` shows the bar.
    void nameTake(const LibraryTake& take, bool renaming);
    void setNameDraft(std::string draft) { m_nameDraft = std::move(draft); }
    void setRenaming(bool renaming);
    void renameNamedTake();
    void syncNamingDraft();

    // --- Folders, categories, filing. ---
    void setAddingFolder(bool adding);
    void setFolderName(std::string name) { m_folderName = std::move(name); }
    void addFolder();
    // Adds the folder named in the field, then closes and clears the field whatever the outcome.
    void submitFolder();
    void moveSelected(const std::string& folderID);
    void moveNamedTake(const LibraryFolder& folder);
    void followOtherFilings();
    void setAddingCategory(bool adding);
    void setCategoryName(std::string name) { m_categoryName = std::move(name); }
    void submitCategory();
    void addCategory();
    void trashOpenProject();

    // --- Bulk actions. ---
    void setBulkTag(std::string tag) { m_bulkTag = std::move(tag); }
    void setTagging(bool tagging);
    void tagSelected();
    void trashSelectedTakes();

    // --- Trash and storage. ---
    // Reads the storage line; the caller announces the change (appear() does, once for all it reads).
    void readStorage();
    void setConfirmingTrash(bool confirming);
    void emptyTrash();
    void restoreTrash(const LibraryTrash& item);

    // --- Clicks of the open take. ---
    [[nodiscard]] const std::vector<ClickEvent>& libraryClicks() const { return m_libraryClicks; }
    [[nodiscard]] const std::vector<MotionInstance>& libraryMotion() const { return m_libraryMotion; }
    // "<stem>.timeline.json is damaged and was not replaced" while the opened take's timeline
    // file holds no timeline: its clicks cannot be read, which is not that it has none.
    [[nodiscard]] const std::string& libraryTimelineNotice() const { return m_libraryTimelineNotice; }
    // The clicks whose marker group the legend shows, in file order.
    [[nodiscard]] std::vector<ClickEvent> visibleLibraryClicks() const;
    [[nodiscard]] const MarkerLegend& markerLegend() const { return m_markerLegend; }
    void setMarkerLegend(const MarkerLegend& legend);
    [[nodiscard]] const LibraryClickStep& libraryStep() const { return m_libraryStep; }
    // The player's time in whole milliseconds; 0 for no time, a negative or an unbounded one.
    [[nodiscard]] std::uint64_t libraryPlayheadMs() const;
    void showLibraryClick(const ClickEvent& click, bool place);
    // Jumps to the previous ("prev") or next ("next") marker, from the jump in flight if any.
    void stepLibraryClick(const std::string& direction, bool place);
    void zoomOnThisClick(const ClickEvent& click);
    // One pass of the 0.1 s loop: while this window is focused, ends a jump the playhead has left.
    void observeClickStep();
    // The click-step loop runs while the page is shown with a take open.
    void followClickLoop();

    // --- The player and its keys. ---
    [[nodiscard]] MediaPlayer& player() const { return m_services.player; }
    [[nodiscard]] TakeTransport& transport() const { return *m_transport; }
    [[nodiscard]] float loudness() const { return m_loudness; }
    [[nodiscard]] bool reversing() const;
    // The play button: pauses a take that plays (either way), else plays at the menu rate.
    void pressPlay(bool playing);
    // Space: pauses a take that plays (either way), else plays forward at 1×.
    void pressSpace();
    // "shuttle-forward" (1×, 2×, 4× while it plays forward), "shuttle-reverse", "shuttle-pause".
    void shuttle(const std::string& word);
    // The speed menu: the rate is kept; a playing take changes speed at once.
    void pickRate(float rate, bool playing);
    // The volume row: the level snapped to twentieths, kept and given to the player.
    void pickVolume(float level);
    void revealOpenTake();
    void copyOpenTake();
    void moveOpenTakeToTrash();
    // A shortcut word ("ostrel.shortcut"); acted on only while this window is focused, the page
    // is shown and a take is open.
    void command(const std::string& word);

    // --- Sharing. ---
    void setBaseURL(std::string base) { m_baseURL = std::move(base); }
    void setEmail(std::string email) { m_email = std::move(email); }
    // The Share button: one share of the open take in the background; the link then shows in the
    // Share section, goes on the clipboard and out in "ostrel.upload".
    void shareOpenTake();
    // The take menu's, list's and bulk bar's Share: hands the take to the upload queue.
    void shareTake(const LibraryTake& take);
    // The bulk bar's Share: each picked take with a catalog row, in picking order; they stay picked.
    void shareSelected();
    void signInLibrary();
    void cancelUpload(const UploadJob& job);
    void revokeUpload(const UploadJob& job);
    [[nodiscard]] bool sharing() const { return m_sharing; }
    [[nodiscard]] const std::string& email() const { return m_email; }
    [[nodiscard]] const std::string& desktopToken() const { return m_desktopToken; }
    [[nodiscard]] std::filesystem::path dataHome() const { return m_services.home; }
    // What the share kit's rows and account bar reach: this page's notices, clipboard and browser.
    [[nodiscard]] ShareKitServices shareKit() const;

    // --- Recording. ---
    void recordTake();

    // --- State, read by the widgets. ---
    [[nodiscard]] const LibraryView& library() const { return *m_library; }
    [[nodiscard]] const std::string& message() const { return m_message; }
    [[nodiscard]] const LibraryCollection& collection() const { return m_collection; }
    [[nodiscard]] const std::optional<LibraryPlayback::Opened>& opened() const { return m_opened; }
    [[nodiscard]] const std::vector<std::string>& pickedTakes() const { return m_pickedTakes; }
    [[nodiscard]] const std::string& tagQuery() const { return m_tagQuery; }
    [[nodiscard]] const std::string& categoryFilter() const { return m_categoryFilter; }
    [[nodiscard]] const std::string& transcriptQuery() const { return m_transcriptQuery; }
    [[nodiscard]] const std::string& namingPath() const { return m_namingPath; }
    // The take at `path` in the library shown; null when it shows none there.
    [[nodiscard]] const LibraryTake* takeAt(const std::string& path) const;
    [[nodiscard]] const std::string& nameDraft() const { return m_nameDraft; }
    [[nodiscard]] const std::string& nameLoaded() const { return m_nameLoaded; }
    [[nodiscard]] const std::string& folderName() const { return m_folderName; }
    [[nodiscard]] const std::string& categoryName() const { return m_categoryName; }
    [[nodiscard]] const std::string& bulkTag() const { return m_bulkTag; }
    [[nodiscard]] const std::string& storageLine() const { return m_storageLine; }
    [[nodiscard]] double storageUsed() const { return m_storageUsed; }
    [[nodiscard]] const std::vector<UploadJob>& uploads() const { return m_uploads; }
    // "upload-queue.json is damaged and was not replaced" (or is empty) while the queue file cannot
    // be read; the file is kept as it is and no row shows. Empty otherwise.
    [[nodiscard]] const std::string& uploadQueueProblem() const { return m_uploadQueueProblem; }
    // The note above the takes: that the data folder went away while the studio ran, the
    // library's, then the upload queue's problem (its rows are this page's too), then the take
    // layout's, one to a line.
    [[nodiscard]] std::string pageNote() const;
    // That a damaged move log was replaced while its bytes stand beside the new one, until the
    // user dismisses it: edits made before then cannot follow the takes it moved. Said apart from
    // pageNote(), with its Dismiss. Empty otherwise.
    [[nodiscard]] const std::string& replacedLogNote() const { return m_replacedLogNote; }
    // Hides replacedLogNote() for the copy it speaks of, from now on and at later starts (the
    // user defaults keep the copy's stamp); a copy kept later is said again.
    void dismissReplacedLog();
    [[nodiscard]] float menuRate() const { return m_menuRate; }
    [[nodiscard]] bool grid() const { return m_grid; }
    [[nodiscard]] bool newestFirst() const { return m_newestFirst; }
    [[nodiscard]] bool renaming() const { return m_renaming; }
    [[nodiscard]] bool addingFolder() const { return m_addingFolder; }
    [[nodiscard]] bool addingCategory() const { return m_addingCategory; }
    [[nodiscard]] bool tagging() const { return m_tagging; }
    [[nodiscard]] bool confirmingTrash() const { return m_confirmingTrash; }
    [[nodiscard]] const std::string& linkedPath() const { return m_linkedPath; }
    [[nodiscard]] const std::string& watchLink() const { return m_watchLink; }
    [[nodiscard]] const std::string& shareNote() const { return m_shareNote; }
    [[nodiscard]] const std::string& baseURL() const { return m_baseURL; }
    [[nodiscard]] const std::string& windowID() const { return m_windowID; }
    // The studio's recovery offers and catalog; none once the studio is gone.
    [[nodiscard]] RecoveryController* recovery() const;
    [[nodiscard]] const CatalogController* catalog() const;
    [[nodiscard]] const std::string& filingToken() const { return m_filingToken; }
    [[nodiscard]] TakeThumbs* thumbs() const { return m_services.thumbs; }

signals:
    // Any state a region draws changed.
    void changed();

private:
    // Takes every outcome of a job whose window closed, into the message; true when there were any.
    bool sayLeftOutcomes();
    [[nodiscard]] LegacyPaths paths() const;
    [[nodiscard]] std::filesystem::path uploadQueueFile() const;
    void readUploads();
    void retargetOpenTake(const std::string& path);
    // What follows a change of the open take's path: clicks, motion, the click step and the link.
    void openedPathChanged(const std::optional<std::string>& before);
    void fail(const std::exception& error);
    void observe();
    [[nodiscard]] UploadService& uploadService() const;
    [[nodiscard]] Clipboard& clipboard() const;
    [[nodiscard]] Workspace& workspace() const;
    void fileAction(bool reveal);
    void finishShare(int token, const std::string& source, const ShareFlow::Outcome& outcome);

    // What one refresh pass read from disk, to be applied on the main thread.
    struct RefreshRead {
        TakeLayout::Report report;
        bool queueFollowed = false; // the upload queue's paths were rewritten
        LibraryView library;
        std::vector<UploadJob> uploads;
        std::string uploadQueueProblem; // empty when the queue file reads
        std::string dataFolderLost;     // HeldFolder's sentence once the data folder went away
        // The takes' dates, read for the thumbnail cache with the first read of the library.
        TakeThumbs::Dates dates;
        // The view shown when the pass began, and whether `library` read just what it holds: then
        // `library` was let go beside the pass, and the page keeps its view, its order and counts.
        std::shared_ptr<const LibraryView> shownBefore;
        bool unchanged = false;
    };
    [[nodiscard]] std::vector<std::string> openPaths() const;
    // None when `stop` was asked before the pass's reads: the migration it began (and the paths
    // that follow its moves) is finished first, the reads are left to the next start.
    [[nodiscard]] static std::optional<RefreshRead> readRefresh(const LegacyPaths& paths,
        const std::vector<std::string>& open, const std::filesystem::path& queueFile, FileManager& files,
        const std::stop_token& stop);
    // Compares the read view with the one shown when the pass began, off the main thread.
    static void compareWithShown(RefreshRead& read);
    // Starts one pass off the main thread; `stamp` is what its files were before it.
    void launchPass(std::vector<std::string> open, LibraryStamp stamp);
    // On the main thread, what a pass read; `read` keeps what the page does not take of it.
    void landPass(std::optional<RefreshRead>& read, std::string failure, LibraryStamp stamp, std::uint64_t edits,
        std::uint64_t generation);
    // `edits` is the count of the page's own catalog edits when the pass began; what the page
    // keeps is moved out of `read`.
    void applyRefresh(RefreshRead& read, std::uint64_t edits);
    // A view that the page's own catalog edit returned.
    void showLibrary(LibraryView view);
    // Replaces the view the page shows; the kept order and counts are worked out anew.
    void setLibrary(LibraryView view);
    // A catalog edit of the page over a few takes: `written` is the edit's view of the catalog
    // alone, shown but for its takes; the shown view's takes stay as the disk told them, but that
    // `rows` replace those at `edits.changed` (one for each) and those at `edits.removed` leave.
    // The kept order and counts are carried over, touching only those takes: a library of
    // 100,000 takes is not gone over on the main thread.
    void showEdited(LibraryView written, const LibraryTakeEdits& edits, std::vector<LibraryTake> rows);
    // Queues a catalog edit the page already shows; its landing counts as an edit of the page, so a
    // pass that read the disk before it is not shown.
    void write(std::function<CatalogWriter::Landed()> edit);
    // Shows the written edits that have landed, in the order written, as far as the spare copy
    // of the takes allows.
    void landWritten();
    // A queued edit failed: the page says why and reads again what the disk holds.
    void writeFailed(const std::exception& error);
    // Shows what the catalog gave the filed takes (their place after the moves), then has the
    // page's paths, the sequences, the upload queue and the other windows follow the moves.
    void landFiling(const std::vector<std::string>& filed, const std::vector<TakeLayout::Move>& moves,
        std::vector<LibraryTake> rows);
    // Shows the catalog's trash after a trash was written.
    void landTrash(std::vector<LibraryTrash> trash);
    // Reads the upload queue again after a write touched it; the page is drawn again when it changed.
    void followUploads();
    // Files the takes at `picked` in `folder`, as the page shows at once.
    void fileTakes(const std::vector<std::string>& picked, const LibraryFolder& folder);
    // Has the sequences under the recording folder follow a filing's moves, beside the main thread.
    void followSequences(std::vector<TakeLayout::Move> moves);
    // Moves the takes at `paths` to the trash, one catalog edit each, and shows the list without
    // them at once. A failed edit leaves the takes trashed before it in the trash.
    void trashTakes(const std::vector<std::string>& paths);
    // Copies the shown view's takes beside the main thread for the next edit of a few takes to
    // start from, in a big library.
    void prepareSpare();
    // The index of the take at `path` in the shown view.
    [[nodiscard]] std::optional<std::size_t> takeIndex(const std::string& path) const;
    // What `shown` and `counts` were worked out from; a dates version of none never matches.
    struct Basis {
        std::uint64_t library = 0;
        std::optional<std::uint64_t> dates;
        std::chrono::seconds cutoff {};
        bool operator==(const Basis&) const = default;
    };
    [[nodiscard]] Basis basis() const;

    QPointer<const CaptureController> m_captures;
    QPointer<RecoveryController> m_recovery;
    QPointer<PageOpener> m_pages;
    QPointer<const CatalogController> m_catalog;
    std::string m_windowID;
    bool m_focused;
    Services m_services;
    QTimer* m_refresh = nullptr;
    QTimer* m_clickLoop = nullptr;
    bool m_shown = false;
    std::vector<NotificationCenter::Token> m_observers;

    std::shared_ptr<const LibraryView> m_library;
    std::uint64_t m_libraryVersion = 0;
    // The last take takeAt() looked for, in the view of that version: where it is, or none.
    struct FoundTake {
        std::uint64_t version = 0;
        std::string path;
        std::optional<std::size_t> index;
    };
    mutable std::optional<FoundTake> m_found;
    std::uint64_t m_libraryEdits = 0;
    CatalogWriter m_writer;
    // The moves of the filings the writer made, for an edit queued behind a filing before it
    // landed: a take of its that the filing moved is found where it went.
    struct WrittenMoves;
    std::shared_ptr<WrittenMoves> m_writtenMoves;
    mutable std::optional<Basis> m_shownBasis;
    mutable LibraryCollection m_shownCollection;
    mutable LibraryFilters m_shownFilters;
    mutable std::shared_ptr<const ShownTakes> m_shownTakes;
    mutable std::optional<Basis> m_countsBasis;
    mutable LibraryCollections::Counts m_counts;
    // A copy of the takes of m_spareOf, the view shown when it was made; none until it lands.
    std::shared_ptr<const LibraryView> m_spareOf;
    std::vector<LibraryTake> m_spareTakes;
    // Written edits whose landing waits for the spare copy.
    std::deque<CatalogWriter::Landed> m_landings;
    // The live tags' counts, of the view at m_tagsVersion.
    mutable std::optional<std::uint64_t> m_tagsVersion;
    mutable LibraryCollections::TagCounts m_tagCounts;
    ShownLength m_shownLength;
    bool m_refreshing = false;
    bool m_loaded = false;
    // Counts the passes asked for; a pass's results apply only while it is the latest.
    std::uint64_t m_passGeneration = 0;
    bool m_passAgain = false;
    std::vector<std::function<void()>> m_afterPass;
    std::optional<LibraryStamp> m_lastStamp;
    std::string m_folderName;
    std::string m_categoryName;
    std::string m_message;
    bool m_confirmingTrash = false;
    float m_menuRate = 1.0f;
    float m_loudness = 1.0f;
    TakeTransport* m_transport = nullptr;
    std::optional<LibraryPlayback::Opened> m_opened;
    std::vector<ClickEvent> m_libraryClicks;
    std::vector<MotionInstance> m_libraryMotion;
    std::string m_libraryTimelineNotice;
    MarkerLegend m_markerLegend = MarkerLegend::all();
    LibraryClickStep m_libraryStep;
    std::string m_baseURL;
    std::string m_desktopToken;
    std::string m_email;
    std::string m_watchLink;
    std::string m_linkedPath;
    std::string m_shareNote;
    bool m_sharing = false;
    int m_shareToken = 0;
    std::string m_namingPath;
    // The take a recovery request waits to open, followed through the moves of the passes meanwhile.
    std::string m_recoveryTarget;
    std::string m_nameDraft;
    std::string m_nameLoaded;
    std::string m_tagQuery;
    std::string m_categoryFilter;
    std::string m_transcriptQuery;
    std::string m_bulkTag;
    std::vector<std::string> m_pickedTakes;
    std::string m_filingToken;
    std::set<std::string> m_seenFilings;
    std::optional<std::string> m_filingCursor;
    bool m_filingReady = false;
    std::vector<UploadJob> m_uploads;
    std::string m_uploadQueueProblem;
    std::string m_layoutProblem; // a move log that stopped the last pass
    std::string m_dataFolderLost;
    std::string m_replacedLogNote;
    std::optional<FileStamp> m_replacedLogCopy;
    std::filesystem::path m_replacedLogCopyPath;
    std::string m_loggedNote; // the page note last written to the log
    LibraryCollection m_collection;
    bool m_grid = true;
    bool m_newestFirst = true;
    bool m_addingFolder = false;
    bool m_addingCategory = false;
    bool m_renaming = false;
    bool m_tagging = false;
    std::string m_storageLine;
    double m_storageUsed = 0;
};

} // namespace ostrel
