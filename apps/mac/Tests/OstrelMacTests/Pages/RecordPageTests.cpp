// The record page's pieces built offscreen with the real widgets over fakes, found by object name,
// clicked, and checked against the controller and the compositor both ways.
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/LimitedText.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "Live/FakeLiveFrameSink.hpp"
#include "Pages/Record/BubbleControls.hpp"
#include "Pages/Record/InspectorCards.hpp"
#include "Pages/Record/KeepOutSection.hpp"
#include "Pages/Record/LayoutRow.hpp"
#include "Pages/Record/LayoutTiles.hpp"
#include "Pages/Record/PrompterTab.hpp"
#include "Pages/Record/RecordControl.hpp"
#include "Pages/Record/SourceStrip.hpp"
#include "Pages/Record/StatusChip.hpp"
#include "Pages/Record/StudioPreview.hpp"
#include "Platform/Clipboard/FakeClipboard.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/Workspace/FakeWorkspace.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"
#include "ShellConcerns.hpp"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <tuple>

namespace ostrel {
namespace {

using testing::render;

// One studio window attached to the controller and focused.
struct Studio {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    Compositor& compositor = studio.preview->compositor();
    FakeClipboard clipboard;
    FakeWorkspace workspace;

    Studio()
    {
        menu.attach("A", studio);
        menu.focus("A");
    }
    void record() { ASSERT_TRUE(compositor.claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264)); }
    LayoutRow::Desktop desktop() { return {&clipboard, &workspace, nullptr}; }
    template<typename Widget>
    static Widget* find(QWidget& root, const char* name)
    {
        auto* found = root.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(LayoutTilesTests, ATileSwitchesTheLayoutMarksItselfAndRefusesWhileRecording)
{
    Studio studio;
    LayoutTiles tiles(studio.studio.preview, studio.menu.bubble(), studio.menu);
    render(tiles, QSize(300, 260));
    click(tiles.tile(StudioLayout::grid));
    EXPECT_EQ(studio.compositor.layout(), StudioLayout::grid);
    EXPECT_TRUE(tiles.tile(StudioLayout::grid)->isOn());
    EXPECT_FALSE(tiles.tile(StudioLayout::pip)->isOn());
    EXPECT_EQ(tiles.tile(StudioLayout::grid)->accessibleName(), "Grid");
    EXPECT_EQ(tiles.tile(StudioLayout::pip)->accessibleName(), "Picture in picture");

    studio.compositor.setLayout(StudioLayout::full); // a change made elsewhere shows on the next redraw
    tiles.refresh();
    EXPECT_TRUE(tiles.tile(StudioLayout::full)->isOn());

    studio.record();
    tiles.refresh();
    EXPECT_FALSE(tiles.tile(StudioLayout::pip)->isEnabled());
    EXPECT_NE(tiles.graphicsEffect(), nullptr) << "the grid dims while busy";
    click(tiles.tile(StudioLayout::pip));
    EXPECT_EQ(studio.compositor.layout(), StudioLayout::full);
}

TEST(LayoutRowTests, FillBringsTheAspectAndCropSegments)
{
    Studio studio;
    studio.menu.looks().setFrameFit(FrameFit::fit);
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::frame, studio.desktop());
    render(row, QSize(300, 300));
    auto* fit = Studio::find<PaperSegment>(row, "fitSegment");
    auto* aspect = Studio::find<PaperSegment>(row, "aspectSegment");
    EXPECT_EQ(fit->selection(), 1);
    EXPECT_FALSE(aspect->isVisible());
    click(fit->segment(0));
    EXPECT_EQ(studio.compositor.framePicture().fit, FrameFit::fill);
    EXPECT_TRUE(aspect->isVisible());
    EXPECT_TRUE(Studio::find<PaperSegment>(row, "cropSegment")->isVisible());
    click(aspect->segment(1));
    EXPECT_EQ(studio.compositor.framePicture().aspect, FillAspect::wide);
    EXPECT_EQ(Studio::find<QLabel>(row, "frameLine")->text(), "Fill · 16:9 · Center");
}

TEST(LayoutRowTests, WhileOnlyLiveTheFormatStaysUsableAndTheOtherEncodeSegmentsDoNot)
{
    Studio studio;
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::encode, studio.desktop());
    render(row, QSize(300, 400));
    (void)studio.compositor.startPublishing(std::make_shared<FakeLiveFrameSink>());
    row.refresh();
    EXPECT_TRUE(Studio::find<PaperSegment>(row, "formatSegment")->isEnabled());
    for (const char* name : {"resolutionSegment", "rateSegment", "qualitySegment"})
        EXPECT_FALSE(Studio::find<PaperSegment>(row, name)->isEnabled()) << name;
    click(Studio::find<PaperSegment>(row, "formatSegment")->segment(1));
    EXPECT_EQ(studio.menu.output().recordCodec(), RecordCodec::hevc);

