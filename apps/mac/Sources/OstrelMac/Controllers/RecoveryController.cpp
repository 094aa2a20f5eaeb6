// No failure leaves these operations; every one ends in the message.
#include "Controllers/RecoveryController.hpp"

#include "Capture/SourceBoard.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Capture/SessionSalvage.hpp"
#include "Library/CrashRecovery.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/FreeSpace.hpp"
#include "Support/Log.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/MainTimer.hpp"
#include "Support/StoredFile.hpp"

#include <QPointer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <utility>

namespace ostrel {

using namespace std::chrono_literals;

namespace {

// How often a finish the catalog could not take looks for room again.
constexpr auto unsettledRetry = 2s;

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

std::vector<LibraryRecovery> RecoveryController::bannerOffers() const
{
    if (m_salvaging)
        return {};
    std::vector<LibraryRecovery> shown = LibraryRecoveryBanner::visible(m_offers, m_reviewing);
    std::erase_if(shown, [this](const LibraryRecovery& offer) {
        return std::find(m_unsettled.begin(), m_unsettled.end(), offer.path) != m_unsettled.end();
    });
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
        std::string note = SessionSalvage::note(SessionSalvage::salvage(home, startedAt, FileManager::standard(), unread));
        // The window is gone: nobody reads the catalog again.
        if (unread.stop_requested())
            return;
        main.post([self, note = std::move(note)] {
            if (!self)
                return;
            self->m_salvaging = false;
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
        std::erase(m_unsettled, path);
        setMessage("");
        m_studio.showCatalog(finished);
        return true;
    } catch (const std::filesystem::filesystem_error& error) {
        // The movie is whole; only the catalog could not say so yet. It is not offered as a take
        // that did not finish saving, and its entry is closed once there is room again.
        std::string sentence = StoredFile::failure(error);
        if (std::find(m_unsettled.begin(), m_unsettled.end(), path) == m_unsettled.end()) {
            m_unsettled.push_back(path);
            Log::write("Library: the recovery entry of " + path + " stays open for now: " + sentence);
        }
        setMessage(std::move(sentence));
        watchUnsettled();
    } catch (const std::exception& error) {
        setMessage(StoredFile::failure(error));
    }
    bump();
    return false;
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

void RecoveryController::retryUnsettled()
{
    if (m_unsettled.empty())
        return;
    if (!hasRoomToFinish(paths()))
        return watchUnsettled();
    // Each finish that closes its entry clears the failure's sentence; one that fails again
    // watches on.
    const std::vector<std::string> waiting = m_unsettled;
    for (const std::string& path : waiting)
        if (!finish(path))
            return;
}

} // namespace ostrel
