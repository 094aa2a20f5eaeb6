/*
 * Assembles one main window: its own preview, sources and feeds, the navigation rail, the banners,
 * and a grid cell in which one page at a time is shown. The menu shared by all windows holds the
 * section chosen for each window ID; its change signal calls refresh(), which swaps the page
 * through showPage() and updates focus and banners. appear() attaches the window's studio to the
 * menu and starts its start-up work, and disappear() undoes this and hands the stopping of a live
 * programme to a background task. Models of the library, the editor and the quick review are made
 * on first use and outlive their pages.
 */
#include "ShellView.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/ExtraSourceFeed.hpp"
#include "Capture/SecondCameraFeed.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Foregrounder.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/NavRail.hpp"
#include "Kit/PageFrame.hpp"
#include "LiveBubbleHost.hpp"
#include "RecoveryBanner.hpp"
#include "Pages/Editor/EditorPage.hpp"
#include "Pages/Editor/EditorPageModel.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Live/GoLivePage.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Live/Chat/LiveChatStore.hpp"
#include "Platform/DesktopNotifications/DesktopNotifications.hpp"
#include "Platform/Keychain/Keychain.hpp"
#include "Platform/Network/NetworkProbe.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"
#include "Pages/Library/LibraryPageModel.hpp"
#include "Kit/TakeThumbs.hpp"
#include "Platform/AudioPlayback/PulseAudioOutput.hpp"
#include "Platform/Media/FFmpegPlayer.hpp"
#include "QtMainExecutor.hpp"
#include "QtMainTimer.hpp"
#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Project/ProjectPage.hpp"
#include "Pages/Quick/QuickPage.hpp"
#include "Pages/Settings/SettingsPage.hpp"
#include "Pages/Settings/SettingsPageModel.hpp"
#include "Kit/UploadToast.hpp"
#include "Pages/Project/MicrophoneTest.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "SectionPage.hpp"
#include "ShellConcerns.hpp"
#include "ShellServices.hpp"
#include "ShellStartup.hpp"
#include "ShortcutKeys.hpp"
#include "TakeNoteBanner.hpp"
#include "Composite/StudioPresetApply.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/UUID.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>
#include <variant>

