// The settings page's frame: which pane shows, what the window's tab keeps, which loaders run
// when; then the built page offscreen with its updates section and About pane.
#include "Pages/Settings/SettingsPage.hpp"

#include "Home/LegacyPaths.hpp"
#include "Kit/KitButton.hpp"
#include "Pages/Settings/SettingsPageModel.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Support/FakeBackgroundTasks.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FileManager.hpp"
#include "Support/NotificationCenter.hpp"
#include "TestHome.hpp"
#include "Update/UpdateTransport.hpp"
#include "UpdateSession.hpp"

#include <QAbstractButton>
#include <QLabel>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using Loader = SettingsPageModel::Loader;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A page model over the window's tab that records the loaders it runs.
struct ModelRig {
    // Held by reference to a variable the test owns, so several rigs made in turn can share one
    // tab and behave like pages rebuilt in the same window.
    SettingsTab& tab;
    std::vector<Loader> ran;
    // Declared after `tab` and `ran`, which its initializer uses. The callback captures this rig's
    // address, so the rig must stay where it was built.
    SettingsPageModel model {tab, [this](Loader loader) { ran.push_back(loader); }};

    explicit ModelRig(SettingsTab& windowTab)
        : tab(windowTab)
    {
    }

    // Hands over the record and leaves it empty, so each expectation sees just the loaders that
    // ran since the previous take.
    std::vector<Loader> take() { return std::exchange(ran, {}); }
};

TEST(SettingsPageModelTests, TheFirstOpeningShowsGeneralAndLoadsEveryPaneOnce)
{
    // The updates tab is the one that opens General; there is no tab of that pane's own name in
    // play here.
    SettingsTab tab = SettingsTab::updates;
    ModelRig rig(tab);
    rig.model.open();
    EXPECT_EQ(rig.model.pane(), SettingsPane::general);
    // ElementsAre checks the order as well as the set, so moving a loader within the opening fails
    // here too.
    EXPECT_THAT(rig.take(), ElementsAre(Loader::prefs, Loader::drafts, Loader::recording, Loader::sharing,
                                Loader::brand, Loader::permissions, Loader::model));

    rig.model.applicationActivated();
    EXPECT_THAT(rig.take(), ElementsAre(Loader::permissions));
    rig.model.sharingChanged();
    EXPECT_THAT(rig.take(), ElementsAre(Loader::sharing));
    rig.model.choose(SettingsPane::general);
    EXPECT_THAT(rig.take(), IsEmpty()) << "the shown pane is no change";
}

TEST(SettingsPageModelTests, ThePaneSurvivesThroughTheWindowsTabButCloudAndTranscriptionWriteNone)
{
    // Declared outside the blocks below: each rig dies at its brace and the tab is the one thing
    // carried to the next.
    SettingsTab tab = SettingsTab::updates;
    {
        ModelRig rig(tab);
        rig.model.open();
        // Drops what the opening ran, so the next take shows the choice alone.
        rig.take();
        rig.model.choose(SettingsPane::shortcuts);
        EXPECT_THAT(rig.take(), ElementsAre(Loader::drafts));
        EXPECT_EQ(tab, SettingsTab::shortcuts);
    }
    {
        ModelRig rig(tab);
        rig.model.open();
        EXPECT_EQ(rig.model.pane(), SettingsPane::shortcuts);
        // The opening runs its common list first and then the loader of the pane it landed on, so
        // drafts comes last here, where on General the list ended with model.
        EXPECT_EQ(rig.take().back(), Loader::drafts) << "the opened pane's own loader follows the opening";
        rig.model.choose(SettingsPane::cloud);
        // One pane can need several loaders: Cloud reads the recording settings as well as the
        // sharing ones.
        EXPECT_THAT(rig.take(), ElementsAre(Loader::recording, Loader::sharing));
        rig.model.choose(SettingsPane::transcription);
        EXPECT_THAT(rig.take(), ElementsAre(Loader::model));
        rig.model.applicationActivated();
        EXPECT_THAT(rig.take(), ElementsAre(Loader::permissions)) << "activation re-reads only permissions";
        // Two panes were chosen since the tab was written, yet it still names Shortcuts, which is
        // what the next rig opens on.
        EXPECT_EQ(tab, SettingsTab::shortcuts);
    }
    ModelRig rig(tab);
    rig.model.open();
    EXPECT_EQ(rig.model.pane(), SettingsPane::shortcuts);

    rig.model.choose(SettingsPane::about);
    EXPECT_EQ(tab, SettingsTab::about);
    rig.model.choose(SettingsPane::general);
    // General is written back as the updates tab, the reverse of the mapping seen at the first
    // opening.
    EXPECT_EQ(tab, SettingsTab::updates);
    // Written from outside the model, as the window would do it. The model does not watch the
    // variable: it follows when tabChanged is called.
    tab = SettingsTab::brand;
    // Clears the loaders left by the opening and the two choices above, which would otherwise join
    // the brand loader in the next expectation.
    rig.take();
    rig.model.tabChanged();
    EXPECT_EQ(rig.model.pane(), SettingsPane::brand);
    EXPECT_THAT(rig.take(), ElementsAre(Loader::brand));
}

