// The studio application in this process, on the X server and sound server of the test services,
// recording a window that closes during the take, as a person meets it: the window picked in the
// screen card's picker with the pointer, the take started and stopped with the red button,
// then the display picked again in the same picker and a second take recorded from it. Both takes
// are read back to their end; a run under the sanitizers, or under the C library's heap checks,
// also says whether anything of the lost window's capture wrote where it should not.
#include "StudioApplication.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Controllers/CaptureController.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Home/LegacyPaths.hpp"
#include "ProbedMovie.hpp"
#include "QtWait.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "XTestInput.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// Clicks the middle of `widget` with the pointer, as a person does.
void clickOn(testing::XTestInput& input, const QWidget& widget)
{
    const QPoint middle = widget.mapToGlobal(widget.rect().center());
    input.moveTo(middle.x(), middle.y());
    input.button(1, true);
    input.button(1, false);
    input.sync();
}

// The shown button of the screen card's picker whose title holds `title`, scrolled into view.
QAbstractButton* pickerButton(const QString& title)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // A picker the X server has not shown yet takes no click.
        if (!top->isVisible() || !top->windowHandle() || !top->windowHandle()->isExposed())
            continue;
        auto* sources = top->objectName() == "screenSources" ? top : top->findChild<QWidget*>("screenSources");
        if (!sources || !sources->isVisible())
            continue;
        for (QAbstractButton* button : sources->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text().contains(title)) {
                for (QWidget* parent = button->parentWidget(); parent; parent = parent->parentWidget())
                    if (auto* scroll = qobject_cast<QScrollArea*>(parent))
                        scroll->ensureWidgetVisible(button);
                return button;
            }
    }
    return nullptr;
}

// Opens the screen card's picker and clicks its row titled `title`, a source of `kind`; Escape
// closes the picker after.
void pickScreenSource(testing::XTestInput& input, ShellWindow& window, const QString& title,
    CaptureChoice::Picture::Kind kind)
{
    auto* card = window.view().pageWidget()->findChild<QAbstractButton*>("screenCard");
    ASSERT_NE(card, nullptr);
    clickOn(input, *card);
    // The row is clicked once the picker has laid it out: where it stands twice running.
    QAbstractButton* row = nullptr;
    std::optional<QPoint> seen;
    ASSERT_TRUE(testing::untilHandled([&] {
        row = pickerButton(title);
        const std::optional<QPoint> now = row ? std::optional(row->mapToGlobal(QPoint())) : std::nullopt;
        return now && std::exchange(seen, now) == now;
    }, 10s)) << "the picker lists " << title.toStdString();
    clickOn(input, *row);
    ASSERT_TRUE(testing::untilHandled([&] { return window.view().studio().sources->picture().kind == kind; }, 10s));
    input.key(XK_Escape, true);
    input.key(XK_Escape, false);
    input.sync();
    ASSERT_TRUE(testing::untilHandled([] { return !pickerButton({}); }, 10s)) << "Escape closes the picker";
}

// A window whose picture keeps changing, 300 pixels square: a take of it is as wide, which is no
// multiple of the blocks a picture scaler writes in.
std::unique_ptr<ChildProcess> startMovingWindow(int x, int y)
{
    return ChildProcess::launch({testing::builtProgram("moving-picture"), {std::to_string(x), std::to_string(y), "300"}, {}});
}

// Clicks the Record page's red button (Record, or Stop while recording).
void pressTheRecordButton(testing::XTestInput& input, ShellWindow& window)
{
    auto* button = window.view().pageWidget()->findChild<QWidget*>("recordButton");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(testing::untilHandled([&] { return button->isVisible(); }, 10s));
    clickOn(input, *button);
}

