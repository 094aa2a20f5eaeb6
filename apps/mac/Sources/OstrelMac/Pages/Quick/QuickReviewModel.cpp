/*
 * Holds the state of one review page for a take and runs its exports, shares, transcriptions, clip
 * ranges and click edits. appear and change load that state for a movie; the edits then write
 * through helpers, refresh the fields and emit changed. Long work is launched in the background on
 * copied inputs and posts its result to the main executor, where a QPointer tells whether the
 * model still lives and a token whether the attempt is the newest. Results that find no model are
 * left with RunningJobs, and sayLeftOutcomes takes them up in a review of the same take.
 */
#include "Pages/Quick/QuickReviewModel.hpp"

#include "Pages/Editor/EditorPageModel.hpp"

#include "Capture/SourceBoard.hpp"
#include "Editor/MarkerSteps.hpp"
#include "Editor/MotionEdits.hpp"
#include "Editor/PunchScale.hpp"
#include "Editor/ReviewExport.hpp"
#include "Editor/ReviewShare.hpp"
#include "Editor/TakeTranscript.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/ShareLinkCopy.hpp"
#include "Kit/TakeTransport.hpp"
#include "App/PlatformWords.hpp"
#include "Pages/RunningJobs.hpp"
#include "Library/LibraryFilingBus.hpp"
#include "Platform/Clipboard/Clipboard.hpp"
#include "Platform/Workspace/Workspace.hpp"
#include "QtMainExecutor.hpp"
#include "Share/ShareConstants.hpp"
#include "Share/ShareDefaults.hpp"
#include "Share/ShareLinkActions.hpp"
#include "Share/ShareDeskInput.hpp"
#include "Share/ShareFlowClient.hpp"
#include "Share/SignInLink.hpp"
#include "Share/CurlShareTransport.hpp"
#include "Foregrounder.hpp"
#include "Speech/SpeechDesk.hpp"
#include "Speech/SpeechRunner.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/FileStamp.hpp"
#include "Support/Text.hpp"
#include "Support/EditorError.hpp"
#include "Takes/MovieDuration.hpp"
#include "Platform/Media/MovieFile.hpp"
#include "Support/Log.hpp"
#include "Takes/TakeEditor.hpp"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <variant>