class NoFeed final : public UpdateTransport {
public:
    // Answers at once without a network, so a check can run to its end inside the fake runner.
    std::string fetch(const std::string&) override { return {}; }
};

// The members are built in the order they are declared: the menu takes its services from the
// studio, and the update session takes the two fakes above it. Pages point into the rig, so a test
// declares the rig first and its pages after it.
struct PageRig {
    testing::StudioRig studio;
    StudioMenu menu {studio.services()};
    FakeMainExecutor main;
    FakeBackgroundTasks background;
    std::shared_ptr<NotificationCenter> notifications = NotificationCenter::make(main);
    // Gets the same main and background fakes as the page, so a check advances just when the test
    // runs them.
    UpdateSession updates {UpdateSession::Services {settings(), main, background, FileManager::standard(), {},
        [] { return std::make_unique<NoFeed>(); }, {}}};
    SettingsTab tab = SettingsTab::updates;
    FakePermissions permissions;
    FakeKeychain keychain;
    std::vector<std::string> opened;

    // Static, because it is called while the members are still being built and must not read them.
    static UpdateSettings settings()
    {
        UpdateSettings settings;
        settings.installedVersion = "0.2.32";
        settings.feeds = {"https://feeds.test/latest.json"};
        settings.platform = "linux-x86_64";
        settings.paths = LegacyPaths {testing::TestHome::path() / "data"};
        return settings;
    }

    // Each call builds a new page over the same tab and session, which is how a test imitates
    // leaving the page and coming back.
    [[nodiscard]] std::unique_ptr<SettingsPage> page()
    {
        SettingsPage::Services services {{menu.captures(), menu.virtualCamera(), menu.catalog(), menu}, updates, tab, notifications,
            [this](const std::string& url) { opened.push_back(url); }, nullptr};
        services.permissions = &permissions;
        services.keychain = &keychain;
        services.background = &background;
        services.main = &main;
        // Sharing has its own pair of pointers. They get the same fakes, so one run and one drain
        // cover its work too.
        services.share.background = &background;
        services.share.mainExecutor = &main;
        auto made = std::make_unique<SettingsPage>(std::move(services));
        made->resize(1100, 760);
        made->show();
        return made;
    }
};

TEST(SettingsPageTests, TheNavigationShowsThePaneItChoseAndTheUpdatesSectionFollowsTheSession)
{
    PageRig rig;
    const auto page = rig.page();
    auto* general = page->findChild<QAbstractButton*>("settingsNav-general");
    ASSERT_NE(general, nullptr);
    EXPECT_TRUE(general->isChecked());
    EXPECT_NE(page->findChild<QWidget*>("settingsPane-general"), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("settingsUpdates-prefs")->text(),
        "Check automatically is on. Download automatically is off. Install on quit is off.");
    auto* check = page->findChild<KitButton*>("settingsUpdates-check");
    // The install button exists from the start and is merely hidden, so the test reads its hidden
    // flag rather than looking for a missing widget.
    EXPECT_TRUE(page->findChild<KitButton*>("settingsUpdates-install")->isHidden());
    check->click();
    EXPECT_FALSE(check->isEnabled()) << "disabled while the check runs";
    EXPECT_EQ(check->toolTip(), "Check for updates is already running.");
    // The check needs both halves: the background part runs first, then the drain carries its
    // outcome to the main side, where the button is enabled again.
    rig.background.runAll();
    rig.main.drain();
    EXPECT_TRUE(check->isEnabled());
    testing::saveScreenshot(testing::render(*page, QSize(1100, 760)), "settings-general");

    page->findChild<QAbstractButton*>("settingsNav-about")->click();
    EXPECT_EQ(rig.tab, SettingsTab::about);
    EXPECT_FALSE(general->isChecked());
    EXPECT_TRUE(page->findChild<QWidget*>("settingsPane-general")->isHidden());
    EXPECT_NE(page->findChild<QWidget*>("settingsAbout-version"), nullptr);
    // indexOf gives -1 when the name is absent, so any other position means the attribution
    // contains it.
    EXPECT_NE(page->findChild<QLabel*>("settingsAbout-attribution")->text().indexOf("Parakeet"), -1);
    testing::saveScreenshot(testing::render(*page, QSize(1100, 760)), "settings-about");

    // The first page is still alive here. The two share the tab, which the click on About has
    // already written.
    const auto again = rig.page();
    EXPECT_EQ(again->pane(), SettingsPane::about) << "a rebuilt page opens on the window's tab";
}

} // namespace
} // namespace ostrel