    studio.menu.captures().setCapture(CapturePhases::Recording {CaptureKind::quick, "take.mp4"});
    EXPECT_FALSE(Studio::find<PaperSegment>(row, "formatSegment")->isEnabled()) << "disabled while capturing";
}

TEST(LayoutRowTests, SaveStillWithoutAPictureSaysSoAndOffersNothingToCopy)
{
    Studio studio;
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::capture, studio.desktop());
    render(row, QSize(300, 600));
    click(Studio::find<KitButton>(row, "saveStill"));
    EXPECT_EQ(row.stillNote(), "No picture yet");
    EXPECT_EQ(row.stillPath(), "");
    EXPECT_FALSE(Studio::find<QLabel>(row, "stillPath")->isVisible());
    row.copyStillPath();
    EXPECT_TRUE(studio.clipboard.texts().empty()) << "an empty path copies nothing";
}

TEST(KeepOutSectionTests, AHiddenAppMatchesWhateverItsLetterCase)
{
    Studio studio;
    ShareableSnapshot snapshot;
    snapshot.applications = {{4100, "Mail", "/usr/bin/mail"}, {4200, "Notes", "/usr/bin/notes"}};
    snapshot.windows = {{7, "Inbox", ShareableApplication {4100, "Mail", "/usr/bin/mail"}, {0, 0, 800, 600}, 0, true},
        {8, "List", ShareableApplication {4200, "Notes", "/usr/bin/notes"}, {0, 0, 800, 600}, 0, true}};
    snapshot.existingWindowIDs = {7, 8};
    studio.rig.content.setSnapshot(snapshot);
    studio.studio.sources->refresh(testing::TestHome::path());
    ASSERT_EQ(studio.studio.sources->apps(), (std::vector<std::string> {"Mail", "Notes"}));
    studio.studio.sources->setHiddenAppNames({"MAIL"});

    KeepOutSection section(studio.studio.sources, studio.studio.preview);
    render(section, QSize(300, 200));
    EXPECT_EQ(section.hiddenValue(), "MAIL \u203A");
    std::unique_ptr<QMenu> menu(section.buildMenu(&section));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->isChecked()) << "MAIL hides Mail";
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_TRUE(studio.studio.sources->hiddenAppNames().empty());
    EXPECT_EQ(section.hiddenValue(), "None \u203A");
    menu->actions()[1]->trigger();
    EXPECT_EQ(studio.studio.sources->hiddenAppNames(), (std::vector<std::string> {"Notes"}));
}

TEST(KeepOutSectionTests, WhereTheDesktopSharesTheScreenWholeANoteSaysNothingIsKeptOut)
{
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "X11" : "a desktop portal's monitor");
        Studio studio;
        studio.rig.screenCapture.setKeepsWindowsOut(keeps);
        const auto preview = std::make_shared<DisplayPreview>(std::make_shared<Compositor>(), studio.rig.previewServices());
        KeepOutSection section(studio.studio.sources, preview);
        render(section, QSize(300, 320));
        EXPECT_EQ(section.note().toStdString(), keeps ? ""
            : "This desktop shares the screen whole and cannot leave windows out of it: Ostrel windows and hidden "
              "apps are not hidden from the take.");
        if (!keeps) {
            const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
            std::filesystem::create_directories(folder);
            EXPECT_TRUE(section.grab().save(QString::fromStdString((folder / "keep-out-screen-shared-whole.png").string())));
        }
    }
}