namespace ostrel {

ShellView::ShellView(ShellServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_menu(&services.menu)
    , m_windowID(makeUUID())
{
    setObjectName("shellView");
    setMinimumSize(minimum);
    // The compositor belongs to this window and is reached through the preview, so each window has
    // its own layout and recording state.
    auto compositor = std::make_shared<Compositor>();
    m_studio.preview = std::make_shared<DisplayPreview>(compositor, services.preview);
    m_studio.sources = std::make_shared<SourceBoard>(services.content, services.devices, FileManager::standard());
    m_studio.devices = std::make_shared<CameraMicFeed>(services.feeds);
    m_studio.secondCamera = std::make_shared<SecondCameraFeed>(services.feeds);

    auto* backdrop = new QVBoxLayout(this);
    backdrop->setContentsMargins(0, 0, 0, 0);
    auto* ground = new ZephylBackdrop(this);
    backdrop->addWidget(ground);
    auto* row = new QHBoxLayout(ground);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new NavRailView(*m_studio.preview, services.menu, m_windowID, ground);
    row->addWidget(m_rail);
    auto* area = new QWidget(ground);
    area->setObjectName("pageArea");
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pageArea = new QGridLayout;
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area, 1);

    m_banner = new PaperCard(ZephylTheme::surface(), 14, ZephylTheme::line(), area);
    m_banner->setObjectName("recoveryCard");
    m_banner->setMaximumWidth(760);
    m_banner->content()->setContentsMargins(12, 12, 12, 12);
    m_banner->content()->addWidget(new RecoveryBanner(services.menu.recovery(), m_windowID, m_banner));
    m_banner->hide();
    // A row of its own above the page, so it hides none of the page's controls; with the banner
    // hidden the row is empty and takes no room.
    auto* bannerSpot = new QVBoxLayout;
    bannerSpot->setContentsMargins(28, 12, 28, 0);
    // Centred at its full width (760 or the room there is): sized to its text's width, the wrapped
    // path it shows got the height of fewer lines than it takes and was cut.
    bannerSpot->addWidget(m_banner);
    // The note of a take that went wrong, in the same row, over whatever page shows.
    m_takeNote = new TakeNoteBanner(services.menu.captures(), area);
    m_takeNote->setMaximumWidth(760);
    m_takeNote->hide();
    bannerSpot->addWidget(m_takeNote);
    column->addLayout(bannerSpot);
    column->addLayout(m_pageArea, 1);

    // The one "Share link ready" card of this window, over the bottom of whatever page shows.
    auto* toast = new UploadToast(ShareKitServices {services.notifications}, area);
    toast->setObjectName("uploadToast");
    auto* toastSpot = new QVBoxLayout;
    toastSpot->setContentsMargins(0, 0, 0, 24);
    toastSpot->addStretch(1);
    toastSpot->addWidget(toast, 0, Qt::AlignHCenter | Qt::AlignBottom);
    // This shares cell (0, 0) with the page, so the card lies over the page instead of taking room
    // from it. It relies on showPage() lowering each new page.
    m_pageArea->addLayout(toastSpot, 0, 0);

    m_bubbleHost
        = new LiveBubbleHost(m_studio.preview, m_studio.sources, services.menu.captures(), services.menu.bubble(), this);
    // Only built here; its work begins with start() in appear(), after the studio is attached to
    // the menu.
    m_startup = new ShellStartup({m_windowID, m_studio.preview, m_studio.sources, m_studio.devices,
                                     m_studio.secondCamera},
        services.menu, services.input, this);

    connect(&services.menu, &StudioMenu::changed, this, &ShellView::refresh);
    // Called directly as well, so the window takes up the menu's present state without waiting for
    // the next change.
    refresh();
}

// The explicit deletes matter because members are destroyed before QWidget deletes its children.
// Left to their parent, the pages and the library model would outlive the player they use.
ShellView::~ShellView()
{
    if (m_appeared)
        disappear();
    // The pages and the library's model use its player: they go first, also a page switched away
    // from whose deferred delete has not run yet.
    delete m_page;
    m_page = nullptr;
    // An entry whose deferred delete has already run reads as null, and deleting null does
    // nothing.
    for (const QPointer<QWidget>& page : m_leaving)
        delete page.data();
    delete m_library;
    m_library = nullptr;
}

// The cast gives null when another kind of page is shown, so callers must test the result.
SectionPage* ShellView::page() const
{
    return qobject_cast<SectionPage*>(m_page);
}

QuickPage* ShellView::quickPage() const
{
    return qobject_cast<QuickPage*>(m_page);
}

bool ShellView::showsTakeNote() const
{
    return m_menu && m_takeNote->shownOn(m_menu->windows().pages().page(m_windowID).section);
}

// The banner needs at least one offer and stays away on the library page and while this window's
// compositor is recording. A recording in another window does not hide it here.
bool ShellView::showsRecoveryBanner() const
{
    if (!m_menu || m_menu->recovery().bannerOffers().empty())
        return false;
    return m_menu->windows().pages().page(m_windowID).section != ShellSection::library
        && !m_studio.preview->compositor().isRecording();
}

// Made when the editor is first opened and owned by the window, so leaving the editor deletes the
// page but keeps the model for the next one.
EditorPageModel& ShellView::editorModel()
{
    if (!m_editor) {
        m_editor = new EditorPageModel(SourceBoard::defaultHome(), FileManager::standard(), this);
        if (m_services.notifications) {
            m_editor->observeShortcuts(*m_services.notifications);
            m_editor->followFilings(*m_services.notifications);
        }
        // refresh() passes the focus only to a model that already exists, so a new one has to be
        // given the present state here.
        m_editor->setFocused(m_menu && m_menu->windows().isFocused(m_windowID));
        if (m_menu)
            m_editor->attachRecovery(m_menu->recovery());
    }
    return *m_editor;
}

// Kept by the window like the editor's model, so each new QuickPage is handed the same review.
QuickReviewModel& ShellView::quickReviewModel()
{
    if (!m_quickReview)
        m_quickReview = new QuickReviewModel(m_menu->captures(), m_menu->recovery(), {m_services.notifications}, this);
    return *m_quickReview;
}

LibraryPageModel& ShellView::libraryModel()
{
    if (m_library)
        return *m_library;
    // The order counts: the player is built on these outputs and the model on the player, so both
    // must exist before the model is made.
    m_libraryOutputs = std::make_unique<PulseAudioOutputs>();
    m_libraryPlayer = std::make_unique<FFmpegPlayer>(*m_libraryOutputs, QtMainExecutor::shared(), QtMainTimer::shared());
    // The one cache the editor and every window's library share, so its bound holds for the studio.
    TakeThumbs* thumbs = &TakeThumbs::shared();
    // getenv returns null when HOME is not set, and constructing a string from null is undefined;
    // an empty string is passed in that case.
    const char* userHome = std::getenv("HOME");
    LibraryPageModel::Services services {*m_services.notifications, *m_libraryPlayer, FileManager::standard(),
        SourceBoard::defaultHome(), userHome ? userHome : "",
        [thumbs](const std::string& path) { return thumbs->date(path); },
        [] { return std::chrono::system_clock::now(); },
        [](const std::filesystem::path& folder) -> std::optional<std::pair<std::uintmax_t, std::uintmax_t>> {
            // With an error code the query does not throw, so a folder that is missing or cannot
            // be read gives no value instead of an exception.
            std::error_code error;
            const auto space = std::filesystem::space(folder, error);
            if (error)
                return std::nullopt;
            // The pair is the available space first, then the capacity. The available figure is
            // what an ordinary process may use, which can be less than all the free space.
            return std::pair {space.available, space.capacity};
        },
        thumbs};
    services.datesVersion = [thumbs] { return thumbs->datesVersion(); };
    m_library = new LibraryPageModel({m_menu->captures(), m_menu->recovery(), m_menu->pages(), m_menu->catalog()},
        m_windowID, m_menu->windows().isFocused(m_windowID), std::move(services), this);
    return *m_library;
}

// The page owns its model here, unlike the library and the editor, so every opening of the section
// starts with a new one. The references to the executor and the timer captured below come from the
// application's services, which last for its whole run.
QWidget* ShellView::makeGoLivePage(QWidget* parent)
{
    MainExecutor& main = m_services.feeds.mainExecutor;
    MainTimer& timer = m_services.preview.timer;
    const QPointer<ShellView> self(this);
    GoLivePageModel::Services services {m_menu->captures(), m_menu->looks(), m_menu->pages(), *m_menu,
        LiveChatStore::shared(main), Keychain::standard(),
        FileManager::standard(), SourceBoard::defaultHome(), {}, UserDefaults::standard(), m_services.feeds.background,
        main, NetworkProbe::standard(),
        [&main, &timer, self] {
            // The action that brings the window forward may be called after the window has closed,
            // so it goes through the guarded pointer and does nothing then.
            return LiveAlertsEnvironment {{DesktopNotifications::standard(), main, UserDefaults::standard(),
                                              [self] {
                                                  if (!self)
                                                      return;
                                                  self->window()->raise();
                                                  self->window()->activateWindow();
                                              }},
                timer, [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, {}};
        },
        {}, std::chrono::milliseconds(20000), m_services.notifications, nullptr, nullptr, {}};
    return new GoLivePage(std::make_unique<GoLivePageModel>(m_studio, m_windowID, std::move(services)), parent);
}

void ShellView::openTranscriptionSettings()
{
    if (!m_menu)
        return;
    // The wish is stored before the section is opened, because opening can lead through the change
    // signal to showPage(), which reads it while building the settings page.
    m_settingsOpening = SettingsPane::transcription;
    m_menu->open(ShellSection::settings, m_windowID);
}

// Replaces the page in the grid cell and records the section, so refresh() calls this only when
// the section differs. The caller must have checked m_menu, which is used here without a test.
void ShellView::showPage(ShellSection section)
{
    if (m_page) {
        m_pageArea->removeWidget(m_page);
        // Gone from the window at once; deleted once the event that switched pages has returned.
        m_page->hide();
        // A page's own signal can lead here, for example openSettingsRequested from the editor.
        // Deleting it on the spot would destroy the sender while its handler is still running.
        m_page->deleteLater();
        // Entries of pages already deleted are dropped at each switch, so the list does not grow
        // with the number of switches; what remains is for the destructor.
        std::erase_if(m_leaving, [](const QPointer<QWidget>& page) { return page.isNull(); });
        m_leaving.emplace_back(m_page);
    }
    const LayoutRow::Desktop desktop {nullptr, nullptr, MicrophoneTest::shared()};
    // The Library, the Editor and Settings show nothing of the program picture.
    bool showsPicture = true;
    // Sections not matched below end in the plain SectionPage, and so does Settings when the
    // application has no update session.
    if (section == ShellSection::studio)
        m_page = new StudioPreview(m_studio, ShellConcerns::studio(*m_menu), m_windowID, desktop, m_pageArea->parentWidget());
    else if (section == ShellSection::looks)
        m_page = new LooksPage(m_studio, ShellConcerns::looks(*m_menu), m_windowID, desktop, m_pageArea->parentWidget());
    else if (section == ShellSection::editor) {
        auto* editor = new EditorPage(editorModel(), {{}, m_services.notifications}, m_pageArea->parentWidget());
        connect(editor, &EditorPage::openSettingsRequested, this, &ShellView::openTranscriptionSettings);
        m_page = editor;
        showsPicture = false;
    }
    else if (section == ShellSection::library) {
        m_page = new LibraryPage(libraryModel(), m_pageArea->parentWidget());
        showsPicture = false;
    }
    else if (section == ShellSection::goLive)
        m_page = makeGoLivePage(m_pageArea->parentWidget());
    else if (section == ShellSection::quick) {
        auto* quick = new QuickPage(m_studio, ShellConcerns::quick(*m_menu), m_windowID, desktop,
            {{}, m_services.notifications, {}, {}, &quickReviewModel()}, m_pageArea->parentWidget());
        connect(quick, &QuickPage::openSettingsRequested, this, &ShellView::openTranscriptionSettings);
        m_page = quick;
    }
    else if (section == ShellSection::project)
        m_page = new ProjectPage(m_studio, ShellConcerns::project(*m_menu), m_windowID,
            {m_services.preview.capture, m_services.content, m_services.preview.mainDisplay, m_services.feeds.cameras,
                m_services.feeds.microphones, m_services.devices, m_services.feeds.permissions,
                m_services.feeds.mainExecutor, m_services.feeds.background},
            m_pageArea->parentWidget());
    else if (section == ShellSection::settings && m_services.updates) {
        auto* settings = new SettingsPage(SettingsPage::Services {{m_menu->captures(), m_menu->virtualCamera(),
                                                              m_menu->catalog(), *m_menu},
                                      *m_services.updates, m_settingsTab,
                                      m_services.notifications, {}, nullptr, &m_services.feeds.permissions},
            m_pageArea->parentWidget());
        // The exchange takes the request and empties it in one step, so the pane asked for is used
        // once and a later opening of Settings begins on the window's tab again.
        if (const std::optional<SettingsPane> pane = std::exchange(m_settingsOpening, std::nullopt)) {
            // Opened first on the window's tab, then on the pane asked for.
            settings->show();
            settings->model().choose(*pane);
        }
        m_page = settings;
        showsPicture = false;
    }
    else
        m_page = new SectionPage(section, m_studio.preview, *m_menu, m_pageArea->parentWidget());
    m_pageArea->addWidget(m_page, 0, 0);
    // A new child widget is stacked above its siblings, so without this the page would cover the
    // upload card in the same cell.
    m_page->lower();
    m_section = section;
    // Set on every switch, so going from the library back to the studio turns the picture on
    // again.
    m_studio.preview->setPictureShown(showsPicture);
}

// Runs on every change of the menu, so it must stay cheap and repeatable: the page is rebuilt only
// when the section has changed, and the rest is set to values read afresh.
void ShellView::refresh()
{
    if (!m_menu)
        return;
    const ShellSection section = m_menu->windows().pages().page(m_windowID).section;
    if (section != m_section)
        showPage(section);
    if (m_library)
        m_library->setFocused(m_menu->windows().isFocused(m_windowID));
    if (m_editor)
        m_editor->setFocused(m_menu->windows().isFocused(m_windowID));
    m_banner->setVisible(showsRecoveryBanner());
    if (m_banner->isVisible())
        m_banner->raise();
    m_takeNote->refresh();
    m_takeNote->setVisible(showsTakeNote());
    const bool prompter = m_menu->prompter().isOpen();
    // The first run only records the state, since there is no earlier value to compare with. A
    // window made while the prompter is open therefore does not ask for it again; a later change
    // from open to closed calls showPrompter(false).
    if (m_prompterOpen && *m_prompterOpen != prompter && m_services.showPrompter)
        m_services.showPrompter(prompter);
    m_prompterOpen = prompter;
}

// Does nothing when the window has already appeared. The steps are ordered: the look is restored,
// the studio is attached to the menu, the stop actions are registered, and the start-up work comes
// last, since it asks the menu whether this window is focused.
void ShellView::appear()
{
    if (!m_menu || m_appeared)
        return;
    m_appeared = true;
    StudioMenu& menu = *m_menu;
    QPointer<StudioMenu> guarded = m_menu;
    // The shortcut filter belongs to the application and can outlast this window, so the handlers
    // hold a guarded pointer to the menu and nothing of the window. With the menu gone, the
    // snapshot is a default one and commands are ignored.
    m_services.shortcuts.install([guarded] { return guarded ? guarded->snapshot() : AppMenuState {}; },
        [guarded](const std::string& command) {
            if (guarded)
                guarded->perform(command, LiveProgram::ExplicitStop::shortcut);
        });
    // The stored look is resumed only at the first appearance, so hiding and showing the window
    // again keeps the look it had.
    if (!m_openedOnLook) {
        m_openedOnLook = true;
        const std::filesystem::path home = SourceBoard::defaultHome();
        // The preset goes straight into the compositor, so the sources and the preview are told of
        // it separately. When there is none to resume, only the smart screens are loaded.
        if (const auto preset = StudioPresetEdit::resume(LegacyPaths {home}, m_studio.preview->compositor(),
                FileManager::standard())) {
            m_studio.sources->showPreset(*preset);
            m_studio.preview->noteStudioChanged();
        }
        m_studio.sources->reloadSmartScreens(home);
    }
    menu.attach(m_windowID, m_studio);
    if (Foregrounder* delegate = Foregrounder::current()) {
        MainExecutor& main = m_services.preview.mainExecutor;
        QPointer<CaptureController> captures(&menu.captures());
        // Registered under the window's ID so disappear() can remove exactly this one. The closure
        // shares ownership of the preview and copies the ID, so it does not depend on the window
        // object.
        delegate->setStop(m_windowID, [captures, window = m_windowID, preview = m_studio.preview, &main] {
            Foregrounder::stopLiveOffMain(captures, window, preview, LiveProgram::ExplicitStop::quit, main);
        });
        delegate->setFinishReview([guarded] {
            // Only a capture that is in review is set to idle, so a countdown or a recording is
            // not ended by this call.
            if (guarded && std::holds_alternative<CapturePhases::Review>(guarded->captures().capture()))
                guarded->captures().setCapture(CapturePhases::Idle {});
        });
    }
    m_startup->start();
}

void ShellView::becameKey()
{
    if (m_menu)
        m_menu->focus(m_windowID);
}

// Safe to call twice, as the flag turns a second call into a no-op; the destructor calls it only
// for a window still marked as shown. The start-up is cancelled first, so its timers and callbacks
// do nothing more while the studio is taken down.
void ShellView::disappear()
{
    if (!m_appeared)
        return;
    m_appeared = false;
    m_startup->cancel();
    QPointer<StudioMenu> guarded = m_menu;
    // The window is going: what the controller changes from here on is no longer shown in it.
    if (guarded)
        disconnect(guarded, nullptr, this, nullptr);
    if (guarded)
        guarded->detach(m_windowID);
    Foregrounder* delegate = Foregrounder::current();
    // Without a delegate a latch of its own stands in, so the task below can count down without
    // testing for one.
    const Foregrounder::Finish finish = delegate ? delegate->trackFinish() : std::make_shared<std::latch>(1);
    QPointer<Foregrounder> owner(delegate);
    MainExecutor& main = m_services.preview.mainExecutor;
    const QPointer<CaptureController> captures(guarded ? &guarded->captures() : nullptr);
    // The task may run after the window is deleted, so it captures copies, guarded pointers and a
    // shared preview, and never the window itself.
    m_services.feeds.background.launch(
        [guarded, captures, owner, finish, window = m_windowID, preview = m_studio.preview, &main] {
            Foregrounder::stopLiveOffMain(captures, window, preview, LiveProgram::ExplicitStop::windowClose, main);
            // Counted down before the next task is posted, so whoever waits on the latch does not
            // depend on the main thread running that task.
            finish->count_down();
            // The delegate and the menu are touched again only on the main thread, each after a
            // check that it still exists.
            main.post([guarded, owner, finish, window] {
                if (owner)
                    owner->untrackFinish(finish);
                if (guarded)
                    guarded->noteOwnerClosed(window);
            });
        });
    if (delegate)
        delegate->removeStop(m_windowID);
    // The copy of the studio shares ownership of the feeds and the preview, so they can still be
    // stopped if the window is deleted before the main thread reaches this.
    main.post([studio = m_studio] {
        studio.devices->stop();
        studio.secondCamera->stop();
        studio.preview->stop();
    });
}

} // namespace ostrel
