// A main window's content offscreen over fakes: the page it shows, the recovery banner, and what
// its appearance and disappearance tell the controller and the delegate.
#include "Pages/Quick/QuickPage.hpp"
#include "ShellView.hpp"

#include "BubblePicture.hpp"
#include "Foregrounder.hpp"
#include "QtTestApplication.hpp"
#include "Pages/Library/LibraryPage.hpp"
#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "SectionPage.hpp"
#include "ShellServices.hpp"
#include "ShortcutKeys.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <QApplication>

#include <gtest/gtest.h>

#include <variant>

namespace ostrel {
namespace {

struct Shell {
    testing::StudioRig rig;
    StudioMenu menu {rig.services()};
    Foregrounder delegate {{rig.main, rig.background, rig.notifications, [] {}, {}, {}}};
    ShortcutKeys shortcuts {rig.notifications};
    std::vector<bool> prompter;
    ShellServices services {menu, delegate, shortcuts, rig.notifications, rig.previewServices(), rig.feedServices(),
        rig.content, rig.devices, rig.input, [] {}, [] {}, [] {}, [this](bool open) { prompter.push_back(open); }};

    Shell() { delegate.didFinishLaunching(); }
};

TEST(ShellViewTests, TheWindowShowsTheControllersPageAndRegistersWhileItIsOpen)
{
    Shell shell;
    auto view = std::make_unique<ShellView>(shell.services);
    ASSERT_NE(view->quickPage(), nullptr) << "a window not yet attached shows the quick page";
    EXPECT_FALSE(view->quickPage()->showsReview());
    view->appear();
    const std::string id = view->windowID();
    EXPECT_TRUE(shell.menu.isFocused(id));
    EXPECT_EQ(shell.delegate.stopCount(), 1u);
    shell.menu.open(ShellSection::library, id);
    EXPECT_EQ(view->quickPage(), nullptr);
    EXPECT_NE(qobject_cast<LibraryPage*>(view->pageWidget()), nullptr);
    shell.menu.open(ShellSection::studio, id);
    ASSERT_NE(qobject_cast<StudioPreview*>(view->pageWidget()), nullptr);
    const auto* stage = view->pageWidget()->findChild<BubblePicture*>();
    ASSERT_NE(stage, nullptr);
    EXPECT_TRUE(stage->fillsStage());
    shell.menu.open(ShellSection::looks, id);
    EXPECT_NE(qobject_cast<LooksPage*>(view->pageWidget()), nullptr);

    shell.menu.openPrompter();
    shell.menu.setPrompterOpen(false);
    EXPECT_EQ(shell.prompter, (std::vector<bool> {true, false}));

    view->disappear();
    EXPECT_FALSE(shell.menu.window(id));
    EXPECT_EQ(shell.delegate.stopCount(), 0u);
    EXPECT_EQ(shell.delegate.finishCount(), 1u) << "quitting now would wait for the window's stop";
    shell.rig.settleOnWorkers();
    EXPECT_EQ(shell.delegate.finishCount(), 0u);
}

TEST(ShellViewTests, TheRecoveryBannerStaysOffTheLibraryAndWhileRecording)
{
    Shell shell;
    ShellView view(shell.services);
    view.appear();
    const std::string id = view.windowID();
    EXPECT_FALSE(view.showsRecoveryBanner());
    shell.menu.noteRecovery("recording", (testing::TestHome::path() / "take.mp4").string());
    EXPECT_TRUE(view.showsRecoveryBanner());
    shell.menu.open(ShellSection::library, id);
    EXPECT_FALSE(view.showsRecoveryBanner());
    shell.menu.open(ShellSection::studio, id);
    EXPECT_TRUE(view.showsRecoveryBanner());
    shell.menu.toggleRecord();
    shell.rig.settle();
    ASSERT_TRUE(std::holds_alternative<CapturePhases::Recording>(shell.menu.capture()));
    EXPECT_FALSE(view.showsRecoveryBanner());
    view.disappear();
    shell.rig.settleOnWorkers();
    EXPECT_FALSE(view.studio().preview->compositor().isRecording()) << "the closing window's recording ends";
}

} // namespace
} // namespace ostrel
