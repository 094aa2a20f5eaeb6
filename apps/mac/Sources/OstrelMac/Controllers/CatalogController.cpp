#include "Controllers/CatalogController.hpp"

#include "App/GlobalShortcuts.hpp"
#include "Capture/SourceBoard.hpp"
#include "Controllers/PresetController.hpp"
#include "Controllers/PrompterController.hpp"
#include "Controllers/RecoveryController.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Support/FileManager.hpp"

#include <QPointer>

#include <exception>
#include <utility>

namespace ostrel {

CatalogController::CatalogController(Studio studio, QObject* parent)
    : StudioConcern(parent)
    , m_studio(std::move(studio))
{
}

void CatalogController::reloadCatalog()
{
    const LegacyPaths paths {SourceBoard::defaultHome()};
    m_studio.presets.reload();
    // Only what the catalog says beside its takes is read here (the offers, prompter and shortcuts
    // shown): listing every take folder, or even passing over every take row, would hold the
    // window in a large library, at every focus change and after every take.
    LibraryView view;
    try {
        view = LibraryDesk::reconcileRecovery(paths, FileManager::standard(), LibraryScope::offers);
    } catch (const std::exception&) {
        // A catalog that cannot be reconciled still shows what it holds.
        view = LibraryDesk::load(paths, FileManager::standard(), LibraryScope::offers);
    }
    showCatalog(view);
}

void CatalogController::showCatalog(const LibraryView& view)
{
    m_studio.recovery.setOffers(view.recovery);
    if (m_studio.prompter)
        m_studio.prompter->noteStored(view.prompter);
    ShortcutBindings bindings;
    for (const LibraryShortcut& shortcut : view.shortcuts)
        bindings[shortcut.action] = shortcut.keys;
    assign(m_bindings, std::move(bindings));
    if (m_studio.hotKeys) {
        QPointer<CatalogController> self(this);
        m_studio.hotKeys->sync(m_bindings, [self](const std::string& command) {
            if (self && self->m_studio.perform)
                self->m_studio.perform(command);
        });
    }
}

} // namespace ostrel
