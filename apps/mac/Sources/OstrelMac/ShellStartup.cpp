/*
 * Prepares a window's studio from the stored settings, then keeps it current with two timers.
 * start() loads the stores, applies the active preset once, starts the preview and then the feeds
 * in a chain whose last link starts the synchronisation timer. The follow timer is ruled by
 * followLayout(), which is called from start(), from both timers and from the menu's change
 * signal. m_cancelled is the shared stop sign: timers, feed callbacks and the steps of start()
 * look at it before they go on.
 */
#include "ShellStartup.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SecondCameraFeed.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Home/LegacyPaths.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Capture/CameraMirrorDesk.hpp"
#include "Capture/FrameFitDesk.hpp"
#include "Studio/LiveBubbleStore.hpp"
#include "Studio/OutputSizeStore.hpp"
#include "Studio/RecordPaceStore.hpp"
#include "Studio/SmartFollow.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/FileManager.hpp"

#include <QTimer>

#include <exception>

namespace ostrel {

namespace {

std::vector<std::uint32_t> displayIDs(const SourceBoard& sources)
{
    std::vector<std::uint32_t> ids;
    for (const ListedDisplay& display : sources.displays())
        ids.push_back(display.displayID);
    return ids;
}

// Both remembered settings are applied again after a refresh or a switch of display, so they match
// the source that is now picked.
void applyStores(const SourceBoard& sources, DisplayPreview& preview, const std::filesystem::path& home)
{
    FrameFitDesk::apply(sources, preview, home);
    CameraMirrorDesk::apply(sources, preview, home);
}

} // namespace

// Each missing answer ends the step with nothing changed: another layout, no cursor position, or
// no next display from SmartFollow.
void followSmartDisplay(DisplayPreview& preview, SourceBoard& sources, StudioMenu& menu, InputState& input)
{
    if (preview.compositor().layout() != StudioLayout::smart)
        return;
    const auto cursor = SmartFollow::cursor(input);
    if (!cursor)
        return;
    // Copied before setPicture() replaces it, because the bubble needs to know at the end which
    // picture was left.
    const CaptureChoice::Picture leaving = sources.picture();
    const auto next = SmartFollow::nextDisplay(StudioLayout::smart, leaving, SmartFollow::screens(input),
        sources.smartScreens(), cursor->x, cursor->y, menu.windows().mainDisplay());
    if (!next)
        return;
    const CaptureChoice::Picture picked = CaptureChoice::Picture::display(*next);
    sources.setPicture(picked);
    preview.use(sources.choice());
    // Someone picked another source while the stream switched: that choice stays, and so does
    // everything that belongs to it.
    if (sources.picture() != picked)
        return;
    const std::filesystem::path home = SourceBoard::defaultHome();
    applyStores(sources, preview, home);
    menu.bubble().adoptFollowedDisplay(preview, sources, leaving, home);
}

void syncSources(SourceBoard& sources, DisplayPreview& preview)
{
    const std::filesystem::path home = SourceBoard::defaultHome();
    sources.refresh(home);
    // The board is refreshed first, so this compares the stream with current windows, apps and
    // displays; the stream is given the choice again only when the preview asks for it.
    if (preview.needsStreamSync(sources.picture(), sources.windowOwners(), sources.hiddenAppNames(),
            sources.runningApps(), displayIDs(sources)))
        preview.use(sources.choice());
    preview.refreshPointerFrame(sources.picture(), sources.windows(), sources.displays());
    applyStores(sources, preview, home);
}

ShellStartup::ShellStartup(Window window, StudioMenu& menu, InputState& input, QObject* parent)
    : QObject(parent)
    , m_window(std::move(window))
    , m_menu(&menu)
    , m_input(input)
    , m_sync(new QTimer(this))
    , m_follow(new QTimer(this))
{
    m_sync->setInterval(syncMilliseconds);
    m_sync->setTimerType(Qt::PreciseTimer);
    connect(m_sync, &QTimer::timeout, this, [this] {
        if (m_cancelled)
            return;
        try {
            syncSources(*m_window.sources, *m_window.preview);
        } catch (const std::exception&) {
            // The board and the preview report their own failures; the loop goes on.
        }
        // Outside the try block, so the layout is checked even when the synchronisation threw.
        followLayout();
    });
    m_follow->setInterval(followMilliseconds);
    m_follow->setTimerType(Qt::PreciseTimer);
    connect(m_follow, &QTimer::timeout, this, [this] {
        if (m_cancelled || !m_menu)
            return;
        try {
            followSmartDisplay(*m_window.preview, *m_window.sources, *m_menu, m_input);
        } catch (const std::exception&) {
            // Following is best effort; the next tick tries again.
        }
        followLayout();
    });
    if (m_menu)
        connect(m_menu, &StudioChanges::changed, this, &ShellStartup::followLayout);
}

bool ShellStartup::isSyncing() const
{
    return m_sync->isActive();
}

bool ShellStartup::isFollowing() const
{
    return m_follow->isActive();
}

void ShellStartup::followLayout()
{
    // Being cancelled counts as not smart, so a studio change that arrives after cancel() cannot
    // start the follow timer again.
    const bool smart = !m_cancelled && m_window.preview->compositor().layout() == StudioLayout::smart;
    if (!smart)
        m_follow->stop();
    else if (!m_follow->isActive())
        m_follow->start(); // not started again: changes that come often must not hold off its ticks
}

void ShellStartup::cancel()
{
    m_cancelled = true;
    m_sync->stop();
    m_follow->stop();
}

void ShellStartup::start()
{
    // Clearing the flag lets the same object be started again after a cancel().
    m_cancelled = false;
    followLayout();
    if (!m_menu)
        return;
    StudioMenu& menu = *m_menu;
    SourceBoard& sources = *m_window.sources;
    DisplayPreview& preview = *m_window.preview;
    Compositor& compositor = preview.compositor();
    const std::filesystem::path home = SourceBoard::defaultHome();
    FileManager& files = FileManager::standard();

    const LiveBubbleStore::Load bubble = LiveBubbleStore::load(home, files);
    sources.setLiveBubbleState(bubble.shown, bubble.hideWhileRecording);
    if (bubble.damaged)
        sources.noteLiveBubble(std::string(LiveBubbleStore::damagedMessage));
    sources.restoreDeviceChoice(home);
    sources.refresh(home);
    if (m_cancelled)
        return;
    applyStores(sources, preview, home);
    compositor.setOutputLongEdge(OutputPicks::longEdge(OutputSizeStore::load(home, files)));
    compositor.setRecordPace(RecordPaceStore::load(home, files));
    // Done once per object: a later start() reloads the stores but does not lay the preset over
    // what was changed since.
    if (!m_openedOnSetup) {
        m_openedOnSetup = true;
        const StudioPresetList list = StudioPresetEdit::load(LegacyPaths {home}, files);
        for (const StudioPresetRecord& preset : list.presets) {
            // Only the preset whose id equals activeID is applied; if none matches, the loop ends
            // with the setup as it was.
            if (preset.id != list.activeID)
                continue;
            followSmartDisplay(preview, sources, menu, m_input);
            if (m_cancelled)
                return;
            // The looks belong to the menu that all windows share, so only the focused window
            // applies the preset's setup there. The capture part goes to this window's own preview
            // and sources and is applied in either case.
            if (menu.windows().isFocused(m_window.windowID))
                menu.looks().applyLookSetup(preset.setup);
            menu.looks().applyLookCapture(preset.setup, preview, sources);
            break;
        }
    }
    preview.start();
    if (m_cancelled)
        return;
    followLayout();
    (void)sources.applyCast(compositor.layout().catalogName(), home);
    startFeeds();
}

void ShellStartup::startFeeds()
{
    // This pointer aims at the compositor but shares ownership of the preview, so a feed that
    // holds it keeps the whole preview alive.
    const std::shared_ptr<Compositor> compositor(m_window.preview, &m_window.preview->compositor());
    QPointer<ShellStartup> self(this);
    // The feeds start one after the other: the second camera from the first feed's callback, and
    // the timer from the second camera's. Each callback checks that this object still exists and
    // is not cancelled. The first synchronisation then comes one interval later, after 3 seconds.
    m_window.devices->use(m_window.sources->cameraIDForCapture(), m_window.sources->microphoneIDForCapture(), compositor,
        m_window.preview, [self, compositor] {
            if (!self || self->m_cancelled)
                return;
            self->m_window.secondCamera->use(self->m_window.sources->secondCameraIDForCapture(), compositor,
                self->m_window.preview, [self] {
                    if (self && !self->m_cancelled)
                        self->m_sync->start();
                });
        });
}

} // namespace ostrel
