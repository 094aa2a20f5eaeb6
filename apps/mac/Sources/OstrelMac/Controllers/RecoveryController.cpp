// No failure leaves these operations; every one ends in the message.
#include "Controllers/RecoveryController.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Capture/SessionSalvage.hpp"
#include "Library/CrashRecovery.hpp"
#include "Library/TakeSalvage.hpp"
#include "Platform/Media/AssetWriter.hpp"
#include "Platform/Media/MovieSalvage.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/FreeSpace.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"
#include "Support/StoredFile.hpp"

#include <QPointer>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace ostrel {

using namespace std::chrono_literals;

namespace {

// How often a finish the catalog could not take looks for room again, and a kept ".part" looks
// whether its folder can be written again.
constexpr auto unsettledRetry = 2s;
constexpr auto keptPartRetry = 2s;

// How the finish of a kept ".part" went.
struct PartFinish {
    std::string movie;
    std::optional<std::string> problem; // none: finished into its movie
    bool waits = false; // its folder still cannot be written: tried again later
};

// Why a folder cannot be written now ("Read-only file system"); none when it can.
std::optional<std::string> unwritable(const std::filesystem::path& folder)
{
    if (::access(folder.c_str(), W_OK) == 0)
        return std::nullopt;
    return std::error_code(errno, std::generic_category()).message();
}

// Blocking: reads and writes the whole movie.
PartFinish finishPart(const std::string& movie)
{
    const std::filesystem::path part = AssetWriter::partPath(movie);
    const FileManager& files = FileManager::standard();
    if (!files.exists(part)) {
        if (files.exists(movie))
            return {movie, std::nullopt}; // the start's salvage finished it meanwhile
        return {movie, fmt::format("{} is no longer there", part.filename().string())};
    }
    if (const auto reason = unwritable(part.parent_path()))
        return {movie, fmt::format("{} cannot be finished yet: {}.", part.filename().string(), *reason), true};
    return {movie, MovieSalvage::finalize(part)};
}

// Whether the volume of the catalog has room for what a finish writes: a new copy of the catalog
// and of the journal beside the old ones, and some to spare.
bool hasRoomToFinish(const LegacyPaths& home)
{
    const FileManager& files = FileManager::standard();
    const std::filesystem::path catalog = LibraryDesk::catalogURL(home, files);
    const auto free = FreeSpace::available(catalog.parent_path());
    if (!free)
        return true;
    const std::uintmax_t needed = files.fileSize(catalog).value_or(0)
        + files.fileSize(catalog.parent_path() / CrashRecovery::fileName).value_or(0) + (std::uintmax_t {256} << 10);
    return *free >= needed;
}

bool isNothingToRecover(const std::exception& error)
{
    return error.what() == LibraryRecoveryBanner::nothingToRecover;
}

LegacyPaths paths()
{
    return LegacyPaths {SourceBoard::defaultHome()};
}

} // namespace