// Records a take with the Record page's button for at least `length` of its picture clock,
// calling `during` once the take is `halfway` in; the saved movie.
std::filesystem::path recordTake(testing::XTestInput& input, ShellWindow& window, StudioMenu& menu,
    Compositor& compositor, std::chrono::milliseconds length, std::chrono::milliseconds halfway,
    const std::function<void()>& during)
{
    pressTheRecordButton(input, window);
    EXPECT_TRUE(testing::untilHandled([&] { return std::holds_alternative<CapturePhases::Recording>(menu.captures().capture()); }, 15s))
        << menu.captures().recordNote();
    const auto* recording = std::get_if<CapturePhases::Recording>(&menu.captures().capture());
    if (!recording)
        return {};
    const std::filesystem::path movie = recording->movie;
    const auto clock = [&] { return compositor.pictureMilliseconds(std::chrono::steady_clock::now()).value_or(0); };
    EXPECT_TRUE(testing::untilHandled([&] { return clock() >= static_cast<std::uint64_t>(halfway.count()); }, halfway + 20s));
    during();
    EXPECT_TRUE(testing::untilHandled([&] { return clock() >= static_cast<std::uint64_t>(length.count()); }, length + 20s));
    pressTheRecordButton(input, window);
    EXPECT_TRUE(testing::untilHandled([&] {
        const CapturePhase& phase = menu.captures().capture();
        return std::holds_alternative<CapturePhases::Review>(phase) || std::holds_alternative<CapturePhases::Idle>(phase);
    }, 30s)) << menu.captures().recordNote();
    EXPECT_EQ(menu.captures().recordNote(), "Saved the recording.");
    return movie;
}

// The take at `movie` plays at least `seconds`, its picture and sound to the same end, and decodes
// without an error.
void expectWhole(const std::filesystem::path& movie, double seconds)
{
    SCOPED_TRACE(movie.string());
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads the take";
    const auto video = probed->first("video");
    const auto audio = probed->first("audio");
    ASSERT_TRUE(video && audio);
    EXPECT_GE(video->duration, seconds - 1.0 / 30) << "the picture runs to the Stop";
    EXPECT_NEAR(video->duration, audio->duration, 1.0 / 30) << "picture and sound end together";
    EXPECT_EQ(testing::decodeErrors(movie), "");
}

// A window recorded as the screen source closes three seconds into the take: the take keeps its
// last picture to the Stop, and the display picked again afterwards records whole.
TEST(StudioWindowLossIntegration, AWindowClosedMidTakeKeepsItsLastPictureAndTheDisplayPickedAfterRecordsWhole)
{
    testing::XTestInput input;
    ASSERT_TRUE(input.connected());
    const std::filesystem::path log = LegacyPaths {testing::TestHome::path()}.logFile();
    // The log the studio's start opens in its data folder.
    ASSERT_TRUE(Log::openFile(log));
    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    DisplayPreview& preview = *window.view().studio().preview;
    ASSERT_TRUE(testing::untilHandled([&] { return preview.frameCount() > 0; }, 10s)) << preview.status();
    std::unique_ptr<ChildProcess> moving = startMovingWindow(1400, 600);

    pickScreenSource(input, window, "Moving window", CaptureChoice::Picture::Kind::window);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(testing::untilHandled([&] { return preview.frameCount() > 0 && !preview.streamStopped(); }, 10s));

    const std::filesystem::path lost = recordTake(input, window, menu, preview.compositor(), 6s, 3s, [&] {
        moving.reset();
        // The stage says at once what went away, and the take runs on.
        EXPECT_TRUE(testing::untilHandled([&] { return preview.status() == "Display preview stopped. The window is gone."; }, 10s))
            << preview.status();
        EXPECT_TRUE(std::holds_alternative<CapturePhases::Recording>(menu.captures().capture()));
    });
    ASSERT_FALSE(lost.empty());
    expectWhole(lost, 6.0);
    EXPECT_NE(testing::readText(log).find("Recording: the screen stopped during the take (The window is gone.)"),
        std::string::npos) << "the log says so";
    // The take opened for review; its close goes back to the Record page.
    auto* close = window.view().pageWidget()->findChild<QAbstractButton*>("closeReview");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(testing::untilHandled([&] { return close->isVisible(); }, 10s));
    clickOn(input, *close);
    ASSERT_TRUE(testing::untilHandled([&] { return std::holds_alternative<CapturePhases::Idle>(menu.captures().capture()); }, 10s));

    pickScreenSource(input, window, "screen", CaptureChoice::Picture::Kind::display);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(testing::untilHandled([&] { return preview.frameCount() > 0 && !preview.streamStopped(); }, 15s)) << preview.status();
    const std::filesystem::path whole = recordTake(input, window, menu, preview.compositor(), 3s, 1s, [] {});
    expectWhole(whole, 3.0);
    Log::closeFile();
}

} // namespace
} // namespace ostrel