TEST(PrompterTabTests, TheTwoButtonsSwapEnablementWithTheWindow)
{
    Studio studio;
    PrompterTab tab(studio.menu.prompter());
    render(tab, QSize(300, 500));
    EXPECT_EQ(tab.openButton()->text(), "Open prompter");
    EXPECT_TRUE(tab.openButton()->isEnabled());
    EXPECT_FALSE(tab.pauseButton()->isEnabled());
    click(tab.openButton());
    EXPECT_TRUE(studio.menu.prompter().isOpen());
    EXPECT_EQ(tab.openButton()->text(), "Prompter is open");
    EXPECT_FALSE(tab.openButton()->isEnabled());
    EXPECT_TRUE(tab.pauseButton()->isEnabled());
    studio.menu.prompter().setOpen(false);
    EXPECT_TRUE(tab.openButton()->isEnabled());
    EXPECT_FALSE(tab.pauseButton()->isEnabled());
}

// A script of one long paragraph shows as 14 wrapped lines with their 5-point spacing, so the
// rows and buttons under it stay in the tab; a short one takes only its own lines.
TEST(PrompterTabTests, TheScriptPreviewKeepsToFourteenWrappedLines)
{
    Studio studio;
    PrompterTab tab(studio.menu.prompter());
    std::string paragraph;
    for (int word = 0; word < 400; ++word)
        paragraph += "word" + std::to_string(word) + " ";
    PrompterScript script;
    script.text = paragraph;
    studio.menu.prompter().keep({{}, script}, "");
    render(tab, QSize(300, 700));
    const LimitedText& preview = *tab.script();
    EXPECT_EQ(preview.shownLines(preview.width()), 14);
    const QFontMetricsF metrics(preview.font());
    EXPECT_EQ(preview.height(), static_cast<int>(std::ceil(14 * metrics.height() + 13 * 5)));
    const QStringList lines = preview.shownText(preview.width());
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines.front().startsWith("word0 word1"));
    EXPECT_TRUE(paragraph.find(lines.back().toStdString()) != std::string::npos) << "lines are cut whole";
    const QPoint buttons = tab.openButton()->mapTo(&tab, QPoint(0, tab.openButton()->height()));
    EXPECT_LE(buttons.y(), 700) << "the buttons stay in view";
    testing::saveScreenshot(render(tab, QSize(300, 700)), "prompter-tab-long-script");

    script.text = "One\nTwo\nThree";
    studio.menu.prompter().keep({{}, script}, "");
    render(tab, QSize(300, 700));
    EXPECT_EQ(tab.script()->shownLines(tab.script()->width()), 3);
}

TEST(BubbleControlsTests, ShapeBarAndSizeRowFollowTheController)
{
    Studio studio;
    BubbleShapeBar bar(studio.menu.bubble());
    BubbleSizeRow size(studio.menu.bubble());
    render(bar, QSize(280, 40));
    render(size, QSize(280, 30));
    EXPECT_EQ(bar.segment()->selection(), std::nullopt) << "widescreen is not offered, so nothing is marked";
    click(bar.segment()->segment(0));
    EXPECT_EQ(studio.menu.bubble().bubbleShape(), BubbleShape::circle);
    EXPECT_EQ(bar.segment()->selection(), 0);
    studio.menu.bubble().setBubbleSize(0.125, testing::TestHome::path());
    EXPECT_EQ(size.readout(), "13%");
    EXPECT_DOUBLE_EQ(size.slider()->value(), 0.125);
}

