#include "ShellView.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Capture/SecondCameraFeed.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Foregrounder.hpp"
#include "Home/LegacyPaths.hpp"
#include "Kit/NavRail.hpp"
#include "Kit/PageFrame.hpp"
#include "LiveBubbleHost.hpp"
#include "RecoveryBanner.hpp"
#include "Pages/LooksPage.hpp"
#include "Pages/MicrophoneTest.hpp"
#include "Pages/StudioPreview.hpp"
#include "SectionPage.hpp"
#include "ShellServices.hpp"
#include "ShellStartup.hpp"
#include "ShortcutKeys.hpp"
#include "Composite/StudioPresetApply.hpp"
#include "Studio/StudioPresetEdit.hpp"
#include "Support/BackgroundTasks.hpp"
#include "Support/FileManager.hpp"
#include "Support/MainExecutor.hpp"
#include "Support/UUID.hpp"
#include "ZephylTheme.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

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
    m_pageArea = new QGridLayout(area);
    m_pageArea->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area, 1);

    m_banner = new PaperCard(ZephylTheme::surface(), 14, ZephylTheme::line(), area);
    m_banner->setObjectName("recoveryCard");
    m_banner->setMaximumWidth(760);
    m_banner->content()->setContentsMargins(12, 12, 12, 12);
    m_banner->content()->addWidget(new RecoveryBanner(services.menu, m_windowID, m_banner));
    m_banner->hide();
    auto* bannerSpot = new QVBoxLayout;
    bannerSpot->setContentsMargins(28, 76, 28, 0);
    bannerSpot->addWidget(m_banner, 0, Qt::AlignHCenter | Qt::AlignTop);
    bannerSpot->addStretch(1);
    m_pageArea->addLayout(bannerSpot, 0, 0);

    m_bubbleHost = new LiveBubbleHost(m_studio.preview, m_studio.sources, services.menu, this);
    m_startup = new ShellStartup({m_windowID, m_studio.preview, m_studio.sources, m_studio.devices,
                                     m_studio.secondCamera},
        services.menu, services.input, this);

    connect(&services.menu, &StudioMenu::changed, this, &ShellView::refresh);
    refresh();
}

ShellView::~ShellView()
{
    if (m_appeared)
        disappear();
}

SectionPage* ShellView::page() const
{
    return qobject_cast<SectionPage*>(m_page);
}

bool ShellView::showsRecoveryBanner() const
{
    if (!m_menu || m_menu->recoveryBannerOffers().empty())
        return false;
    return m_menu->pages().page(m_windowID).section != ShellSection::library
        && !m_studio.preview->compositor().isRecording()
        && !std::holds_alternative<CapturePhases::Recording>(m_menu->capture());
}

void ShellView::showPage(ShellSection section)
{
    if (m_page) {
        m_pageArea->removeWidget(m_page);
        // Gone from the window at once; deleted once the event that switched pages has returned.
        m_page->hide();
        m_page->deleteLater();
    }
    const LayoutRow::Desktop desktop {nullptr, nullptr, MicrophoneTest::shared()};
    if (section == ShellSection::studio)
        m_page = new StudioPreview(m_studio, *m_menu, m_windowID, desktop, m_pageArea->parentWidget());
    else if (section == ShellSection::looks)
        m_page = new LooksPage(m_studio, *m_menu, m_windowID, desktop, m_pageArea->parentWidget());
    else
        m_page = new SectionPage(section, m_studio.preview, *m_menu, m_pageArea->parentWidget());
    m_pageArea->addWidget(m_page, 0, 0);
    m_page->lower();
    m_section = section;
}

void ShellView::refresh()
{
    if (!m_menu)
        return;
    const ShellSection section = m_menu->pages().page(m_windowID).section;
    if (section != m_section)
        showPage(section);
    m_banner->setVisible(showsRecoveryBanner());
    if (m_banner->isVisible())
        m_banner->raise();
    const bool prompter = m_menu->prompterOpen();
    if (m_prompterOpen && *m_prompterOpen != prompter && m_services.showPrompter)
        m_services.showPrompter(prompter);
    m_prompterOpen = prompter;
}

void ShellView::appear()
{
    if (!m_menu || m_appeared)
        return;
    m_appeared = true;
    StudioMenu& menu = *m_menu;
    QPointer<StudioMenu> guarded = m_menu;
    m_services.shortcuts.install([guarded] { return guarded ? guarded->snapshot() : AppMenuState {}; },
        [guarded](const std::string& command) {
            if (guarded)
                guarded->perform(command, LiveProgram::ExplicitStop::shortcut);
        });
    if (!m_openedOnLook) {
        m_openedOnLook = true;
        const std::filesystem::path home = SourceBoard::defaultHome();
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
        delegate->setStop(m_windowID, [guarded, window = m_windowID, preview = m_studio.preview, &main] {
            Foregrounder::stopLiveOffMain(guarded, window, preview, LiveProgram::ExplicitStop::quit, main);
        });
        delegate->setFinishReview([guarded] {
            if (guarded && std::holds_alternative<CapturePhases::Review>(guarded->capture()))
                guarded->setCapture(CapturePhases::Idle {});
        });
    }
    m_startup->start();
}

void ShellView::becameKey()
{
    if (m_menu)
        m_menu->focus(m_windowID);
}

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
    const Foregrounder::Finish finish = delegate ? delegate->trackFinish() : std::make_shared<std::latch>(1);
    QPointer<Foregrounder> owner(delegate);
    MainExecutor& main = m_services.preview.mainExecutor;
    m_services.feeds.background.launch([guarded, owner, finish, window = m_windowID, preview = m_studio.preview, &main] {
        Foregrounder::stopLiveOffMain(guarded, window, preview, LiveProgram::ExplicitStop::windowClose, main);
        finish->count_down();
        main.post([guarded, owner, finish, window] {
            if (owner)
                owner->untrackFinish(finish);
            if (guarded)
                guarded->noteOwnerClosed(window);
        });
    });
    if (delegate)
        delegate->removeStop(m_windowID);
    main.post([studio = m_studio] {
        studio.devices->stop();
        studio.secondCamera->stop();
        studio.preview->stop();
    });
}

} // namespace ostrel