namespace ostrel {

namespace {

// A number text read without the locale; none when any of it is not the number.
std::optional<double> number(std::string_view text)
{
    // from_chars skips no leading whitespace, so the text is trimmed first. The copy has to stay
    // alive while the pointers into it are in use.
    const std::string trimmedText = trimmed(text);
    double value = 0;
    const char* end = trimmedText.data() + trimmedText.size();
    const auto [stop, error] = std::from_chars(trimmedText.data(), end, value);
    // Stopping short of the end counts as failure: "1.5" gives 1.5, while "1.5x" and "1,5" give
    // none. from_chars also accepts "inf" and "nan", which is why the value must be finite as
    // well.
    if (trimmedText.empty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Copies the environment into plain strings. transcribe calls it in the capture list, so the copy
// is made on the calling thread before the background work starts.
SpeechDesk::Environment processEnvironment()
{
    SpeechDesk::Environment environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString& key : system.keys())
        environment[key.toStdString()] = system.value(key).toStdString();
    return environment;
}

// Qt gives an empty string when it has no path to offer; that becomes none, so that callers do not
// mistake it for a real, empty path.
std::optional<std::filesystem::path> executablePath()
{
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return std::nullopt;
    return std::filesystem::path(program.toStdString());
}

// A share's watch link goes on the clipboard and to every window's "Share link ready" card,
// whether or not the review that shared it is still there; `copied` hears how the copy went.
void announceLink(const std::string& link, Clipboard* clipboard, const std::shared_ptr<NotificationCenter>& notifications,
    std::function<void(const std::optional<std::string>& failure)> copied)
{
    // The clipboard program may take a moment; the page does not wait for it.
    ShareLinkCopy::start(clipboard ? *clipboard : Clipboard::standard(), BackgroundTasks::detached(),
        QtMainExecutor::shared(), link, std::move(copied));
    if (notifications)
        notifications->post(std::string(ShareConstants::uploadNotification), {{"link", link}});
}

} // namespace

QuickReviewModel::QuickReviewModel(
    CaptureController& captures, RecoveryController& recovery, Services services, QObject* parent)
    : QObject(parent)
    , m_captures(&captures)
    , m_recovery(&recovery)
    , m_services(std::move(services))
{
    // Notifications are optional in Services; the destructor makes the same check before it
    // removes the observer.
    if (!m_services.notifications)
        return;
    // A finished browser sign-in reaches every window's review, focused or not.
    const QPointer<QuickReviewModel> self(this);
    // The returned handle is kept because the destructor needs it to remove the observer. The
    // lambda holds a QPointer rather than this, so a note that arrives after the model is gone
    // does nothing.
    m_signIn = m_services.notifications->addObserver("ostrel.sign-in", [self](const Notification& note) {
        if (!self)
            return;
        const std::optional<SignInArrival> arrival = SignInArrival::from(note);
        if (!arrival)
            return;
        // Both fields are changed before setNote, whose single changed signal then covers the
        // token, the address and the note together.
        arrival->applyTo(self->m_desktopToken, self->m_baseURL);
        self->setNote(arrival->note);
    });
    connect(&RunningJobs::shared(), &RunningJobs::outcomeWaiting, this, &QuickReviewModel::sayLeftOutcomes);
}

// Background jobs hold a QPointer to this model. It reads null once the model is destroyed, and
// that is what turns their results towards RunningJobs::endUnseen instead of these fields.
QuickReviewModel::~QuickReviewModel()
{
    // The window closes: its exports, shares and transcriptions run on, and say how they ended
    // in the windows left.
    if (m_services.notifications)
        m_services.notifications->removeObserver(m_signIn);
}

// The player and transport are borrowed, not owned: whoever lends them must call returnPlayer
// before they are destroyed. A lent player is also how sayLeftOutcomes knows that this review is
// on screen.
void QuickReviewModel::lendPlayer(MediaPlayer& player, TakeTransport& transport)
{
    m_player = &player;
    m_transport = &transport;
}

void QuickReviewModel::returnPlayer(const MediaPlayer& player)
{
    // A page that gives its player back late must not take away one lent since. If A is lent, then
    // B, returning A changes nothing.
    if (m_player != &player)
        return;
    m_player = nullptr;
    m_transport = nullptr;
}

// Loads a take when its page is shown. Coming back to the same movie keeps the running flags and
// the last attempt; another movie drops them, and what was said of an export stays only with the
// take it was made from.
void QuickReviewModel::appear(const std::filesystem::path& movie)
{
    // Back on the take whose work runs or ended while the page was away: its transcription still
    // runs or has said how it ended, and its export still holds the buttons.
    if (movie != m_movie) {
        // Only this model's view of the work is reset. The tokens and the cancel flag are left
        // alone, so a job begun for the earlier take runs on and reports later with its old token.
        m_transcribing = false;
        m_attempt.reset();
        m_exporting = false;
        m_movieDamage.clear();
        m_movieStamp.reset();
    }
    m_movie = movie;
    m_transcript = SpeechDesk::saved(movie, FileManager::standard());
    // An export's line belongs to the take it was made from, not to the next one reviewed.
    if (m_exportedTake != movie) {
        m_exportDone.clear();
        m_exportFailure.clear();
        m_shareAnswer.clear();
    }
    // Takes the path the note and link belong to along with the new one, and gives back all three
    // values. They are stored together so that a link is not left beside another take's path.
    const ReviewShare::ShownLink shown = ReviewShare::appeared(m_linkedPath, movie.string(), m_fileNote, m_watchLink);
    m_linkedPath = shown.linkedPath;
    m_fileNote = shown.note;
    m_watchLink = shown.watchLink;
    // With another movie the stamp was reset above, so this reads the new file's header instead of
    // trusting the old stamp.
    readMovieDamage();
    loadClips();
    // m_clickTakePath still names the take shown before. It must be updated after this call, or
    // the draft would be compared with its own take and a change of take would go unnoticed.
    m_draft = m_draft.kept(movie.string(), m_clickTakePath);
    m_history = m_history.kept(movie.string());
    m_clickTakePath = movie.string();
    // Runs after the draft has been settled for this take, because it passes that draft through
    // the filter and legend against the newly read clicks.
    loadClicks();
    emit changed();
}

// Points the model at another movie without the allowances of appear: busy flags, notes, link and
// damage are dropped even if the path is the same. As in appear, running jobs are not cancelled.
void QuickReviewModel::change(const std::filesystem::path& movie)
{
    // Taken before m_movie is overwritten, since the draft needs both the old and the new path to
    // decide what it keeps.
    const std::string old = m_movie.string();
    m_movie = movie;
    m_transcript = SpeechDesk::saved(movie, FileManager::standard());
    loadClips();
    loadClicks();
    m_draft = m_draft.kept(movie.string(), old);
    m_history = m_history.kept(movie.string());
    m_clickTakePath = movie.string();
    m_transcribing = false;
    m_attempt.reset();
    m_exporting = false;
    m_exportDone.clear();
    m_exportFailure.clear();
    m_shareAnswer.clear();
    m_fileNote.clear();
    m_watchLink.clear();
    m_linkedPath.clear();
    // Damage and stamp are cleared before the read, so that the new movie is probed afresh and its
    // problem is not compared with the previous one's.
    m_movieDamage.clear();
    m_movieStamp.reset();
    readMovieDamage();
    emit changed();
}

// Asks the file on each call and keeps no copy, so clip edits are measured against the movie as it
// is now, even if it was replaced during the review.
std::uint64_t QuickReviewModel::durationMs() const
{
    return MovieDuration::milliseconds(m_movie);
}

bool QuickReviewModel::look()
{
    // Compared before readMovieDamage, which overwrites m_movieStamp; asked afterwards, the answer
    // would no longer tell of the replacement. The result says whether the file changed, while
    // changed is emitted only when its damage text did.
    const bool replaced = FileStamp::of(m_movie) != m_movieStamp;
    if (readMovieDamage())
        emit changed();
    return replaced;
}

// A movie that cannot be shown is named, so the empty review is not taken for an empty take. Its
// header is read again only once the file at its place changed (or changed within the last tick of
// the file system's clock); an export refused for what the movie was is not said of what it is now.
bool QuickReviewModel::readMovieDamage()
{
    const std::optional<FileStamp> stamp = FileStamp::of(m_movie);
    // With no earlier stamp, after a reset or for a file that gave none, the movie is probed
    // again. Once m_movieStamp holds a value and equals stamp, stamp holds one too, so it may be
    // dereferenced.
    if (m_movieStamp && stamp == m_movieStamp && stamp->isSettled())
        return false;
    m_movieStamp = stamp;
    // An empty string stands for a movie without a problem, so one comparison covers damage
    // appearing, changing and going away.
    std::string damage = MovieFile::problem(m_movie).value_or(std::string());
    if (damage == m_movieDamage)
        return false;
    // The export's failure is recognised by its text, so this has to run while m_movieDamage still
    // holds the old sentence. A failure with other wording stays.
    if (!m_movieDamage.empty() && m_exportFailure == m_movieDamage)
        m_exportFailure.clear();
    // Unchanged damage has returned above, so repeated looks at the same broken file do not fill
    // the log.
    if (!damage.empty())
        Log::write("Quick review: " + damage);
    m_movieDamage = std::move(damage);
    return true;
}

// Gives the movie of the capture controller's Review phase, and none in other phases. It may
// differ from m_movie, so finished jobs ask here to learn which take is under review at that
// moment.
std::optional<std::string> QuickReviewModel::reviewingPath() const
{
    if (!m_captures)
        return std::nullopt;
    if (const auto* review = std::get_if<CapturePhases::Review>(&m_captures->capture()))
        return review->movie.string();
    return std::nullopt;
}

void QuickReviewModel::setNote(std::string note)
{
    m_fileNote = std::move(note);
    emit changed();
}

void QuickReviewModel::setBaseURL(std::string text)
{
    m_baseURL = std::move(text);
    emit changed();
}

void QuickReviewModel::setEmail(std::string text)
{
    m_email = std::move(text);
    emit changed();
}

// Exports and shares use the same busy flag, so either one holds back the other.
bool QuickReviewModel::canExport() const
{
    return !m_exporting && ReviewExport::canExport(m_movie.string());
}

// Notes that the current note and link belong to this take, which appear later uses to decide what
// to show. Nothing is claimed when no take is reviewed or another one is: a missing review becomes
// an empty string and fails the test.
void QuickReviewModel::claimLink(const std::string& path, const std::optional<std::string>& reviewing)
{
    const std::string r = reviewing ? trimmed(*reviewing) : std::string();
    const std::string p = trimmed(path);
    if (!r.empty() && r == p)
        m_linkedPath = p;
}

// The common start of exportFile and shareLink. It marks the model busy, clears what earlier runs
// said and gives the token of this attempt, or none when it may not start; the caller must then
// stop, as nothing was begun.
std::optional<int> QuickReviewModel::beginExport()
{
    if (m_exporting) {
        setNote(std::string(TakeExport::alreadyRunning));
        return std::nullopt;
    }
    if (!ReviewExport::canExport(m_movie.string()))
        return std::nullopt;
    m_exporting = true;
    m_fileNote.clear();
    m_exportFailure.clear();
    m_exportDone.clear();
    m_shareAnswer.clear();
    // A fresh flag for each attempt: an earlier job may still hold its own, and cancelling the new
    // attempt must not reach back to it.
    m_exportCancel = std::make_shared<std::atomic<bool>>(false);
    // The token tells attempts apart when they finish. If attempt 4 still runs when the review
    // moves to another take and starts attempt 5, the end of 4 is judged with 4 against 5.
    const int token = ++m_exportToken;
    emit changed();
    return token;
}

void QuickReviewModel::exportFile()
{
    const std::optional<int> started = beginExport();
    if (!started)
        return;
    const int token = *started;
    // The job is registered outside the model, so it can be closed even if the model is gone. The
    // posted result closes it through either end or endUnseen.
    const RunningJobs::Job job = RunningJobs::shared().begin(m_exportCancel);
    const QPointer<QuickReviewModel> self(this);
    // The executor is reached here, on the main thread, so that it is made there.
    MainExecutor& main = QtMainExecutor::shared();
    // The captures are made now, on the calling thread. video is a copy because m_movie may name
    // another take before the work ends, and the result must still be told of the movie that was
    // exported.
    BackgroundTasks::detached().launch([self, token, &main, video = m_movie, ffmpeg = EditorPageModel::ffmpegProgram(),
                                           job] {
        FileManager& files = FileManager::standard();
        // Planning probes the movie, so it runs here rather than on the main thread.
        const TakeExport::Plan plan = ReviewExport::prepare(video, ffmpeg, MovieDuration::milliseconds(video), files);
        // A refused plan is refused by the run, after the movie it reads has been looked at: a movie
        // that cannot be read is named rather than what its missing length made of the plan.
        std::string note = ReviewExport::run(plan, files, TakeExport::watchedFfmpeg(job.cancel));
        // The run answers with a sentence and no status. Success is the exact notice for the
        // planned output; other text counts as a failure.
        const bool failed = note != ReviewExport::notice(plan.output);
        // The model's fields belong to the main thread, so the result is posted there. The pointer
        // is tested inside the posted work, since the model may go away while the export runs.
        main.post([self, token, video, failed, note = std::move(note), ticket = job.ticket] {
            if (!self) {
                RunningJobs::shared().endUnseen(ticket, {RunningJobs::Kind::exportFile, video, note, failed});
                return;
            }
            RunningJobs::shared().end(ticket);
            const std::optional<std::string> reviewing = self->reviewingPath();
            // Gets this attempt's token beside the newest one, and the exported take beside the
            // reviewed one. When it gives nothing back, the fields stay as they are.
            const auto finish = ReviewExport::completed(token, self->m_exportToken, note, reviewing, video.string(),
                self->m_fileNote);
            if (!finish)
                return;
            self->m_exporting = finish->busy;
            self->m_fileNote = finish->note;
            // One of the two lines gets the note and the other is emptied, so a success is not
            // shown next to an older failure.
            self->m_exportFailure = failed ? note : std::string();
            self->m_exportDone = failed ? std::string() : note;
            // appear compares this path with the movie it shows and clears the export's lines when
            // they differ.
            self->m_exportedTake = video;
            self->claimLink(video.string(), reviewing);
            emit self->changed();
        });
    });
}

void QuickReviewModel::shareLink()
{
    const std::optional<int> started = beginExport();
    if (!started)
        return;
    const int token = *started;
    const LegacyPaths paths {SourceBoard::defaultHome()};
    // A supplied factory takes the place of the curl transport. The worker's lambda shares
    // ownership, which keeps the transport alive for the client that is bound to it by reference.
    std::shared_ptr<ShareTransport> transport
        = m_services.makeTransport ? m_services.makeTransport() : std::make_shared<CurlShareTransport>();
    // This client is bound only to learn the default address on the calling thread. The upload
    // binds its own in the background, with the resume setting.
    const ReviewShare::ShareClient probe = ShareFlowClient::bound(paths, *transport, FileManager::standard());
    const std::string base = ReviewShare::base(m_baseURL, probe.defaultBase);
    // A blank field is filled with the address really used, so the page shows where the share
    // goes.
    if (isBlank(m_baseURL))
        m_baseURL = base;
    // The link of an earlier share is dropped before the new one starts, so it cannot be taken for
    // the new result.
    m_watchLink.clear();
    emit changed();

    const RunningJobs::Job job = RunningJobs::shared().begin(m_exportCancel);
    const QPointer<QuickReviewModel> self(this);
    MainExecutor& main = QtMainExecutor::shared();
    BackgroundTasks::detached().launch([self, token, &main, video = m_movie, ffmpeg = EditorPageModel::ffmpegProgram(),
                                           base, desktopToken = m_desktopToken, email = m_email, paths, transport,
                                           resume = m_services.resumeUploads, job, clipboard = m_services.clipboard,
                                           notifications = m_services.notifications] {
        FileManager& files = FileManager::standard();
        const TakeExport::Plan plan = ReviewExport::prepare(video, ffmpeg, MovieDuration::milliseconds(video), files);
        const ReviewShare::ShareClient client = ShareFlowClient::bound(paths, *transport, files, resume);
        ReviewShare::Outcome outcome
            = ReviewShare::run(plan, base, desktopToken, email, client, files, TakeExport::watchedFfmpeg(job.cancel));
        main.post([self, token, video, outcome = std::move(outcome), ticket = job.ticket, clipboard, notifications] {
            if (!self) {
                // What this review would have said of its own take, for the page that shows it next.
                const auto said = ReviewShare::completed(token, token, outcome, video.string(), video.string(), "", "");
                RunningJobs::Outcome left {RunningJobs::Kind::share, video, said ? said->note : outcome.error,
                    !outcome.error.empty(), said ? said->watchLink : std::string()};
                // Without a link there is nothing to copy, so the outcome can be left at once.
                // With one, it waits for the clipboard, so that a failed copy is part of what is
                // said.
                if (left.watchLink.empty()) {
                    RunningJobs::shared().endUnseen(ticket, std::move(left));
                    return;
                }
                // Copied out first because left is moved into the callback in the same call;
                // taking the link from it there would depend on the order in which the arguments
                // are evaluated.
                const std::string link = left.watchLink;
                announceLink(link, clipboard, notifications,
                    [ticket, left = std::move(left)](const std::optional<std::string>& failure) mutable {
                        if (failure)
                            left.said = ShareLinkActions::withCopyFailure(left.said, *failure);
                        RunningJobs::shared().endUnseen(ticket, std::move(left));
                    });
                return;
            }
            RunningJobs::shared().end(ticket);
            const std::optional<std::string> reviewing = self->reviewingPath();
            const auto finish = ReviewShare::completed(token, self->m_exportToken, outcome, reviewing, video.string(),
                self->m_fileNote, self->m_watchLink);
            if (!finish)
                return;
            self->m_exporting = finish->busy;
            self->m_fileNote = finish->note;
            self->m_shareAnswer = finish->note;
            self->m_exportedTake = video;
            // Stored before announceLink, because the copy's callback compares the link it was
            // given with this field.
            self->m_watchLink = finish->watchLink;
            if (!finish->watchLink.empty()) {
                announceLink(finish->watchLink, clipboard, notifications,
                    [self, link = finish->watchLink](const std::optional<std::string>& failure) {
                        // A copy failure is told only while its link is still the one shown. A
                        // newer share clears or replaces m_watchLink, and an older clipboard
                        // answer must then leave the note alone.
                        if (!self || !failure || self->m_watchLink != link)
                            return;
                        self->m_fileNote = ShareLinkActions::withCopyFailure(self->m_fileNote, *failure);
                        emit self->changed();
                    });
            }
            self->claimLink(video.string(), reviewing);
            emit self->changed();
        });
    });
}

// Only raises the flag that the running ffmpeg watches. m_exporting stays set until the job posts
// its end, so another export cannot start in between.
void QuickReviewModel::cancelExport()
{
    if (m_exporting && m_exportCancel)
        *m_exportCancel = true;
}

// Opens the browser sign-in when the address is ready and a link can be begun; failing either, it
// shows the help for that address. The token comes later, through the observer set in the
// constructor.
void QuickReviewModel::signInReview()
{
    const std::string base = ReviewShare::base(m_baseURL, ShareDefaults::defaultBase());
    if (ShareDesk::signInReady(base)) {
        if (const std::optional<std::string> link = SignInLink::shared().begin(base)) {
            if (isBlank(m_baseURL))
                m_baseURL = base;
            Workspace& workspace = m_services.workspace ? *m_services.workspace : Workspace::standard();
            // Opening a page may take time, so it runs in the background with its own copy of the
            // link. The workspace is held by reference and must outlive the task; the model is not
            // needed there.
            BackgroundTasks::detached().launch([&workspace, page = *link] { (void)workspace.openURL(page); });
            emit changed();
            return;
        }
    }
    setNote(ShareDesk::signInHelp(base));
}

// The order of the tests decides the text. Cues need no status, the latest attempt comes before
// the saved state, and a saved reason is used only after the states with wording of their own.
std::string QuickReviewModel::transcriptStatusText() const
{
    if (!m_transcript.cues.empty())
        return {};
    // After a press, what the editor says of the same attempt, whole.
    if (m_attempt)
        return SpeechDesk::outcome(*m_attempt);
    // "ready" with cues has returned above, so here the transcriber finished and found no words.
    if (m_transcript.state == "ready")
        return "No words on this take.";
    // A take is recorded with the stand-in status of no transcript; no transcriber was asked yet.
    if (m_transcript.state == TranscriptStatus::unavailable().state
        && m_transcript.reason == TranscriptStatus::unavailable().reason)
        return std::string(SpeechDesk::noTranscriptYet);
    if (!m_transcript.reason.empty())
        return m_transcript.reason;
    return "Looking for a local transcriber";
}

// Without an attempt in this review there is no problem to report, even if the saved transcript
// carries a reason.
SpeechDesk::Problem QuickReviewModel::transcribeProblem() const
{
    return m_attempt ? SpeechDesk::problem(*m_attempt) : SpeechDesk::Problem::none;
}

// Runs one transcription of the current take. The worker transcribes, stores words worth keeping
// beside the take and reads back what is saved; the posted part then updates the review or leaves
// the outcome for a later one.
void QuickReviewModel::transcribe()
{
    if (m_transcribing)
        return;
    m_transcribing = true;
    // What the last attempt said is of that attempt, not of the one starting now.
    m_attempt.reset();
    // While the new attempt runs, the page goes back to what is on disk, so earlier saved words
    // stay readable.
    m_transcript = SpeechDesk::saved(m_movie, FileManager::standard());
    const int token = ++m_transcriptionToken;
    emit changed();
    const RunningJobs::Job job = RunningJobs::shared().begin();
    const QPointer<QuickReviewModel> self(this);
    MainExecutor& main = QtMainExecutor::shared();
    BackgroundTasks::detached().launch(
        [self, &main, token, url = m_movie, environment = processEnvironment(), executable = executablePath(), job,
            filedSince = LibraryFilingBus::latestID()] {
            FileManager& files = FileManager::standard();
            const TranscriptStatus attempt = SpeechDesk::transcribe(url, environment, executable, files, job.stop);
            std::string storeFailure;
            // With the take wherever it was filed meanwhile; a take that is gone says so.
            const std::filesystem::path kept = LibraryFilingBus::followed(url.string(), filedSince);
            // An attempt that should not replace the saved transcript is left unwritten, so a poor
            // result does not cost the take its earlier words.
            if (SpeechDesk::replacesSavedTranscript(attempt)) {
                try {
                    TakeEditor::storeTranscript(kept, attempt, files);
                } catch (const std::exception& failure) {
                    // Good words that could not be kept must not vanish silently at the next review.
                    storeFailure = failure.what();
                }
            }
            const TranscriptStatus saved = SpeechDesk::saved(url, files);
            // Combines the saved transcript with this attempt for display. m_attempt keeps the
            // attempt itself, which the status text and the problem are drawn from.
            TranscriptStatus shown = SpeechDesk::shownAfterAttempt(saved, attempt);
            main.post([self, token, url, kept, attempt, shown = std::move(shown), storeFailure = std::move(storeFailure),
                          ticket = job.ticket] {
                if (!self) {
                    // Failure has two sources: the transcriber reported a problem, or its words
                    // could not be stored. The storage failure takes precedence in the sentence
                    // below.
                    const bool failed = !storeFailure.empty() || SpeechDesk::problem(attempt) != SpeechDesk::Problem::none;
                    const std::string said = storeFailure.empty() ? PlatformWords::said(SpeechDesk::outcome(attempt))
                                                                  : std::string(wordsNotSaved) + storeFailure;
                    // The attempt goes along only if storing raised no error. sayLeftOutcomes
                    // reads a failed outcome without an attempt as words not saved, and puts the
                    // sentence in the file note.
                    RunningJobs::shared().endUnseen(ticket, {RunningJobs::Kind::transcription, kept, said, failed, {},
                        storeFailure.empty() ? std::optional(attempt) : std::nullopt, SpeechDesk::problem(attempt)});
                    return;
                }
                RunningJobs::shared().end(ticket);
                // The newest Transcribe has ended, wherever the review is now: its take's button
                // is free again when that take is reviewed once more.
                if (token == self->m_transcriptionToken)
                    self->m_transcribing = false;
                const std::optional<std::string> reviewing = self->reviewingPath();
                // For another take only the busy flag may have changed, so the page is told and
                // the transcript shown there is left alone.
                if (!SpeechDesk::showsReviewTranscript(
                        reviewing ? std::optional<std::filesystem::path>(*reviewing) : std::nullopt, url)) {
                    emit self->changed();
                    return;
                }
                self->m_transcript = shown;
                self->m_attempt = attempt;
                if (!storeFailure.empty()) {
                    self->m_fileNote = std::string(wordsNotSaved) + storeFailure;
                    // Ties the note to this take, as appear hands this path over together with the
                    // note when it decides what to keep.
                    self->m_linkedPath = url.string();
                }
                emit self->changed();
            });
        });
}

// Shows results whose own review was gone when they finished. RunningJobs signals that one waits,
// and the three tests below ask for a lent player, a take under review and that take being this
// model's movie.
void QuickReviewModel::sayLeftOutcomes()
{
    // Only a review on screen says them; otherwise they wait for the page the user looks at.
    const std::optional<std::string> reviewing = reviewingPath();
    if (!m_player || !reviewing || *reviewing != m_movie.string())
        return;
    // An outcome of the kind this review is busy with waits for the review's own to be said.
    const std::vector<RunningJobs::Outcome> left = RunningJobs::shared().take([this](const RunningJobs::Outcome& outcome) {
        if (outcome.take != m_movie)
            return false;
        // Export and share are both held back by m_exporting, transcription by its own flag. A
        // review that is exporting can therefore still take up a waiting transcription.
        return outcome.kind == RunningJobs::Kind::transcription ? !m_transcribing : !m_exporting;
    });
    if (left.empty())
        return;
    // Outcomes are applied in the order given, and later ones overwrite shared fields. With an
    // export followed by a share, the note and the answer are the share's and the export's lines
    // are empty.
    for (const RunningJobs::Outcome& outcome : left) {
        switch (outcome.kind) {
        case RunningJobs::Kind::exportFile:
            m_fileNote = outcome.said;
            m_exportFailure = outcome.failed ? outcome.said : std::string();
            m_exportDone = outcome.failed ? std::string() : outcome.said;
            m_shareAnswer.clear();
            m_exportedTake = m_movie;
            break;
        case RunningJobs::Kind::share:
            m_fileNote = outcome.said;
            m_shareAnswer = outcome.said;
            m_exportFailure.clear();
            m_exportDone.clear();
            m_watchLink = outcome.watchLink;
            m_exportedTake = m_movie;
            claimLink(m_movie.string(), reviewing);
            break;
        case RunningJobs::Kind::transcription: {
            const TranscriptStatus saved = SpeechDesk::saved(m_movie, FileManager::standard());
            // The saved transcript is read now, not when the job ended, so it shows what is on
            // disk today. Without an attempt it is used as it stands.
            m_transcript = outcome.attempt ? SpeechDesk::shownAfterAttempt(saved, *outcome.attempt) : saved;
            m_attempt = outcome.attempt;
            if (outcome.failed && !outcome.attempt)
                m_fileNote = outcome.said;
            break;
        }
        }
    }
    emit changed();
}

void QuickReviewModel::seekToCue(std::size_t index)
{
    // The cue list may have been replaced since the row was drawn, so an index past its end is
    // ignored.
    if (index >= m_transcript.cues.size())
        return;
    seekTo(m_transcript.cues[index].startMs);
}

// Does nothing unless a page has lent its player. The player counts in seconds, so 1500 ms becomes
// 1.5.
void QuickReviewModel::seekTo(std::uint64_t ms)
{
    if (!m_player || !m_transport)
        return;
    m_transport->releaseReverse();
    m_transport->forgetStep();
    m_player->seek(static_cast<double>(ms) / 1000.0, {});
}

std::uint64_t QuickReviewModel::playerMs() const
{
    if (!m_player)
        return 0;
    const double seconds = m_player->currentTime();
    // A time that is not finite, or is negative, cannot be cast to an unsigned integer with a
    // defined result; such times count as the start.
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    // The fraction of a millisecond is cut off, not rounded: 2.0006 s gives 2000.
    return static_cast<std::uint64_t>(seconds * 1000);
}

// The board and both text fields come from one reading, so the fields match the selected span. It
// emits nothing; appear and change do so once everything is loaded.
void QuickReviewModel::loadClips()
{
    const ReviewClips::Board board = ReviewClips::present(m_movie, durationMs(), FileManager::standard());
    m_clipBoard = board;
    m_startField = board.startText;
    m_endField = board.endText;
    m_clipNote = board.error;
}

// Range changes and edits that go through afterEdit call this once the take has been written, so
// the recovery offers are reloaded from its new state.
void QuickReviewModel::recoveryRefresh()
{
    if (m_recovery)
        m_recovery->reloadOffers();
}

static std::string failureText(const std::exception& failure)
{
    // An EditorError's what() is its sentence; anything else gives its own description.
    return failure.what();
}

// Both fields are refilled for the new selection, so typed text that did not make a valid range is
// lost here.
void QuickReviewModel::selectClip(int index)
{
    const ReviewClips::Board board = ReviewClips::select(m_movie, index, durationMs(), FileManager::standard());
    m_clipBoard = board;
    m_startField = board.startText;
    m_endField = board.endText;
    m_clipNote = board.error;
    emit changed();
}

// The text is kept as typed even if commitRange cannot use it, so a half-written time stays in the
// field while the saved range is unchanged.
void QuickReviewModel::setStartField(std::string text)
{
    m_startField = std::move(text);
    commitRange();
    emit changed();
}

void QuickReviewModel::setEndField(std::string text)
{
    m_endField = std::move(text);
    commitRange();
    emit changed();
}

// Writes the selected span once both fields can be read. A missing selection or an unreadable time
// ends it silently, since it runs on each field change and the text may be unfinished.
void QuickReviewModel::commitRange()
{
    const int selected = m_clipBoard.selected;
    if (selected < 0 || selected >= static_cast<int>(m_clipBoard.spans.size()))
        return;
    const std::optional<std::uint64_t> start = ReviewClips::milliseconds(m_startField);
    const std::optional<std::uint64_t> end = ReviewClips::milliseconds(m_endField);
    if (!start || !end)
        return;
    // A reference into the board that is replaced below, so it must not be used after the change.
    const ReviewClips::Span& span = m_clipBoard.spans[static_cast<std::size_t>(selected)];
    // Equal times write nothing. With a span of 1000 to 4000 ms, retyping the same start in
    // another form neither touches the take nor reloads the recovery offers.
    if (*start == span.startMs && *end == span.endMs)
        return;
    try {
        // The board is assigned only if the change succeeds; a refused range keeps the old one and
        // puts its reason in m_clipNote. The fields are not rewritten from the new board, so the
        // user's typing stays.
        m_clipBoard = ReviewClips::change(m_movie, selected, *start, *end, durationMs(),
            LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
        m_clipNote.clear();
    } catch (const std::exception& failure) {
        m_clipNote = failureText(failure);
        return;
    }
    recoveryRefresh();
}

// Adds the range in the two fields as a new clip. Unlike commitRange it says when a time cannot be
// read, and it refills the fields from the resulting board.
void QuickReviewModel::addRange()
{
    const std::optional<std::uint64_t> start = ReviewClips::milliseconds(m_startField);
    const std::optional<std::uint64_t> end = ReviewClips::milliseconds(m_endField);
    if (!start || !end) {
        m_clipNote = std::string(ReviewClips::badOrder);
        emit changed();
        return;
    }
    try {
        // Held in a local until the call has returned, so an exception leaves the board and both
        // fields as they were.
        const ReviewClips::Board board = ReviewClips::add(m_movie, *start, *end, durationMs(),
            LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
        m_clipBoard = board;
        m_startField = board.startText;
        m_endField = board.endText;
        m_clipNote.clear();
    } catch (const std::exception& failure) {
        m_clipNote = failureText(failure);
        emit changed();
        return;
    }
    recoveryRefresh();
    emit changed();
}

// Takes the index as given and leaves its checking to ReviewClips::remove; an exception becomes
// the clip note and keeps the old board.
void QuickReviewModel::removeClip(int index)
{
    try {
        const ReviewClips::Board board = ReviewClips::remove(m_movie, index, durationMs(),
            LegacyPaths {SourceBoard::defaultHome()}, FileManager::standard());
        m_clipBoard = board;
        m_startField = board.startText;
        m_endField = board.endText;
        m_clipNote = board.error;
    } catch (const std::exception& failure) {
        m_clipNote = failureText(failure);
        emit changed();
        return;
    }
    recoveryRefresh();
    emit changed();
}

// Reads all that the timeline shows of clicks and motion from the take. It emits nothing, so
// callers can join it with other changes under one signal.
void QuickReviewModel::loadClicks()
{
    const FileManager& files = FileManager::standard();
    m_clicks = TakeEditor::recordedClicks(m_movie, files);
    m_timelineNotice = TakeEditor::timelineNotice(m_movie, files);
    m_motion = TakeEditor::motionPicture(m_movie, files);
    // Must follow the reading of m_clicks, as the draft is judged against that list. The filter
    // has its say first and the legend then works on its result, as in pickFilter and setLegend.
    m_draft = m_legend.keeping(ClickKinds::keeping(m_filter, m_draft, m_clicks), m_clicks);
    m_motionBeats = TakeEditor::motionSummary(m_movie, files);
}

// With nothing chosen the answer is true, the same as for a key event. An id that is no longer
// among the clicks gives false.
bool QuickReviewModel::chosenClickIsKey() const
{
    if (m_draft.id.empty())
        return true;
    for (const ClickEvent& event : m_clicks) {
        if (event.id == m_draft.id)
            return event.kind == "key";
    }
    return false;
}

// A click is shown only if both the filter and the legend admit its kind. The result holds copies
// in the recorded order, so it is not tied to later reloads of m_clicks.
std::vector<ClickEvent> QuickReviewModel::visibleReviewClicks() const
{
    std::vector<ClickEvent> shown;
    for (const ClickEvent& event : m_clicks) {
        if (ClickKinds::shows(m_filter, event.kind) && m_legend.shows(event.kind))
            shown.push_back(event);
    }
    return shown;
}

double QuickReviewModel::draftScale() const
{
    const std::optional<double> magnitude = number(m_draft.magnitude);
    // A draft without a readable magnitude shows the slider at rest.
    return magnitude ? PunchScale::scale(*magnitude) : PunchScale::lowest;
}

// A readable length is returned as it is, without limits: "1200" gives 1200, while empty or
// unreadable text falls back to 800.
double QuickReviewModel::draftHold() const
{
    return number(m_draft.durationMs).value_or(800);
}

// The draft is replaced by the click's own values, so unapplied changes to the previous one are
// dropped. Without a lent player the choice still holds and only the seek is skipped.
void QuickReviewModel::chooseClick(const ClickEvent& event)
{
    m_draft = ClickZoomDraft::from(event);
    seekTo(event.timeMs);
    emit changed();
}

void QuickReviewModel::pickFilter(ClickKindFilter pick)
{
    m_filter = ClickKinds::toggled(m_filter, pick);
    // A new filter may hide the click being edited, so the draft is checked again before the page
    // redraws.
    m_draft = m_legend.keeping(ClickKinds::keeping(m_filter, m_draft, m_clicks), m_clicks);
    emit changed();
}

void QuickReviewModel::setLegend(MarkerLegend legend)
{
    m_legend = legend;
    m_draft = m_legend.keeping(ClickKinds::keeping(m_filter, m_draft, m_clicks), m_clicks);
    emit changed();
}

// The slider's value is kept as text, because the draft is what applyClickZoom parses. Nothing
// reaches the take until it is applied.
void QuickReviewModel::setDraftScale(double scale)
{
    m_draft.magnitude = PunchScale::magnitudeText(scale);
    emit changed();
}

void QuickReviewModel::setDraftHold(double milliseconds)
{
    // A negative length becomes 0 before the cast, which has no defined result for negative
    // values. Fractions are dropped, so 812.9 is stored as "812".
    m_draft.durationMs = std::to_string(static_cast<std::uint64_t>(std::max(0.0, milliseconds)));
    emit changed();
}

void QuickReviewModel::setDraftEasing(std::string easing)
{
    m_draft.easing = std::move(easing);
    emit changed();
}

void QuickReviewModel::failed(const std::exception& failure)
{
    setNote(failureText(failure));
}

// The common end of an edit that has been written. The earlier clicks go into the history first,
// then the draft is matched to the saved clicks before loadClicks filters it, and one changed
// signal covers the whole.
void QuickReviewModel::afterEdit(const std::vector<ClickEvent>& previous, const std::vector<ClickEvent>& saved,
    const MotionUndo& undo, std::string note, bool reconcile)
{
    m_history = m_history.remembering(previous, m_movie.string(), undo);
    if (reconcile)
        m_draft = m_draft.reconciled(saved);
    m_fileNote = std::move(note);
    loadClicks();
    recoveryRefresh();
    emit changed();
}

// Parsing the draft happens inside the try, so text that cannot be used ends up as a note before
// the take is touched.
void QuickReviewModel::applyClickZoom()
{
    try {
        const ClickZoomDraft::Apply values = m_draft.parsed();
        const ClickZoomWrite write = TakeEditor::editZoom(m_movie, "apply", m_draft.id, std::nullopt, values.magnitude,
            values.durationMs, values.easing, FileManager::standard());
        // The sentence is built before afterEdit runs, so it names the click that was edited even
        // if the draft changes in there.
        afterEdit(write.previous, write.saved, MotionUndo::clicksOnly(), "Zoom on " + m_draft.id, true);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

void QuickReviewModel::removeClickZoom()
{
    try {
        // A removal passes no magnitude, length or easing, so the draft's unapplied values do not
        // matter to it.
        const ClickZoomWrite write = TakeEditor::editZoom(m_movie, "remove", m_draft.id, std::nullopt, std::nullopt,
            std::nullopt, std::nullopt, FileManager::standard());
        afterEdit(write.previous, write.saved, MotionUndo::clicksOnly(), "Removed zoom on " + m_draft.id, true);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

// Sends the length and easing but no magnitude, through the selection call with a list of one
// click.
void QuickReviewModel::applyLengthAndEase()
{
    try {
        const ClickZoomDraft::Length values = m_draft.lengthAndEase();
        const ClickZoomWrite write = TakeEditor::selectionZoomLength(m_movie, {m_draft.id}, values.durationMs,
            values.easing, FileManager::standard());
        afterEdit(write.previous, write.saved, MotionUndo::clicksOnly(), std::string(ClickZoomDraft::lengthLabel), true);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

void QuickReviewModel::zoomChosen(bool on)
{
    try {
        const ClickZoomWrite write = TakeEditor::selectionZoom(m_movie, {m_draft.id}, on, FileManager::standard());
        afterEdit(write.previous, write.saved, MotionUndo::clicksOnly(),
            std::string(on ? ClickZoomTool::zoomAllLabel : ClickZoomTool::clearAllLabel), true);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

// preset chooses the operation: true looks tool.id up as a zoom suggestion, false as a kind of
// click to zoom. Both give the same write record, so they share one way into the history.
void QuickReviewModel::suggest(const ClickZoomTool& tool, bool preset)
{
    try {
        const ClickZoomWrite write = preset ? TakeEditor::suggestZooms(m_movie, tool.id, FileManager::standard())
                                            : TakeEditor::zoomClickKind(m_movie, tool.id, FileManager::standard());
        afterEdit(write.previous, write.saved, MotionUndo::clicksOnly(), tool.label, true);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

void QuickReviewModel::applyMotion(const MotionPresetTool& tool)
{
    try {
        const MotionApply applied = TakeEditor::applyMotion(m_movie, tool.id, m_draft.id, FileManager::standard());
        // Motion edits change more than clicks, so the undo step also carries the earlier spec and
        // whether this edit created the sidecar. undoClickZoom hands both to restoreMotion.
        afterEdit(applied.previous, applied.saved, MotionUndo {applied.earlier, applied.createdSidecar}, tool.label, true);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

void QuickReviewModel::removeMotion()
{
    try {
        const MotionApply applied = TakeEditor::removeMotion(m_movie, m_draft.id, FileManager::standard());
        // The last argument is false, so the draft is not matched to the saved clicks; it still
        // passes through the filter and legend in loadClicks.
        afterEdit(applied.previous, applied.saved, MotionUndo {applied.earlier, applied.createdSidecar},
            std::string(MotionPresetTool::removeLabel), false);
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

// Takes back the newest remembered edit: the clicks first, then the motion spec if that step has
// one. The pieces are copied out, because popping replaces the history they came from.
void QuickReviewModel::undoClickZoom()
{
    if (!m_history.canUndo())
        return;
    const std::vector<ClickEvent> events = m_history.stack.back();
    // A history without motion steps is undone as clicks only.
    const MotionUndo undo = m_history.motion.empty() ? MotionUndo::clicksOnly() : m_history.motion.back();
    try {
        const std::vector<ClickEvent> restored = TakeEditor::restoreClicks(m_movie, events, FileManager::standard());
        if (undo.restoresSpec())
            TakeEditor::restoreMotion(m_movie, undo.spec, undo.createdSidecar, FileManager::standard());
        // Popped only after the restores have returned. If one of them throws, the step stays in
        // the history and can be undone again.
        m_history = m_history.popped().history;
        m_clicks = restored;
        m_motion = TakeEditor::motionPicture(m_movie, FileManager::standard());
        m_draft = m_draft.reconciled(restored);
        m_motionBeats = TakeEditor::motionSummary(m_movie, FileManager::standard());
        m_fileNote = "Undid zoom";
        emit changed();
    } catch (const std::exception& failure) {
        failed(failure);
    }
}

// Works on the playhead's time rather than the chosen click, so without a player it uses 0. It
// records an undo step itself and does not go through afterEdit, which leaves the file note alone.
void QuickReviewModel::toggleZoom()
{
    try {
        const ClickZoomWrite write = TakeEditor::toggleZoom(m_movie, playerMs(), FileManager::standard());
        m_history = m_history.remembering(write.previous, m_movie.string(), MotionUndo::clicksOnly());
        m_clicks = write.saved;
        m_draft = m_draft.reconciled(write.saved);
        emit changed();
    } catch (const std::exception&) {
        // A take without recorded clicks has nothing to zoom; the review stays as it was.
    }
}

void QuickReviewModel::jump(const std::string& direction)
{
    try {
        // The filter and legend go along so that the search can take account of what the page is
        // hiding.
        const ClickEvent event = TakeEditor::seekClick(m_movie, playerMs(), direction, std::nullopt, m_filter, m_legend,
            FileManager::standard());
        // The marker found becomes the draft, as if it had been clicked, so zoom edits that follow
        // apply to the place just reached.
        m_draft = ClickZoomDraft::from(event);
        seekTo(event.timeMs);
        emit changed();
    } catch (const std::exception&) {
        // No marker that way: the playhead stays and no note is shown.
    }
}

} // namespace ostrel
