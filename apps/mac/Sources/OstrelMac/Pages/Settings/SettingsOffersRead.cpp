/*
 * Reads the catalog on the background runner and posts the view to the main executor, where the
 * number taken at the start is checked against the shared counter before the callback runs.
 */
#include "Pages/Settings/SettingsOffersRead.hpp"

#include "Library/LibraryTransaction.hpp"
#include "Library/LibraryView.hpp"
#include "Pages/Settings/SettingsPaneKit.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/MainExecutor.hpp"

#include <optional>
#include <utility>

namespace ostrel {

void SettingsOffersRead::start(std::function<void(LibraryView view)> show)
{
    const std::uint64_t generation = ++*m_generation;
    const std::weak_ptr<std::uint64_t> current = m_generation;
    MainExecutor* main = &m_context.main;
    // The task captures nothing of this reader except the weak counter. The paths are worked out
    // before the launch and travel by value, while the file manager and the executor are borrowed
    // and must outlive the read.
    m_context.background.launch([main, current, generation, show = std::move(show),
                                    paths = SettingsPaneContext::paths(), &files = m_context.fileManager]() mutable {
        std::optional<LibraryView> view;
        try {
            view = LibraryDesk::load(paths, files, LibraryScope::offers);
        } catch (const std::exception&) {
            // The pane keeps what it shows; its next opening reads again.
        }
        if (!view)
            return;
        main->post([current, generation, show = std::move(show), view = std::move(*view)]() mutable {
            const std::shared_ptr<std::uint64_t> alive = current.lock();
            if (alive && *alive == generation)
                show(std::move(view));
        });
    });
}

} // namespace ostrel
