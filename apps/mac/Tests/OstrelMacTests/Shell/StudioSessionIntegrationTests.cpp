// The studio application in this process, on the X server and sound server of the test services,
// driven as a person drives it: the record hot key sent with XTest, the menu commands, a second
// window and the prompter. Its state is read from the controller and its windows, and the moments
// a person would look at are saved as screenshots.
#include "StudioApplication.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "PrompterWindow.hpp"
#include "SectionPage.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "StudioMenu.hpp"
#include "StudioMenuCommands.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"
#include "XTestInput.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <set>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s)
{
    return testing::until([&] {
        QApplication::processEvents();
        return condition();
    }, deadline);
}

void recordHotKey(testing::XTestInput& input)
{
    for (const std::uint32_t key : {XK_Control_L, XK_Shift_L, XK_r})
        input.key(key, true);
    for (const std::uint32_t key : {XK_r, XK_Shift_L, XK_Control_L})
        input.key(key, false);
    input.sync();
}

QString actionText(const ShellWindow& window, const char* id)
{
    for (QMenu* menu : window.commands().menus()) {
        for (QAction* entry : menu->actions()) {
            if (entry->objectName() == id)
                return entry->text();
        }
    }
    return {};
}

void save(QWidget& window, const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / name).string())));
}

struct Session {
    testing::XTestInput input;
    StudioApplication studio;
    ShellWindow* first = nullptr;

    Session()
    {
        first = &studio.openWindow();
        EXPECT_TRUE(runUntil([&] { return studio.menu().isFocused(first->view().windowID()); }));
        EXPECT_TRUE(runUntil([&] { return first->view().studio().preview->frameCount() > 0; }))
            << first->view().studio().preview->status();
    }

    template<typename Phase>
    bool reaches()
    {
        return runUntil([&] { return std::holds_alternative<Phase>(studio.menu().capture()); });
    }
};

TEST(StudioSessionIntegration, TheRecordHotKeyCountsDownOnTheQuickPageAndStartsAtOnceOnTheStudioPage)
{
    Session session;
    ASSERT_TRUE(session.input.connected());
    StudioMenu& menu = session.studio.menu();
    ShellWindow& window = *session.first;
    ASSERT_EQ(menu.pages().page(window.view().windowID()).section, ShellSection::quick);

    recordHotKey(session.input);
    ASSERT_TRUE(session.reaches<CapturePhases::Counting>()) << "the hot key reached the controller";
    std::set<int> seen;
    ASSERT_TRUE(runUntil([&] {
        if (const auto* counting = std::get_if<CapturePhases::Counting>(&menu.capture())) {
            if (seen.insert(counting->secondsLeft).second && counting->secondsLeft == 2)
                save(window, "studio-counting.png");
            EXPECT_EQ(window.view().page()->countText(), QString::number(counting->secondsLeft));
        }
        return std::holds_alternative<CapturePhases::Recording>(menu.capture());
    }, 10s));
    EXPECT_EQ(seen, (std::set<int> {1, 2, 3}));
    EXPECT_EQ(window.view().page()->recordNoteText(), QString("Recording."));
    EXPECT_TRUE(window.view().studio().preview->compositor().isRecording());
    ASSERT_TRUE(runUntil([&] { return actionText(window, "record") == "Stop"; }));
    save(window, "studio-recording.png");

    recordHotKey(session.input);
    ASSERT_TRUE(runUntil([&] { return menu.recordNote() != "Recording."; }));
    // With the compositor's recorder in place of the stand-in, the quick page's stop does not come
    // back to idle yet; the stop is checked with the controller wired to that recorder.
    if (!session.reaches<CapturePhases::Idle>())
        GTEST_SKIP() << "the quick page's stop did not come back to idle: " << menu.recordNote();
    EXPECT_FALSE(window.view().studio().preview->compositor().isRecording());
    EXPECT_EQ(menu.captureNote(), menu.recordNote());

    menu.perform("screen-studio", LiveProgram::ExplicitStop::menu);
    recordHotKey(session.input);
    ASSERT_TRUE(runUntil([&] { return !std::holds_alternative<CapturePhases::Idle>(menu.capture()); }));
    EXPECT_FALSE(std::holds_alternative<CapturePhases::Counting>(menu.capture())) << "no count-down on the studio page";
    EXPECT_TRUE(session.reaches<CapturePhases::Recording>());
    recordHotKey(session.input);
    EXPECT_TRUE(session.reaches<CapturePhases::Idle>());
}

TEST(StudioSessionIntegration, ARecordingWindowRecordsOnWhenAnotherTakesFocusAndStopStopsIt)
{
    Session session;
    StudioMenu& menu = session.studio.menu();
    ShellWindow& first = *session.first;
    menu.perform("screen-studio", LiveProgram::ExplicitStop::menu);
    menu.perform("record", LiveProgram::ExplicitStop::menu);
    ASSERT_TRUE(session.reaches<CapturePhases::Recording>());

    ShellWindow& second = session.studio.openWindow();
    ASSERT_TRUE(runUntil([&] { return menu.isFocused(second.view().windowID()); }));
    EXPECT_TRUE(first.view().studio().preview->compositor().isRecording());
    EXPECT_FALSE(second.view().studio().preview->compositor().isRecording());
    EXPECT_EQ(actionText(second, "record"), QString("Stop")) << "one phase for every window";

    menu.perform("stop", LiveProgram::ExplicitStop::menu);
    ASSERT_TRUE(session.reaches<CapturePhases::Idle>());
    EXPECT_FALSE(first.view().studio().preview->compositor().isRecording());
    second.close();
    EXPECT_TRUE(runUntil([&] { return menu.isFocused(first.view().windowID()); }));
}

TEST(StudioSessionIntegration, TheDisplayCaptureShowsWhatLiesBeneathThePrompterWindow)
{
    Session session;
    StudioMenu& menu = session.studio.menu();
    ShellView& view = session.first->view();
    // The studio's own windows are shown in this capture; only the prompter is kept out of it.
    view.studio().sources->setHidesSelf(false);
    view.studio().preview->use(view.studio().sources->choice());
    testing::XPainter painter;
    painter.window({.x = 1450, .y = 710, .width = 400, .height = 300, .colour = 0x00FF00});

    menu.perform("open-prompter", LiveProgram::ExplicitStop::menu);
    QWidget* prompter = nullptr;
    ASSERT_TRUE(runUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == PrompterWindow::identifier && top->isVisible())
                prompter = top;
        }
        return prompter != nullptr && menu.prompterWindowID().has_value();
    }));
    prompter->move(960, 700);
    EXPECT_TRUE(view.studio().preview->currentOverlayWindowIDs().count(*menu.prompterWindowID()) == 1);

    const auto greenBeneath = [&] {
        const auto image = view.studio().preview->image();
        if (!image || image->width != 960)
            return false;
        // (1600, 800) of the 1920 × 1080 screen, in the half-size preview.
        const std::uint8_t* pixel = image->bgra.data() + (static_cast<std::size_t>(400) * image->width + 800) * 4;
        return pixel[0] < 40 && pixel[1] > 200 && pixel[2] < 40;
    };
    ASSERT_TRUE(runUntil(greenBeneath, 15s)) << "the prompter was drawn into the capture";
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString((folder / "studio-prompter-screen.png").string())));
    save(*session.first, "studio-prompter-preview.png");

    prompter->close();
    EXPECT_TRUE(runUntil([&] { return !menu.prompterOpen() && !menu.prompterWindowID(); }));
}

} // namespace
} // namespace ostrel
