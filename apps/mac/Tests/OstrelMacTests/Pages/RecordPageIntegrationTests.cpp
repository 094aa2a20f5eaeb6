// The record page and the looks page of the studio application in this process, on the X server
// and sound server of the test services: a painted test pattern on the screen, a tone into the
// microphone, a take recorded from the page's own button, and a screenshot of each page.
#include "StudioApplication.hpp"

#include "Capture/CameraMicFeed.hpp"
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Kit/KitButton.hpp"
#include "Pages/Looks/LooksPage.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "Pages/Record/StageFrame.hpp"
#include "Pages/Record/StatusChip.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "ProbedMovie.hpp"
#include "ShellView.hpp"
#include "ShellWindow.hpp"
#include "Controllers/StudioMenu.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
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

void save(QWidget& window, const char* name)
{
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window.grab().save(QString::fromStdString((folder / name).string())));
}

TEST(RecordPageIntegration, TheRecordPageShowsThePatternTheMeterAndATakeFromItsButton)
{
    // Colour bars across the screen, below where the studio window opens.
    testing::XPainter painter;
    ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test";
    const std::uint32_t bars[] = {0xE8E8E8, 0xE8D21D, 0x1DC8E8, 0x1DE84A, 0xE81DC8, 0xE8301D, 0x1D30E8};
    for (std::size_t i = 0; i < std::size(bars); ++i) {
        testing::XPainter::Window bar;
        bar.x = static_cast<std::int16_t>(i * 180);
        bar.width = 180;
        bar.height = 2000;
        bar.colour = bars[i];
        bar.title = "bar";
        (void)painter.window(bar);
    }

    StudioApplication studio;
    ShellWindow& window = studio.openWindow();
    StudioMenu& menu = studio.menu();
    const std::string id = window.view().windowID();
    ASSERT_TRUE(runUntil([&] { return menu.windows().isFocused(id); }));
    menu.open(ShellSection::studio, id);
    StudioPreview* page = nullptr;
    ASSERT_TRUE(runUntil([&] { return (page = qobject_cast<StudioPreview*>(window.view().pageWidget())) != nullptr; }));
    const auto& preview = window.view().studio().preview;
    ASSERT_TRUE(runUntil([&] { return preview->image() != nullptr; }, 15s)) << preview->status();

    ASSERT_TRUE(runUntil([&] { return page->stageFrame()->badge()->sizeText().contains(QChar(0x00D7)); }))
        << "the badge names the canvas size";
    const OutputFrame canvas = preview->compositor().canvasSize();
    EXPECT_EQ(page->stageFrame()->badge()->sizeText(), QString("%1×%2").arg(canvas.width).arg(canvas.height));
    auto* chip = page->findChild<StatusChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->shownText(), "READY");
    SourceStrip* strip = page->strip();
    EXPECT_TRUE(runUntil([&] { return strip->screenCard()->isOn(); })) << "the strip refreshes the screen card";
    EXPECT_EQ(strip->microphoneCard()->kind(), "Mic");

    // A tone into the sound server's sink: the microphone bars rise, and fall once it stops.
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    ASSERT_EQ(testing::writeTone(tone, 48000, 1, 3).exit.status, 0);
    {
        const auto player = testing::playSound(tone);
        ASSERT_TRUE(runUntil([&] { return strip->microphoneCard()->bars()->litBars() >= 2; }, 15s))
            << window.view().studio().devices->microphoneStatus();
        save(window, "record-page.png");
        player->kill();
    }
    ASSERT_TRUE(runUntil([&] { return strip->microphoneCard()->bars()->litBars() == 0; }, 5s))
        << "the bars fall once the sound stops";

    RecordControl* control = strip->recordControl();
    QTest::mouseClick(control->button(), Qt::LeftButton, {}, QPoint(36, 36));
    ASSERT_TRUE(runUntil([&] { return preview->compositor().isRecording(); }, 10s)) << menu.captures().recordNote();
    // The clock runs: past its first second (a busy machine may skip a redraw or two).
    ASSERT_TRUE(runUntil([&] { return control->statusText() == "Recording" && control->clockText() >= "00:00:01"; }, 10s))
        << control->statusText().toStdString() << " " << control->clockText().toStdString();
    EXPECT_TRUE(runUntil([&] { return chip->shownText().startsWith("00:") && chip->shownText() >= "00:00:02"; }, 10s)) << chip->shownText().toStdString();
    // The header's chip and the big clock read the one picture clock: drawn at one instant, on
    // either side of a second's turn, they show the same second.
    for (const auto later : {0ms, 499ms, 1000ms, 1501ms}) {
        const auto now = std::chrono::steady_clock::now() + later;
        chip->redraw(now);
        control->redraw(now);
        EXPECT_EQ(chip->shownText().toStdString(), control->clockText().toStdString()) << later.count() << " ms on";
    }
    EXPECT_TRUE(runUntil([&] { return chip->shownText() == control->clockText(); })) << "and on their own timers";
    save(window, "record-page-recording.png");
    const std::filesystem::path movie = std::get<CapturePhases::Recording>(menu.captures().capture()).movie;
    bool sawSaving = false;
    QTest::mouseClick(control->button(), Qt::LeftButton, {}, QPoint(36, 36));
    ASSERT_TRUE(runUntil([&] {
        sawSaving = sawSaving || control->statusText() == "Saving";
        return !preview->compositor().isRecording() && !preview->compositor().isFinishingRecording()
            && !std::holds_alternative<CapturePhases::Recording>(menu.captures().capture());
    }, 30s));
    EXPECT_TRUE(sawSaving) << "the stop shows Saving until the take is written";
    // The take from the page's button is on disk: the program picture at the canvas size, and the
    // microphone.
    const auto probed = testing::probe(movie);
    ASSERT_TRUE(probed) << "ffprobe reads " << movie;
    const auto video = probed->first("video");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    EXPECT_EQ(video->width, preview->compositor().canvasSize().width);
    EXPECT_EQ(video->height, preview->compositor().canvasSize().height);
    EXPECT_TRUE(probed->first("audio")) << "the microphone is in the take";

    menu.open(ShellSection::looks, id);
    LooksPage* looks = nullptr;
    ASSERT_TRUE(runUntil([&] { return (looks = qobject_cast<LooksPage*>(window.view().pageWidget())) != nullptr; }));
    ASSERT_TRUE(runUntil([&] { return looks->isVisible(); }));
    EXPECT_EQ(looks->titleText(), "Current setup");
    QTest::mouseClick(looks->addButton(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return looks->rows().size() == 1; })) << menu.presets().presetMessage();
    EXPECT_EQ(looks->titleText(), "Preset 1");
    EXPECT_TRUE(runUntil([&] {
        return looks->findChild<QLabel*>("previewLine")->text().startsWith("Previewing live from ");
    }));
    save(window, "looks-page.png");
}

} // namespace
} // namespace ostrel