TEST(SourceStripTests, LevelBarsLightByTwenties)
{
    LevelBars bars;
    const std::pair<double, int> cases[] = {{0, 0}, {1, 1}, {20, 1}, {21, 2}, {80, 4}, {81, 5}, {100, 5}};
    for (const auto& [level, lit] : cases) {
        bars.setLevel(level);
        EXPECT_EQ(bars.litBars(), lit) << level;
    }
}

TEST(LayoutRowTests, TheCameraPartSaysTheBubbleFileIsDamaged)
{
    const std::filesystem::path file = SourceBoard::defaultHome() / ".ostrel" / "camera-bubbles.json";
    testing::writeText(file, "{\"display_id\": 1}");
    Studio studio;
    studio.menu.bubble().noteBubbleContext(SourceBoard::defaultHome(), /*replacingSize=*/true);
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::camera, studio.desktop());
    const QImage shot = render(row, QSize(320, 900));
    const auto labels = row.findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->isVisible() && label->text() == "The camera bubble file is damaged. It was left alone.";
    }));
    testing::saveScreenshot(shot, "record-camera-bubble-file-damaged");
    EXPECT_EQ(testing::readText(file), "{\"display_id\": 1}");
}

TEST(StudioPreviewTests, WithNoCameraPictureTheCameraCardAndSwitchSayOffUntilOneArrives)
{
    Studio studio;
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "A", studio.desktop());
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::camera, studio.desktop());
    ASSERT_TRUE(studio.compositor.isCameraEnabled());
    const auto seen = [&] {
        page.strip()->redraw(std::chrono::steady_clock::now());
        row.refresh();
        const SourceCard* card = page.strip()->cameraCard();
        return std::tuple {card->isOn(), card->name(), Studio::find<SwitchRow>(row, "cameraOnSwitch")->toggle()->isOn()};
    };
    EXPECT_EQ(seen(), std::tuple(false, QString("Off"), false));

    const auto layout = PixelLayout::of(pixelFormatBGRA, 64, 48);
    const PixelBufferRef buffer = PixelBuffer::allocate(*layout, false);
    ASSERT_TRUE(studio.compositor.presentCamera(*buffer, "default", "Camera"));
    EXPECT_EQ(seen(), std::tuple(true, QString("Camera"), true));

    studio.compositor.setCameraEnabled(false);
    EXPECT_EQ(seen(), std::tuple(false, QString("Off"), false));
}

// The camera card's bars read the camera's frame rate, full from 30 frames a second, and go with
// the camera.
TEST(StudioPreviewTests, TheCameraCardsBarsShowTheCamerasFrameRate)
{
    Studio studio;
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "A", studio.desktop());
    const SourceCard* card = page.strip()->cameraCard();
    const auto layout = PixelLayout::of(pixelFormatBGRA, 64, 48);
    const PixelBufferRef buffer = PixelBuffer::allocate(*layout, false);
    ASSERT_TRUE(studio.compositor.presentCamera(*buffer, "default", "Camera"));
    struct Case {
        int framesInASecond;
        int lit;
    };
    double at = 100;
    for (const Case entry : {Case {16, 3}, Case {31, 5}, Case {7, 1}}) {
        SCOPED_TRACE(entry.framesInASecond);
        // Frames spread over just under a second, so the last second holds them all.
        for (int frame = 0; frame < entry.framesInASecond; ++frame)
            studio.studio.devices->noteCameraFrame("Camera", at + frame * 0.96 / (entry.framesInASecond - 1));
        at += 10;
        page.strip()->redraw(std::chrono::steady_clock::now());
        ASSERT_TRUE(card->bars()->isVisibleTo(card));
        EXPECT_EQ(card->bars()->litBars(), entry.lit);
    }
    studio.compositor.setCameraEnabled(false);
    page.strip()->redraw(std::chrono::steady_clock::now());
    EXPECT_FALSE(card->bars()->isVisibleTo(card)) << "no bars for a camera that is off";
}

