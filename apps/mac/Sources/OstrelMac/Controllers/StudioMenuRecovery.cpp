// Crash-recovery offers: the banner's list, its open and dismiss answers, and the recovery notes
// of the recording flow. No failure leaves these operations; every one ends in recoveryMessage.
#include "Controllers/StudioMenu.hpp"

#include "Capture/SessionSalvage.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <variant>

namespace ostrel {

namespace {

bool isNothingToRecover(const std::exception& error)
{
    return error.what() == LibraryRecoveryBanner::nothingToRecover;
}

} // namespace

std::vector<LibraryRecovery> StudioMenu::recoveryBannerOffers() const
{
    if (m_salvaging)
        return {};
    std::optional<std::string> reviewing;
    if (const auto* review = std::get_if<CapturePhases::Review>(&m_capture))
        reviewing = review->movie.string();
    return LibraryRecoveryBanner::visible(m_recoveryOffers, reviewing);
}

void StudioMenu::salvageLeftTakes()
{
    m_salvaging = true;
    bump();
    const LegacyPaths paths {home()};
    const auto startedAt = std::filesystem::file_time_type::clock::now();
    QPointer<StudioMenu> self(this);
    MainExecutor& main = m_services.main;
    m_services.background.launch([paths, startedAt, self, &main] {
        std::string note = SessionSalvage::note(SessionSalvage::salvage(paths, startedAt, FileManager::standard()));
        main.post([self, note = std::move(note)] {
            if (!self)
                return;
            self->m_salvaging = false;
            if (!note.empty())
                self->setText(self->m_recoveryMessage, note);
            self->reloadCatalog();
            self->bump();
        });
    });
}

std::string StudioMenu::offerPath(const std::string& id) const
{
    for (const LibraryRecovery& offer : m_recoveryOffers) {
        if (offer.id == id)
            return offer.path;
    }
    return {};
}

void StudioMenu::openRecovery(const std::string& id, const std::string& window)
{
    const LegacyPaths paths {home()};
    const std::string path = offerPath(id);
    if (const auto note = CaptureDesk::leave(m_capture, m_pages.page(window).section, ShellSection::library)) {
        const LibraryView view = LibraryDesk::load(paths, FileManager::standard());
        const bool listed = std::any_of(view.recovery.begin(), view.recovery.end(),
            [&id](const LibraryRecovery& entry) { return entry.id == id; });
        if (!listed) {
            clearStaleRecovery(id, path);
            return;
        }
        setText(m_recoveryMessage, *note);
        bump();
        return;
    }
    try {
        const LibraryRecovery accepted = LibraryDesk::acceptRecovery(paths, id, path, FileManager::standard());
        setText(m_recoveryMessage, "");
        if (!accepted.path.empty() && FileManager::standard().exists(accepted.path)) {
            setRecoveryOpen(accepted.path, window);
            open(ShellSection::library, window);
        }
        reloadCatalog();
        bump();
    } catch (const std::exception& error) {
        showRecoveryRefusal(id, path, error);
    }
}

void StudioMenu::dismissRecovery(const std::string& id)
{
    const std::string path = offerPath(id);
    try {
        (void)LibraryDesk::dismissRecovery(LegacyPaths {home()}, id, path, FileManager::standard());
        setText(m_recoveryMessage, "");
        reloadCatalog();
        bump();
    } catch (const std::exception& error) {
        showRecoveryRefusal(id, path, error);
    }
}

void StudioMenu::showRecoveryRefusal(const std::string& id, const std::string& path, const std::exception& error)
{
    if (isNothingToRecover(error))
        return clearStaleRecovery(id, path);
    // The offer stays with the refusal under it: it is still in the catalog, and the banner would
    // otherwise leave the screen and take the reason with it.
    setText(m_recoveryMessage, error.what());
    bump();
}

void StudioMenu::removeOffers(const std::string& id, const std::string& path)
{
    std::vector<LibraryRecovery> offers = m_recoveryOffers;
    std::erase_if(offers, [&](const LibraryRecovery& offer) {
        return offer.id == id || (!path.empty() && offer.path == path);
    });
    assign(m_recoveryOffers, std::move(offers));
}

void StudioMenu::clearStaleRecovery(const std::string& id, const std::string& path)
{
    try {
        (void)LibraryDesk::dismissRecovery(LegacyPaths {home()}, id, path, FileManager::standard());
    } catch (const std::exception&) {
        // The offer goes from the banner whatever the catalog says.
    }
    removeOffers(id, path);
    setText(m_recoveryMessage, "");
    reloadCatalog();
    bump();
}

void StudioMenu::noteRecovery(const std::string& kind, const std::string& path)
{
    try {
        (void)LibraryDesk::noteRecovery(LegacyPaths {home()}, kind, path, FileManager::standard());
        setText(m_recoveryMessage, "");
        reloadCatalog();
    } catch (const std::exception& error) {
        setText(m_recoveryMessage, error.what());
    }
}

void StudioMenu::finishRecovery(const std::string& path)
{
    try {
        (void)LibraryDesk::finishRecovery(LegacyPaths {home()}, path, FileManager::standard());
        setText(m_recoveryMessage, "");
        reloadCatalog();
    } catch (const std::exception& error) {
        setText(m_recoveryMessage, error.what());
    }
}

} // namespace ostrel
