/*
 * Wires the studio's controllers to one another and spreads each window event over those that must
 * hear of it. The constructor passes a controller references to ones built before it and lambdas
 * for ones built after it, then routes their signals into the studio's own. A window enters
 * through attach(), which tells its preview about overlays that already exist, and leaves through
 * detach(), which settles what it owned before its record goes. These steps end in bump(), so
 * views redraw once the controllers agree. The remaining functions answer questions from the
 * registry, the capture phase and a window's preview.
 */
#include "Controllers/StudioMenu.hpp"

#include "Capture/CaptureOverlay.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "Studio/RecordCodecStore.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"

#include <exception>
#include <utility>

namespace ostrel {

StudioMenu::Services StudioMenu::standardServices()
{
    // A function-local static: built on the first call and shared by later ones, so two studios
    // made from the standard services post to the same center.
    static const std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(QtMainExecutor::shared());
    return Services {QtMainExecutor::shared(), QtMainTimer::shared(), BackgroundTasks::detached(), Clock::system(),
        UserDefaults::standard(), MainDisplay::standard(), notifications, {}, nullptr};
}

StudioMenu::StudioMenu(QObject* parent)
    : StudioMenu(standardServices(), parent)
{
}

// Initialization follows the declaration order in the class, and `services` is moved from first,
// so later initializers read m_services. The lambdas given to m_bubble, m_output and m_recovery
// name m_captures, m_catalog or m_pages, which do not exist yet at that point; a controller must
// store them and not call them while it is being constructed.
StudioMenu::StudioMenu(Services services, QObject* parent)
    : StudioChanges(parent)
    , m_services(std::move(services))
    , m_folds(m_services.defaults)
    , m_windows(m_services.mainDisplay)
    , m_bubble({m_windows, [this] { return std::holds_alternative<CapturePhases::Recording>(m_captures.capture()); }},
          BubbleLayouts::remember(home(), FileManager::standard()))
    , m_output({m_services.main,
                   [this] {
                       const auto studio = m_windows.current();
                       return studio ? studio->preview : nullptr;
                   },
                   [this] {
                       // No held preview reads as not recording; a held one counts only while its
                       // compositor records.
                       const auto held = m_captures.heldPreview();
                       return held && held->compositor().isRecording();
                   }},
          RecordCodecStore::load(home(), FileManager::standard()))
    , m_looks({m_windows, m_bubble, m_output})
    , m_presets({m_services.main, m_windows, m_bubble, m_looks})
    , m_prompter([this](const std::vector<std::uint32_t>& overlay) {
        // Reaches the windows registered at this moment; attach() repeats the notice for one that
        // comes later.
        for (const auto& [id, studio] : m_windows.all())
            studio.preview->noteOverlayWindows(overlay, CaptureOverlay::prompter);
    })
    , m_recovery({m_services.main, m_services.timer, m_services.background,
          [this](const std::string& window) {
              return CaptureDesk::leave(m_captures.capture(), m_windows.section(window), ShellSection::library);
          },
          [this](const std::string& window) { m_pages.open(ShellSection::library, window); },
          [this] { m_catalog.reloadCatalog(); }, [this](const LibraryView& view) { m_catalog.showCatalog(view); }})
    , m_virtualCamera(
          {[this] { return m_windows.focused(); },
              [this](const std::string& id) {
                  const auto studio = m_windows.window(id);
                  return studio ? studio->preview : nullptr;
              }},
          m_services.virtualCamera, m_services.makeVirtualCameraOutput)
    , m_catalog({m_presets, m_recovery, m_services.hotKeys,
          [this](const std::string& command) { perform(command, LiveProgram::ExplicitStop::shortcut); }, &m_prompter})
    , m_captures({m_services.main, m_services.timer, m_services.background, m_services.clock, m_services.notifications,
          m_services.makeClickPoller, m_services.makeIsoSink, m_windows, m_looks, m_output, m_recovery, m_virtualCamera,
          [this](ShellSection section, const std::string& window, bool reviewing) {
              m_pages.show(section, window, reviewing);
          },
          [this] { m_catalog.reloadCatalog(); }})
    , m_pages(m_windows, m_captures)
{
    // The folds are no StudioConcern and report through a callback: views redraw, but the counter
    // stays as it was.
    m_folds.setOnChange([this] { notify(); });
    // Connected only once all members exist, so a signal raised during construction is not passed
    // on.
    route(m_windows);
    route(m_bubble);
    route(m_output);
    route(m_looks);
    route(m_presets);
    route(m_prompter);
    route(m_recovery);
    route(m_virtualCamera);
    route(m_catalog);
    route(m_captures);
    route(m_pages);
}

// Members are destroyed in reverse order of declaration, so m_pages and m_captures go before the
// registry and controllers they were given.
StudioMenu::~StudioMenu() = default;

std::filesystem::path StudioMenu::home()
{
    return SourceBoard::defaultHome();
}

void StudioMenu::noteChange(DisplayPreview& preview)
{
    // The preview is told before bump(), because views redraw on the signal and would otherwise
    // read it too early.
    preview.noteStudioChanged();
    bump();
}

ShellSection StudioMenu::recordPage() const
{
    return PageOpener::recordPage();
}

NavRailReading StudioMenu::railReading(const std::string& window, const DisplayPreview& preview) const
{
    const Compositor& compositor = preview.compositor();
    return NavRail::reading(
        m_windows.section(window), m_captures.capture(), compositor.isRecording(), compositor.isPublishing());
}

void StudioMenu::attach(const std::string& id, const WindowStudio& studio)
{
    // The record goes in first, since the loop over m_windows.all() and the focus-dependent steps
    // below work from the registry.
    const bool focused = m_windows.attach(id, studio, recordPage());
    DisplayPreview& preview = *studio.preview;
    if (m_prompter.windowID())
        preview.noteOverlayWindows({*m_prompter.windowID()}, CaptureOverlay::prompter);
    // Overlay windows opened before this one were announced only to the previews of that time, so
    // the new preview is told of them here, keyed by the part that owns them.
    for (const auto& [owner, numbers] : m_bubble.bubbleCaptures())
        preview.noteOverlayWindows(numbers, owner);
    for (const auto& [other, record] : m_windows.all())
        record.preview->noteOrdinaryWindowOpened();
    if (focused) {
        reloadCatalog();
        m_bubble.noteBubbleContext(home(), /*replacingSize=*/true);
    }
    m_virtualCamera.observe();
    bump();
}

void StudioMenu::focus(const std::string& id)
{
    // On false, nothing else is touched and the counter does not rise.
    if (!m_windows.focus(id))
        return;
    m_bubble.noteBubbleContext(home(), /*replacingSize=*/true);
    m_virtualCamera.update();
    bump();
}

void StudioMenu::detach(const std::string& id)
{
    // Must precede m_windows.detach(), while the record is still there for the captures to settle.
    // The virtual camera is updated after it, as it asks the registry for the focused window and
    // must not find the closed one.
    noteOwnerClosed(id);
    m_windows.detach(id);
    m_virtualCamera.update();
    bump();
}

void StudioMenu::noteOwnerClosed(const std::string& id)
{
    // Closing a window that is not the one delivering leaves the virtual camera running.
    if (m_virtualCamera.window() == id)
        m_virtualCamera.stop();
    m_captures.noteOwnerClosed(id);
}

std::string StudioMenu::screenLabel(const SourceBoard& sources) const
{
    const CaptureChoice::Picture& picture = sources.picture();
    if (picture.kind == CaptureChoice::Picture::Kind::window) {
        // The label comes from the current list, matched by id: with picture id 42 and only 40 and
        // 41 listed, the loop ends without a match and the plain "Window" is returned.
        for (const ListedWindow& listed : sources.windows()) {
            if (listed.windowID == picture.id)
                return sources.windowLabel(listed);
        }
        return "Window";
    }
    return sources.screenTitle(m_windows.mainDisplay());
}

} // namespace ostrel