TEST(RecordControlTests, PressRunsTheActionAndTheFaceFollowsTheRecording)
{
    Studio studio;
    RecordControl control(studio.studio.preview, studio.menu.captures());
    int presses = 0;
    control.setAction({false, std::nullopt, "No countdown", [&presses] { ++presses; }});
    render(control);
    control.redraw(std::chrono::steady_clock::now());
    EXPECT_EQ(control.statusText(), "No countdown");
    EXPECT_EQ(control.clockText(), "00:00:00");
    EXPECT_EQ(control.button()->accessibleName(), "Record");
    QTest::mouseClick(control.button(), Qt::LeftButton, {}, QPoint(36, 36));
    EXPECT_EQ(presses, 1);
    QTest::mouseClick(control.button(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(presses, 1) << "the corner outside the round face does not press";

    studio.record();
    control.setAction({true, std::nullopt, "No countdown", [] {}});
    control.redraw(std::chrono::steady_clock::now());
    EXPECT_EQ(control.statusText(), "Recording");
    EXPECT_EQ(control.button()->accessibleName(), "Stop recording");
}

TEST(InspectorCardsTests, OutputAndLookCardsNameWhatTheNextTakeUses)
{
    Studio studio;
    OutputSummaryCard output(studio.studio.preview, studio.menu.output(), studio.menu);
    render(output, QSize(280, 60));
    EXPECT_EQ(output.summary(), "1080p · 30 fps · H.264");
    studio.menu.output().setRecordCodec(RecordCodec::hevc, testing::TestHome::path());
    EXPECT_EQ(output.summary(), "1080p · 30 fps · HEVC") << "the codec shows at once";
    QTRY_VERIFY(output.freeText().endsWith(" free"));

    int opened = 0;
    LookCard card({}, [&opened] { ++opened; });
    render(card, QSize(280, 60));
    EXPECT_EQ(card.title(), "Look: none saved");
    click(card.studioButton());
    EXPECT_EQ(opened, 1);
}

TEST(StudioPreviewTests, PageOpensOnLayoutAndTheLookCardOpensTheLooksPageOfThisWindow)
{
    Studio studio;
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "A", studio.desktop());
    render(page, QSize(1280, 800));
    EXPECT_EQ(page.tab(), StudioPreview::RecordTab::layout);
    EXPECT_EQ(page.tabs()->selection(), 0);
    EXPECT_NE(page.findChild<OutputSummaryCard*>(), nullptr);
    EXPECT_EQ(Studio::find<QLabel>(page, "lookTitle")->text(), "Look: none saved");
    page.showTab(StudioPreview::RecordTab::prompter);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.findChild<OutputSummaryCard*>(), nullptr) << "the prompter tab has no output card";
    page.showTab(StudioPreview::RecordTab::layout);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(Studio::find<KitButton>(page, "openStudio"));
    EXPECT_EQ(studio.menu.windows().pages().page("A").section, ShellSection::looks);
}

TEST(StudioPreviewTests, WhileRecordingTheBubbleControlsAreDisabled)
{
    Studio studio;
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "A", studio.desktop());
    render(page, QSize(1280, 800));
    auto* bar = page.findChild<BubbleShapeBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isEnabled());
    studio.record();
    page.refresh();
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_FALSE(page.findChild<BubbleSizeRow*>()->isEnabled());
    EXPECT_EQ(page.strip()->recordControl()->action().recording, true);
}

TEST(StudioPreviewTests, StripAndChipTimersRunOnlyWhileTheWindowIsActive)
{
    Studio studio;
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "A", studio.desktop());
    page.resize(1280, 800);
    testing::activate(page);
    QTRY_VERIFY(page.strip()->ticking());
    auto* chip = page.findChild<StatusChip*>();
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(chip->ticking());
    EXPECT_TRUE(page.refreshesRates());
    QWidget other;
    other.resize(200, 200);
    testing::activate(other);
    QTRY_VERIFY(!page.strip()->ticking());
    EXPECT_FALSE(chip->ticking());
    testing::activate(page);
    QTRY_VERIFY(page.strip()->ticking());
    page.hide();
    EXPECT_FALSE(page.refreshesRates()) << "the meter refresh stops with the page";
}

} // namespace
} // namespace ostrel