RecoveryController::RecoveryController(Studio studio, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
{
}

void RecoveryController::setOffers(std::vector<LibraryRecovery> offers)
{
    assign(m_offers, std::move(offers));
}

void RecoveryController::setOpen(std::string path, std::optional<std::string> window)
{
    assign(m_openPath, std::move(path));
    assign(m_openWindow, std::move(window));
}

void RecoveryController::setMessage(std::string message)
{
    assign(m_message, std::move(message));
}

void RecoveryController::setReviewing(std::optional<std::string> movie)
{
    assign(m_reviewing, std::move(movie));
}

void RecoveryController::setRecording(std::optional<std::string> movie)
{
    assign(m_recording, std::move(movie));
}

std::vector<LibraryRecovery> RecoveryController::bannerOffers() const
{
    if (m_salvaging || m_recording)
        return {};
    std::vector<LibraryRecovery> shown = LibraryRecoveryBanner::visible(m_offers, m_reviewing);
    std::erase_if(shown, [this](const LibraryRecovery& offer) { return isUnsettled(offer.path); });
    for (LibraryRecovery& offer : shown)
        if (isKeptPart(offer.path))
            offer.path = AssetWriter::partPath(offer.path).string();
    return shown;
}

void RecoveryController::reloadOffers()
{
    if (m_message == LibraryRecoveryBanner::nothingToRecover)
        setMessage("");
    if (m_studio.reloadCatalog)
        m_studio.reloadCatalog();
}

void RecoveryController::salvageLeftTakes()
{
    m_salvaging = true;
    bump();
    const LegacyPaths home = paths();
    const auto startedAt = std::filesystem::file_time_type::clock::now();
    QPointer<RecoveryController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([home, startedAt, self, &main] {
        const std::stop_token unread = BackgroundTasks::unreadWorkStop();
        const SessionSalvage::Result salvaged = SessionSalvage::salvage(home, startedAt, FileManager::standard(), unread);
        std::string note = SessionSalvage::note(salvaged);
        // A ".part" kept because its folder still cannot be written is finished once it can.
        std::vector<std::string> kept;
        for (const TakeSalvage::Outcome& outcome : salvaged.outcomes)
            if (outcome.problem && FileManager::standard().exists(outcome.part) && unwritable(outcome.part.parent_path()))
                if (const auto movie = MovieSalvage::finishedPath(outcome.part))
                    kept.push_back(movie->string());
        // The window is gone: nobody reads the catalog again.
        if (unread.stop_requested())
            return;
        main.post([self, note = std::move(note), kept = std::move(kept)] {
            if (!self)
                return;
            self->m_salvaging = false;
            for (const std::string& movie : kept)
                if (!self->isKeptPart(movie))
                    self->m_keptParts.push_back({movie, {}, /*closesEntry=*/false});
            if (!kept.empty())
                self->watchKeptParts();
            if (!note.empty())
                self->setMessage(note);
            self->m_studio.reloadCatalog();
            self->bump();
        });
    });
}

std::string RecoveryController::offerPath(const std::string& id) const
{
    for (const LibraryRecovery& offer : m_offers) {
        if (offer.id == id)
            return offer.path;
    }
    return {};
}

void RecoveryController::open(const std::string& id, const std::string& window)
{
    // A row drawn before the take began: the take's own entry must stay open.
    if (m_recording)
        return;
    const LegacyPaths home = paths();
    const std::string path = offerPath(id);
    if (const auto note = m_studio.leaving(window)) {
        const LibraryView view = LibraryDesk::load(home, FileManager::standard(), LibraryScope::catalog);
        const bool listed = std::any_of(view.recovery.begin(), view.recovery.end(),
            [&id](const LibraryRecovery& entry) { return entry.id == id; });
        if (!listed) {
            clearStale(id, path);
            return;
        }
        setMessage(*note);
        bump();
        return;
    }
    if (isKeptPart(path)) {
        m_openingPart = Opening {id, path, window};
        finishKeptParts();
        return;
    }
    try {
        const LibraryRecovery accepted = LibraryDesk::acceptRecovery(home, id, path, FileManager::standard());
        setMessage("");
        if (!accepted.path.empty() && FileManager::standard().exists(accepted.path)) {
            setOpen(accepted.path, window);
            m_studio.openLibrary(window);
        }
        m_studio.reloadCatalog();
        bump();
    } catch (const std::exception& error) {
        showRefusal(id, path, error);
    }
}

void RecoveryController::dismiss(const std::string& id)
{
    if (m_recording)
        return;
    const std::string path = offerPath(id);
    try {
        (void)LibraryDesk::dismissRecovery(paths(), id, path, FileManager::standard());
        setMessage("");
        m_studio.reloadCatalog();
        bump();
    } catch (const std::exception& error) {
        showRefusal(id, path, error);
    }
}

void RecoveryController::showRefusal(const std::string& id, const std::string& path, const std::exception& error)
{
    if (isNothingToRecover(error))
        return clearStale(id, path);
    // The offer stays with the refusal under it: it is still in the catalog, and the banner would
    // otherwise leave the screen and take the reason with it.
    setMessage(StoredFile::failure(error));
    bump();
}

void RecoveryController::removeOffers(const std::string& id, const std::string& path)
{
    std::vector<LibraryRecovery> offers = m_offers;
    std::erase_if(offers, [&](const LibraryRecovery& offer) {
        return offer.id == id || (!path.empty() && offer.path == path);
    });
    assign(m_offers, std::move(offers));
}

void RecoveryController::clearStale(const std::string& id, const std::string& path)
{
    try {
        (void)LibraryDesk::dismissRecovery(paths(), id, path, FileManager::standard());
    } catch (const std::exception&) {
        // The offer goes from the banner whatever the catalog says.
    }
    removeOffers(id, path);
    setMessage("");
    m_studio.reloadCatalog();
    bump();
}

void RecoveryController::note(const std::string& kind, const std::string& path)
{
    try {
        const LibraryView noted = LibraryDesk::noteRecovery(paths(), kind, path, FileManager::standard());
        setMessage("");
        m_studio.showCatalog(noted);
    } catch (const std::exception& error) {
        setMessage(StoredFile::failure(error));
    }
}

bool RecoveryController::finish(const std::string& path)
{
    try {
        const LibraryView finished = LibraryDesk::finishRecovery(paths(), path, FileManager::standard());
        std::erase_if(m_unsettled, [&path](const Unsettled& each) { return each.movie == path; });
        setMessage("");
        m_studio.showCatalog(finished);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        // The movie is whole; only the catalog could not say so yet. It is not offered as a take
        // that did not finish saving, and its entry is closed once there is room again.
        settleLater(path, StoredFile::failure(error));
    } catch (const std::exception& error) {
        // A retry that fails otherwise (a lock, a damaged catalog) still has a whole movie: it
        // waits on, or it would stay out of the banner, open, for the rest of the run.
        if (isUnsettled(path))
            settleLater(path, StoredFile::failure(error));
        else
            setMessage(StoredFile::failure(error));
    }
    bump();
    return false;
}

bool RecoveryController::isUnsettled(const std::string& movie) const
{
    return std::any_of(
        m_unsettled.begin(), m_unsettled.end(), [&movie](const Unsettled& each) { return each.movie == movie; });
}

void RecoveryController::settleLater(const std::string& movie, const std::string& reason)
{
    auto waiting = std::find_if(
        m_unsettled.begin(), m_unsettled.end(), [&movie](const Unsettled& each) { return each.movie == movie; });
    if (waiting == m_unsettled.end())
        waiting = m_unsettled.insert(m_unsettled.end(), {movie, {}});
    if (waiting->reason != reason) {
        waiting->reason = reason;
        Log::write("Library: the recovery entry of " + movie + " stays open for now: " + reason);
    }
    setMessage(reason);
    watchUnsettled();
}

void RecoveryController::watchUnsettled()
{
    if (m_watchingUnsettled)
        return;
    m_watchingUnsettled = true;
    QPointer<RecoveryController> self(this);
    m_studio.timer.after(unsettledRetry, [self] {
        if (!self)
            return;
        self->m_watchingUnsettled = false;
        self->retryUnsettled();
    });
}

bool RecoveryController::isKeptPart(const std::string& movie) const
{
    return std::any_of(m_keptParts.begin(), m_keptParts.end(), [&movie](const KeptPart& kept) { return kept.movie == movie; });
}

bool RecoveryController::keepPart(const std::string& movie, std::function<void(const std::string& movie)> finished)
{
    const std::filesystem::path part = AssetWriter::partPath(movie);
    const FileManager& files = FileManager::standard();
    if (files.exists(movie) || !files.exists(part) || !unwritable(part.parent_path()))
        return false;
    if (!isKeptPart(movie))
        m_keptParts.push_back({movie, std::move(finished)});
    watchKeptParts();
    bump();
    return true;
}

void RecoveryController::watchKeptParts()
{
    if (m_watchingParts)
        return;
    m_watchingParts = true;
    QPointer<RecoveryController> self(this);
    m_studio.timer.after(keptPartRetry, [self] {
        if (!self)
            return;
        self->m_watchingParts = false;
        self->finishKeptParts();
    });
}

void RecoveryController::finishKeptParts()
{
    if (m_finishingParts || m_keptParts.empty())
        return;
    m_finishingParts = true;
    std::vector<std::string> movies;
    for (const KeptPart& kept : m_keptParts)
        movies.push_back(kept.movie);
    QPointer<RecoveryController> self(this);
    MainExecutor& main = m_studio.main;
    m_studio.background.launch([self, &main, movies = std::move(movies)] {
        std::vector<PartFinish> finishes;
        for (const std::string& movie : movies)
            finishes.push_back(finishPart(movie));
        main.post([self, finishes = std::move(finishes)] {
            if (!self)
                return;
            RecoveryController& recovery = *self;
            recovery.m_finishingParts = false;
            const auto opening = std::exchange(recovery.m_openingPart, std::nullopt);
            std::optional<std::string> message;
            bool openingFinished = false;
            bool settled = false;
            for (const PartFinish& finish : finishes) {
                const auto kept = std::find_if(recovery.m_keptParts.begin(), recovery.m_keptParts.end(),
                    [&finish](const KeptPart& each) { return each.movie == finish.movie; });
                if (kept == recovery.m_keptParts.end() || finish.waits) {
                    if (opening && opening->movie == finish.movie)
                        message = finish.problem;
                    continue;
                }
                const std::function<void(const std::string&)> told = std::move(kept->finished);
                const bool closesEntry = kept->closesEntry;
                recovery.m_keptParts.erase(kept);
                settled = true;
                const std::filesystem::path part = AssetWriter::partPath(finish.movie);
                if (finish.problem) {
                    // A ".part" that cannot be finished though its folder can be written (damage):
                    // it stays as it is, and its offer says so.
                    message = TakeSalvage::note({{part, finish.problem}});
                    Log::write("Library: " + *message);
                    continue;
                }
                Log::write(fmt::format("Library: {} was finished from {} now that its folder can be written.",
                    finish.movie, part.filename().string()));
                if (closesEntry)
                    (void)recovery.finish(finish.movie);
                if (told)
                    told(finish.movie);
                openingFinished = openingFinished || (opening && opening->movie == finish.movie);
            }
            if (message)
                recovery.setMessage(*message);
            // Finished now: the Open goes on as for any offer.
            if (openingFinished)
                recovery.open(opening->id, opening->window);
            if (!recovery.m_keptParts.empty())
                recovery.watchKeptParts();
            // A look that found every folder still read-only changes nothing.
            if (!settled && !message)
                return;
            recovery.m_studio.reloadCatalog();
            recovery.bump();
        });
    });
}

void RecoveryController::retryUnsettled()
{
    if (m_unsettled.empty())
        return;
    if (!hasRoomToFinish(paths()))
        return watchUnsettled();
    // Each finish that closes its entry clears the failure's sentence; one that fails again
    // watches on.
    const std::vector<Unsettled> waiting = m_unsettled;
    for (const Unsettled& each : waiting)
        if (!finish(each.movie))
            return;
}

} // namespace ostrel
