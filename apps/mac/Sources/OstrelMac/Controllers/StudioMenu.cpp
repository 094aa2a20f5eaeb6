#include "Controllers/StudioMenu.hpp"

#include "App/ClickPoller.hpp"
#include "App/RecordMode.hpp"
#include "Capture/CaptureDesk.hpp"
#include "Capture/CaptureOverlay.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Library/LibraryView.hpp"
#include "Library/RecoveryOffers.hpp"
#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Studio/RecordCodecStore.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/Clock.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"

#include <cmath>
#include <exception>
#include <utility>

namespace ostrel {

StudioMenu::Services StudioMenu::standardServices()
{
    static const std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(QtMainExecutor::shared());
    return Services {QtMainExecutor::shared(), QtMainTimer::shared(), BackgroundTasks::detached(), Clock::system(),
        UserDefaults::standard(), MainDisplay::standard(), notifications, {}, nullptr};
}

StudioMenu::StudioMenu(QObject* parent)
    : StudioMenu(standardServices(), parent)
{
}

StudioMenu::StudioMenu(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_folds(m_services.defaults)
    , m_rememberBubbleLayouts(BubbleLayouts::remember(home(), FileManager::standard()))
    , m_output({m_services.main,
                   [this] {
                       const auto studio = current();
                       return studio ? studio->preview : nullptr;
                   },
                   [this] { return m_captureHold && m_captureHold->preview->compositor().isRecording(); }},
          RecordCodecStore::load(home(), FileManager::standard()))
    , m_prompter([this](const std::vector<std::uint32_t>& overlay) {
        for (const auto& [id, studio] : m_windows)
            studio.preview->noteOverlayWindows(overlay, CaptureOverlay::prompter);
    })
    , m_recovery({m_services.main, m_services.background,
          [this](const std::string& window) {
              return CaptureDesk::leave(m_capture, m_pages.page(window).section, ShellSection::library);
          },
          [this](const std::string& window) { open(ShellSection::library, window); }, [this] { reloadCatalog(); }})
    , m_virtualCamera(
          {[this] { return m_focus.focused; },
              [this](const std::string& id) {
                  const auto studio = window(id);
                  return studio ? studio->preview : nullptr;
              }},
          m_services.virtualCamera, m_services.makeVirtualCameraOutput)
{
    m_folds.setOnChange([this] { notify(); });
    route(m_output);
    route(m_prompter);
    route(m_recovery);
    route(m_virtualCamera);
}

StudioMenu::~StudioMenu()
{
    // A poller's thread must not outlive the compositor it samples into.
    stopClicks();
}

std::filesystem::path StudioMenu::home()
{
    return SourceBoard::defaultHome();
}

std::uint32_t StudioMenu::mainDisplay() const
{
    return m_services.mainDisplay.id();
}

void StudioMenu::bump()
{
    ++m_tick;
    emit changed();
}

void StudioMenu::noteChange(DisplayPreview& preview)
{
    preview.noteStudioChanged();
    bump();
}

bool StudioMenu::isBusy(const Compositor& compositor) const
{
    return compositor.isRecording() || compositor.isPublishing();
}

void StudioMenu::setQuickCountdown(bool on)
{
    assign(m_quickCountdown, on);
}

void StudioMenu::stopClicks()
{
    if (!m_clicks)
        return;
    std::unique_ptr<ClickPoller> clicks = std::move(m_clicks);
    clicks->stop();
}

std::optional<StudioMenu::WindowStudio> StudioMenu::window(const std::string& id) const
{
    const auto found = m_windows.find(id);
    if (found == m_windows.end())
        return std::nullopt;
    return found->second;
}

std::optional<StudioMenu::WindowStudio> StudioMenu::current() const
{
    if (!m_focus.focused)
        return std::nullopt;
    return window(*m_focus.focused);
}

std::optional<std::string> StudioMenu::windowOf(const DisplayPreview& preview) const
{
    for (const auto& [id, studio] : m_windows) {
        if (studio.preview.get() == &preview)
            return id;
    }
    return std::nullopt;
}

ShellSection StudioMenu::focusedSection() const
{
    if (!m_focus.focused)
        return ShellSection::studio;
    return m_pages.page(*m_focus.focused).section;
}

ShellSection StudioMenu::recordPage() const
{
    return RecordMode::resolved(RecordMode::load(home(), FileManager::standard()));
}

NavRailReading StudioMenu::railReading(const std::string& window, const DisplayPreview& preview) const
{
    const Compositor& compositor = preview.compositor();
    return NavRail::reading(m_pages.page(window).section, m_capture, compositor.isRecording(), compositor.isPublishing());
}

bool StudioMenu::isFocused(const std::string& id) const
{
    return m_focus.focused && *m_focus.focused == id;
}

void StudioMenu::attach(const std::string& id, const WindowStudio& studio)
{
    m_windows[id] = studio;
    emit changed();
    DisplayPreview& preview = *studio.preview;
    if (m_prompter.windowID())
        preview.noteOverlayWindows({*m_prompter.windowID()}, CaptureOverlay::prompter);
    for (const auto& [owner, numbers] : m_bubbleCaptures)
        preview.noteOverlayWindows(numbers, owner);
    for (const auto& [other, record] : m_windows)
        record.preview->noteOrdinaryWindowOpened();
    if (m_pages.attach(id)) {
        m_pages.show(recordPage(), id, /*reviewing=*/false);
        emit changed();
    }
    if (m_focus.attach(id)) {
        emit changed();
        reloadCatalog();
        noteBubbleContext(home(), /*replacingSize=*/true);
    }
    m_virtualCamera.observe();
    bump();
}

void StudioMenu::focus(const std::string& id)
{
    if (!m_focus.focus(id))
        return;
    noteBubbleContext(home(), /*replacingSize=*/true);
    m_virtualCamera.update();
    bump();
}

void StudioMenu::detach(const std::string& id)
{
    noteOwnerClosed(id);
    m_windows.erase(id);
    m_pages.detach(id);
    (void)m_focus.detach(id);
    m_virtualCamera.update();
    bump();
}

void StudioMenu::noteOwnerClosed(const std::string& id)
{
    const std::optional<std::string> holder = m_captureHold ? std::optional(m_captureHold->window) : std::nullopt;
    const bool ownsCount = CaptureDesk::ownerClosed(m_countWindow, id, m_capture);
    const bool ownsHold = CaptureDesk::ownerClosed(holder, id, m_capture);
    if (m_countWindow == id) {
        m_countTask = 0;
        m_countWindow.reset();
    }
    if (holder == id)
        stopClicks();
    if (m_virtualCamera.window() == id)
        m_virtualCamera.stop();
    if (!ownsCount && !ownsHold)
        return;
    if (ownsHold)
        m_captureHold.reset();
    setCapture(CapturePhases::Idle {});
    setText(m_captureNote, "");
    setText(m_recordNote, "Not recording.");
    bump();
}

void StudioMenu::setCapture(CapturePhase phase)
{
    if (const auto dropped = CaptureDesk::discardsReview(m_capture, phase))
        finishRecovery(dropped->string());
    assign(m_capture, std::move(phase));
    const auto* review = std::get_if<CapturePhases::Review>(&m_capture);
    m_recovery.setReviewing(review ? std::optional(review->movie.string()) : std::nullopt);
}

void StudioMenu::remember(const StudioPresetList& list)
{
    std::vector<AppMenuPreset> presets;
    presets.reserve(list.presets.size());
    for (const StudioPresetRecord& record : list.presets)
        presets.push_back({record.id, record.name});
    assign(m_presets, std::move(presets));
}

std::uint32_t StudioMenu::studioDisplayID() const
{
    const auto studio = current();
    if (!studio)
        return 1;
    return CameraMirrorStore::displayID(studio->sources->picture(), studio->sources->displays(), mainDisplay());
}

std::optional<BubbleScreen> StudioMenu::bubbleScreen(std::uint32_t id, const SourceBoard& sources) const
{
    if (id == 0)
        return std::nullopt;
    for (const ListedDisplay& display : sources.displays()) {
        if (display.displayID != id)
            continue;
        if (display.width < 1)
            return std::nullopt;
        // X11 screens have no backing scale: a point is a pixel.
        return BubbleScreen {id, display.width, std::max<std::int64_t>(display.height, 1), 1};
    }
    return std::nullopt;
}

std::string StudioMenu::screenLabel(const SourceBoard& sources) const
{
    const CaptureChoice::Picture& picture = sources.picture();
    if (picture.kind == CaptureChoice::Picture::Kind::window) {
        for (const ListedWindow& listed : sources.windows()) {
            if (listed.windowID == picture.id)
                return sources.windowLabel(listed);
        }
        return "Window";
    }
    return sources.screenTitle(mainDisplay());
}

} // namespace ostrel
