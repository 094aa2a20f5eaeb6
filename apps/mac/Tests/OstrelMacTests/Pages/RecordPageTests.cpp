// The record page's pieces built offscreen with the real widgets over fakes, found by object name,
// clicked, and checked against the controller and the compositor both ways.
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/LimitedText.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "Live/FakeLiveFrameSink.hpp"
#include "Audio/MicMonitorPlayer.hpp"
#include "Pages/Record/BubbleControls.hpp"
#include "Pages/PageText.hpp"
#include "Pages/Record/CutoutRow.hpp"
#include "Pages/Record/FitFillOverlay.hpp"
#include "Pages/Record/MicNoiseReductionRow.hpp"
#include "Pages/Record/RecordModeBar.hpp"
#include "Pages/Record/RecordScreen.hpp"
#include "Pages/Record/SourcesColumn.hpp"
#include "Capture/SourceBoard.hpp"
#include "Kit/KitField.hpp"
#include "Platform/CaptureDevices/CaptureDevices.hpp"
#include "Platform/AudioPlayback/FakeAudioPlayers.hpp"
#include "Pages/Record/InspectorCards.hpp"
#include "Pages/Record/KeepOutSection.hpp"
#include "Pages/Record/LayoutRow.hpp"
#include "Pages/Record/LayoutTiles.hpp"
#include "Studio/SmartScreens.hpp"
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

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <tuple>

namespace ostrel {
namespace {

using testing::render;

// One studio window attached to the controller and focused.
struct Studio {
    // Declared first because members are built in declaration order: the window, its controller
    // and the compositor reference below all come out of this rig, and they are destroyed before
    // it.
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    // Bound once, to the compositor of the preview the window was built with. Tests that later put
    // another DisplayPreview into `studio` have to reach that one's compositor through the
    // preview, since this reference does not move with it.
    Compositor& compositor = studio.preview->compositor();
    FakeClipboard clipboard;
    FakeWorkspace workspace;

    // The window is attached under the id "A" and then focused. Tests that build a StudioPreview
    // for this window pass the same "A", so the page and the controller mean the same window.
    Studio()
    {
        menu.attach("A", studio);
        menu.focus("A");
    }
    // Puts the compositor itself into the recording state, without going through the captures
    // controller. Widgets that ask the compositor see a take running, while the capture phase is
    // not set here. The ASSERT leaves this helper and not the test that called it.
    void record() { ASSERT_TRUE(compositor.claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264)); }
    // The clipboard and workspace are the fakes above, so a test can read back what a page copied;
    // the third entry is left null.
    LayoutRow::Desktop desktop() { return {&clipboard, &workspace, nullptr}; }
    template<typename Widget>
    static Widget* find(QWidget& root, const char* name)
    {
        // Looks the child up by type and object name together, so a renamed object or a changed
        // widget class both end here. EXPECT is used because ASSERT returns without a value, which
        // a function with a result does not allow; the failure is recorded and null goes back to
        // the caller.
        auto* found = root.findChild<Widget*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// Presses the middle of the widget through Qt's own event path. Qt does not act on mouse events
// for a disabled widget, which lets the tests click a disabled control and then check that nothing
// changed.
void click(QWidget* widget)
{
    // On null this leaves click() with a recorded failure and the test goes on, so the
    // expectations after the call are likely to fail as well.
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(LayoutTilesTests, ATileSwitchesTheLayoutMarksItselfAndRefusesWhileRecording)
{
    Studio studio;
    LayoutTiles tiles(studio.studio.preview, studio.menu.bubble(), studio.menu);
    render(tiles, QSize(300, 260));
    // The mark is checked with no refresh() in between: a tile's own click has to update both the
    // compositor and the marks of the grid, taking the mark off the tile that had it.
    click(tiles.tile(StudioLayout::grid));
    EXPECT_EQ(studio.compositor.layout(), StudioLayout::grid);
    EXPECT_TRUE(tiles.tile(StudioLayout::grid)->isOn());
    EXPECT_FALSE(tiles.tile(StudioLayout::pip)->isOn());
    EXPECT_EQ(tiles.tile(StudioLayout::grid)->accessibleName(), "Grid");
    EXPECT_EQ(tiles.tile(StudioLayout::pip)->accessibleName(), "Picture in picture");

    studio.compositor.setLayout(StudioLayout::full); // a change made elsewhere shows on the next redraw
    tiles.refresh();
    EXPECT_TRUE(tiles.tile(StudioLayout::full)->isOn());

    // The recording starts behind the grid's back, at the compositor, so refresh() is what brings
    // the disabled state and the dimming to the tiles.
    studio.record();
    tiles.refresh();
    EXPECT_FALSE(tiles.tile(StudioLayout::pip)->isEnabled());
    EXPECT_NE(tiles.graphicsEffect(), nullptr) << "the grid dims while busy";
    // The layout was set to full above and must still be full after this press on a disabled tile.
    click(tiles.tile(StudioLayout::pip));
    EXPECT_EQ(studio.compositor.layout(), StudioLayout::full);
}

TEST(LayoutRowTests, FillBringsTheAspectAndCropSegments)
{
    Studio studio;
    // Sets the starting point explicitly, so the click on Fill below is a real change whatever the
    // default fit is.
    studio.menu.looks().setFrameFit(FrameFit::fit);
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::frame, studio.desktop());
    // Rendered before the checks because isVisible() is true only for a widget whose ancestors are
    // shown too; without that the aspect segment would read as invisible in both states.
    render(row, QSize(300, 300));
    auto* fit = Studio::find<PaperSegment>(row, "fitSegment");
    auto* aspect = Studio::find<PaperSegment>(row, "aspectSegment");
    // In this control index 0 is Fill and index 1 is Fit, so the later click on segment(0)
    // switches to Fill.
    EXPECT_EQ(fit->selection(), 1);
    EXPECT_FALSE(aspect->isVisible());
    click(fit->segment(0));
    EXPECT_EQ(studio.compositor.framePicture().fit, FrameFit::fill);
    EXPECT_TRUE(aspect->isVisible());
    EXPECT_TRUE(Studio::find<PaperSegment>(row, "cropSegment")->isVisible());
    // Index 1 of the aspect control is the wide, 16:9 shape. The crop is not touched, so the
    // summary line below joins the chosen fit and aspect with the crop's starting value, Center.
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
    // Publishing began directly on the compositor after the row was drawn, so the row is asked to
    // read the state again before its segments are checked.
    row.refresh();
    EXPECT_TRUE(Studio::find<PaperSegment>(row, "formatSegment")->isEnabled());
    for (const char* name : {"resolutionSegment", "rateSegment", "qualitySegment"})
        EXPECT_FALSE(Studio::find<PaperSegment>(row, name)->isEnabled()) << name;
    // Index 1 is HEVC. Besides being enabled, the segment has to pass the choice on to the output
    // controller while the stream runs.
    click(Studio::find<PaperSegment>(row, "formatSegment")->segment(1));
    EXPECT_EQ(studio.menu.output().recordCodec(), RecordCodec::hevc);

    // A capture phase is set this time and no refresh() follows: the row has to follow the
    // captures controller by itself, and the format segment then locks like the others.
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
    // No picture has been handed to this compositor, so there is nothing to write. The press has
    // to end in a note, with the path left empty and its label hidden.
    click(Studio::find<KitButton>(row, "saveStill"));
    EXPECT_EQ(row.stillNote(), "No picture yet");
    EXPECT_EQ(row.stillPath(), "");
    EXPECT_FALSE(Studio::find<QLabel>(row, "stillPath")->isVisible());
    // Called directly, as its line is hidden. The check for an empty path therefore has to sit in
    // the copy itself; otherwise the clipboard would be overwritten with an empty text.
    row.copyStillPath();
    EXPECT_TRUE(studio.clipboard.texts().empty()) << "an empty path copies nothing";
}

TEST(KeepOutSectionTests, AHiddenAppMatchesWhateverItsLetterCase)
{
    Studio studio;
    ShareableSnapshot snapshot;
    // Two applications with one window apiece; the owner in each window repeats the application's
    // process id, name and path.
    snapshot.applications = {{4100, "Mail", "/usr/bin/mail"}, {4200, "Notes", "/usr/bin/notes"}};
    snapshot.windows = {{7, "Inbox", ShareableApplication {4100, "Mail", "/usr/bin/mail"}, {0, 0, 800, 600}, 0, true},
        {8, "List", ShareableApplication {4200, "Notes", "/usr/bin/notes"}, {0, 0, 800, 600}, 0, true}};
    snapshot.existingWindowIDs = {7, 8};
    studio.rig.content.setSnapshot(snapshot);
    // The board fills its application list from the snapshot here, so the snapshot has to be set
    // first. The ASSERT after it fixes the order Mail, Notes on which the menu indexes below rely.
    studio.studio.sources->refresh(testing::TestHome::path());
    ASSERT_EQ(studio.studio.sources->apps(), (std::vector<std::string> {"Mail", "Notes"}));
    // The board keeps the name in the letter case it was given, which is why the section reads
    // MAIL while the application list says Mail.
    studio.studio.sources->setHiddenAppNames({"MAIL"});

    KeepOutSection section(studio.studio.sources, studio.studio.preview);
    render(section, QSize(300, 200));
    EXPECT_EQ(section.hiddenValue(), "MAIL \u203A");
    // The menu has the section as its QObject parent and a unique_ptr as its owner here. That does
    // not delete it twice: the pointer is declared after the section and so goes first, and a
    // QObject that is destroyed takes itself off its parent's list.
    std::unique_ptr<QMenu> menu(section.buildMenu(&section));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_TRUE(menu->actions()[0]->isChecked()) << "MAIL hides Mail";
    EXPECT_FALSE(menu->actions()[1]->isChecked());
    // Unticking Mail has to remove the stored MAIL, so the removal ignores letter case as the tick
    // does. A comparison by exact text would leave the entry in place and the list would not be
    // empty.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(studio.studio.sources->hiddenAppNames().empty());
    EXPECT_EQ(section.hiddenValue(), "None \u203A");
    // The same menu object is used again after the first change; its second action adds the name
    // as the application list spells it.
    menu->actions()[1]->trigger();
    EXPECT_EQ(studio.studio.sources->hiddenAppNames(), (std::vector<std::string> {"Notes"}));
}

TEST(KeepOutSectionTests, WhereTheDesktopSharesTheScreenWholeANoteSaysNothingIsKeptOut)
{
    for (const bool keeps : {true, false}) {
        SCOPED_TRACE(keeps ? "X11" : "a desktop portal's monitor");
        Studio studio;
        // Set before the preview is made from the rig's services, so the preview and the section
        // see the answer from the start. A fresh rig in each round keeps one case from leaking
        // into the other.
        studio.rig.screenCapture.setKeepsWindowsOut(keeps);
        const auto preview = std::make_shared<DisplayPreview>(std::make_shared<Compositor>(), studio.rig.previewServices());
        KeepOutSection section(studio.studio.sources, preview);
        render(section, QSize(300, 320));
        // The note is empty where windows can be kept out; any text there would be a false
        // warning. Where they cannot, the wording is compared whole.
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
    // The press goes through the controller: it opens the prompter, and the tab changes its label
    // and both enabled states from that, with no refresh() from the test.
    click(tab.openButton());
    EXPECT_TRUE(studio.menu.prompter().isOpen());
    EXPECT_EQ(tab.openButton()->text(), "Prompter is open");
    EXPECT_FALSE(tab.openButton()->isEnabled());
    EXPECT_TRUE(tab.pauseButton()->isEnabled());
    // Closed from the controller this time, as happens when the prompter goes away by other means
    // than this tab. The buttons have to swap back without a redraw being asked for.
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
    // Four hundred numbered words with no line break, far more than 14 lines at this width. The
    // numbers make every word different, so a shown line can be traced to its place in the
    // paragraph.
    std::string paragraph;
    for (int word = 0; word < 400; ++word)
        paragraph += "word" + std::to_string(word) + " ";
    PrompterScript script;
    script.text = paragraph;
    // The script reaches the tab through the prompter controller, before the first render, so the
    // first layout already has the long text to measure.
    studio.menu.prompter().keep({{}, script}, "");
    render(tab, QSize(300, 700));
    const LimitedText& preview = *tab.script();
    EXPECT_EQ(preview.shownLines(preview.width()), 14);
    const QFontMetricsF metrics(preview.font());
    // Fourteen line heights and the 13 gaps between them, at 5 points a gap, make 14 × height +
    // 65, rounded up because font metrics are fractional. With a line height of 17.2 that is 240.8
    // + 65 = 305.8, so 306. Rounding down would cut the last line.
    EXPECT_EQ(preview.height(), static_cast<int>(std::ceil(14 * metrics.height() + 13 * 5)));
    const QStringList lines = preview.shownText(preview.width());
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines.front().startsWith("word0 word1"));
    // The last line must occur in the paragraph letter for letter. An ellipsis or half a word
    // joined to something else would not be found there.
    EXPECT_TRUE(paragraph.find(lines.back().toStdString()) != std::string::npos) << "lines are cut whole";
    // The y just below the button, converted to the tab's coordinates. At most 700 means that the
    // button ends within the tab's height, which fails if the preview grows past its limit and
    // pushes it down.
    const QPoint buttons = tab.openButton()->mapTo(&tab, QPoint(0, tab.openButton()->height()));
    EXPECT_LE(buttons.y(), 700) << "the buttons stay in view";
    testing::saveScreenshot(render(tab, QSize(300, 700)), "prompter-tab-long-script");

    // The line breaks are the script's own and the words are short, so nothing wraps: three lines,
    // and the preview gives up the height it held for the long text.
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
    // Index 0 is the circle. The first press has to work from a state in which no segment is
    // marked.
    click(bar.segment()->segment(0));
    EXPECT_EQ(studio.menu.bubble().bubbleShape(), BubbleShape::circle);
    EXPECT_EQ(bar.segment()->selection(), 0);
    // The size is changed at the controller, and the row has to follow. 0.125 is 12.5 percent,
    // which the readout rounds up to 13%, while the slider keeps the unrounded value; if it took
    // 0.13 from the readout, showing a size would alter it.
    studio.menu.bubble().setBubbleSize(0.125, testing::TestHome::path());
    EXPECT_EQ(size.readout(), "13%");
    EXPECT_DOUBLE_EQ(size.slider()->value(), 0.125);
}

TEST(SourceStripTests, LevelBarsLightByTwenties)
{
    LevelBars bars;
    // Each pair sits at an edge of a step. A bar lights as soon as its twenty is entered: 1 to 20
    // light one, 21 lights the second, 81 the fifth, and 0 none. That is the level divided by 20,
    // rounded up, so a faint sound still shows.
    const std::pair<double, int> cases[] = {{0, 0}, {1, 1}, {20, 1}, {21, 2}, {80, 4}, {81, 5}, {100, 5}};
    for (const auto& [level, lit] : cases) {
        bars.setLevel(level);
        EXPECT_EQ(bars.litBars(), lit) << level;
    }
}

TEST(LayoutRowTests, TheCameraPartSaysTheBubbleFileIsDamaged)
{
    // Written before the studio exists, so the bubble controller finds it when the context is
    // noted. The text is well-formed JSON, so the message has to come from what the file holds and
    // not just from a syntax error.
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
    // The label is searched for by its text and must be visible: a message that is set but stays
    // hidden would not count.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
        return label->isVisible() && label->text() == "The camera bubble file is damaged. It was left alone.";
    }));
    testing::saveScreenshot(shot, "record-camera-bubble-file-damaged");
    // The file must still hold the same text after the controller has read it and the row has been
    // drawn; saving defaults over it would lose what the user had.
    EXPECT_EQ(testing::readText(file), "{\"display_id\": 1}");
}

TEST(StudioPreviewTests, WithNoCameraPictureTheCardSaysOffAndTheSwitchStillTurnsTheCameraOff)
{
    Studio studio;
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "A", studio.desktop());
    LayoutRow row(studio.studio.preview, studio.studio.sources,
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.output(), studio.menu.captures(), studio.menu.windows(),
            studio.menu},
        LayoutRow::Part::camera, studio.desktop());
    ASSERT_TRUE(studio.compositor.isCameraEnabled());
    // Brings the strip and the row up to date and reads both in one go: whether the card is lit,
    // the name on it, and the switch's position. The card tells whether a camera picture is there,
    // the switch whether the camera is enabled, and the two may differ.
    const auto seen = [&] {
        page.strip()->redraw(std::chrono::steady_clock::now());
        row.refresh();
        const SourceCard* card = page.strip()->cameraCard();
        return std::tuple {card->isOn(), card->name(), Studio::find<SwitchRow>(row, "cameraOnSwitch")->toggle()->isOn()};
    };
    EXPECT_EQ(seen(), std::tuple(false, QString("Off"), true)) << "enabled, though no camera is drawn";

    // A press turns the camera off while none is plugged in; the next one turns it on again.
    render(row, QSize(320, 900));
    KitToggle* toggle = Studio::find<SwitchRow>(row, "cameraOnSwitch")->toggle();
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_FALSE(studio.compositor.isCameraEnabled());
    EXPECT_EQ(seen(), std::tuple(false, QString("Off"), false));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().center());
    EXPECT_TRUE(studio.compositor.isCameraEnabled());

    // A small BGRA buffer stands for a camera frame. The camera was enabled again just above, and
    // the expectation that follows takes the card's name from the one handed over with the frame.
    const auto layout = PixelLayout::of(pixelFormatBGRA, 64, 48);
    const PixelBufferRef buffer = PixelBuffer::allocate(*layout, false);
    ASSERT_TRUE(studio.compositor.presentCamera(*buffer, "default", "Camera"));
    EXPECT_EQ(seen(), std::tuple(true, QString("Camera"), true));

    // A picture has already arrived, yet the card must go back to Off: being disabled outweighs
    // the last frame.
    studio.compositor.setCameraEnabled(false);
    EXPECT_EQ(seen(), std::tuple(false, QString("Off"), false));
}

// A screen whose cast waits for the desktop (still busy with an earlier request) says so on the
// stage, in place of the last picture that stood still there before, and on its card, dimmed.
TEST(StudioPreviewTests, AScreenThatWaitsForTheDesktopSaysSoOnTheStageAndItsCard)
{
    Studio studio;
    // Access and the list of screens are set before the preview is started, as start() needs both
    // to begin a capture.
    studio.rig.permissions.setStates({AccessState::granted});
    studio.rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Built-in", "built-in"}});
    // The replacement goes into the window before it is attached as "B", so the controller, the
    // page and the test share one preview. The window attached as "A" by the constructor keeps its
    // own.
    studio.studio.preview = std::make_shared<DisplayPreview>(std::make_shared<Compositor>(), studio.rig.previewServices());
    studio.menu.attach("B", studio.studio);
    studio.menu.focus("B");
    StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "B", studio.desktop());
    studio.studio.preview->start();
    // Ends the test here if no capture was started, since the next line dereferences it; the
    // preview's status then tells the reason.
    ASSERT_TRUE(studio.rig.screenCapture.latest()) << studio.studio.preview->status();
    studio.rig.screenCapture.latest()->emitWaiting("Waiting for the desktop…");
    // Lets the work set off by the message finish before the page reads the state; a refresh
    // straight after the emit could still see the old one.
    studio.rig.settle();
    page.refresh();
    render(page, QSize(1280, 800));
    EXPECT_EQ(page.stage()->accessibleDescription(), "Waiting for the desktop…");
    const SourceCard* card = page.strip()->screenCard();
    EXPECT_EQ(card->name(), "Waiting for the desktop…");
    EXPECT_FALSE(card->isOn());
    const std::filesystem::path folder = std::filesystem::path(OSTREL_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(page.grab().save(QString::fromStdString((folder / "record-screen-waits-for-desktop.png").string())));
}

// A screen the platform gives no capture of says the page's reason in the line the preview prints
// and in the stage's description as on the stage itself: a desktop without screen sharing has no
// access to change, so nothing speaks of one.
TEST(StudioPreviewTests, AScreenWithoutCaptureGivesOneReasonOnTheStageAndInThePrintedLine)
{
    // Two ways to have no picture, with different words: an unsupported desktop must not be told
    // about a permission, and a denied one must.
    const struct {
        AccessState screen;
        std::string said;
    } cases[] = {
        {AccessState::unsupported, "The desktop offers no screen sharing."},
        {AccessState::denied, DisplayPreview::permissionStatus},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.said);
        Studio studio;
        studio.rig.permissions.setStates({each.screen});
        std::vector<std::string> printed;
        DisplayPreview::Services services = studio.rig.previewServices();
        // The callback is put into the services before the preview is built from them, so the
        // lines printed during start() are caught as well.
        services.diagnostics = [&printed](const std::string& line) { printed.push_back(line); };
        studio.studio.preview = std::make_shared<DisplayPreview>(std::make_shared<Compositor>(), services);
        studio.menu.attach("B", studio.studio);
        studio.menu.focus("B");
        StudioPreview page(studio.studio, ShellConcerns::studio(studio.menu), "B", studio.desktop());
        studio.studio.preview->start();
        studio.rig.settle();
        page.refresh();
        EXPECT_EQ(page.stage()->accessibleDescription(), saidText(each.said));
        // back() on an empty vector is undefined, so the test stops here when nothing was printed.
        ASSERT_FALSE(printed.empty());
        // The last line counts; earlier ones may report steps on the way. It is the same sentence
        // as on the stage behind a fixed prefix.
        EXPECT_EQ(printed.back(), "OstrelMac preview: " + each.said);
        EXPECT_TRUE(studio.studio.preview->missingPicture()
            && each.said.starts_with(*studio.studio.preview->missingPicture()))
            << "the stage's own words begin the line";
    }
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
    // A picture has to be present before the bars can show: the card counts as off without one,
    // and its bars are hidden then.
    ASSERT_TRUE(studio.compositor.presentCamera(*buffer, "default", "Camera"));
    struct Case {
        int framesInASecond;
        int lit;
    };
    double at = 100;
    // The expected counts agree with the intervals between frames: 16, 31 and 7 frames leave 15,
    // 30 and 6. Against 30 a second those are 50, 100 and 20 percent, which in steps of twenty
    // light 3, 5 and 1 bars. The rate falls in the last case, so the bars must also go down.
    for (const Case entry : {Case {16, 3}, Case {31, 5}, Case {7, 1}}) {
        SCOPED_TRACE(entry.framesInASecond);
        // Frames spread over just under a second, so the last second holds them all.
        for (int frame = 0; frame < entry.framesInASecond; ++frame)
            studio.studio.devices->noteCameraFrame("Camera", at + frame * 0.96 / (entry.framesInASecond - 1));
        // Moves the next batch ten seconds on, so the frames of the previous one lie outside the
        // last second and do not add to the count.
        at += 10;
        page.strip()->redraw(std::chrono::steady_clock::now());
        // Asked relative to the card, because this page is never shown: isVisible() would be false
        // here whatever the card decided.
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
    // The action tells the control whether a recording runs, the caption for its idle state and
    // what a press does. Here the press just counts, so the test sees the button without starting
    // a take.
    control.setAction({false, std::nullopt, "No countdown", [&presses] { ++presses; }});
    render(control);
    control.redraw(std::chrono::steady_clock::now());
    EXPECT_EQ(control.statusText(), "No countdown");
    EXPECT_EQ(control.clockText(), "00:00:00");
    EXPECT_EQ(control.button()->accessibleName(), "Record");
    QTest::mouseClick(control.button(), Qt::LeftButton, {}, QPoint(36, 36));
    EXPECT_EQ(presses, 1);
    // The button's widget is square and its face round. A press at (1, 1) lies inside the
    // rectangle but outside the circle and must not start or stop a take.
    QTest::mouseClick(control.button(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(presses, 1) << "the corner outside the round face does not press";

    studio.record();
    // Both sides are switched over, the compositor by record() and the action by its first field.
    // The caption stays "No countdown", so the status text below shows that a running take
    // replaces it.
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
    // The summary is compared right after the setter, with no event loop turn in between, so the
    // card has to hear of the change directly.
    studio.menu.output().setRecordCodec(RecordCodec::hevc, testing::TestHome::path());
    EXPECT_EQ(output.summary(), "1080p · 30 fps · HEVC") << "the codec shows at once";
    // The free space is not expected at once: the macro runs the event loop and asks again until
    // the text is there or its time is up.
    QTRY_VERIFY(output.freeText().endsWith(" free"));

    int opened = 0;
    // With no look to show, the card falls back to "none saved". Its button just calls the
    // function given here; where that leads is up to the page that builds the card.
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
    // Objects given to deleteLater() stay in the widget tree until their delete event is handled,
    // and a test has no running loop to do that. Without this line findChild() could still return
    // the card of the tab just left.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.findChild<OutputSummaryCard*>(), nullptr) << "the prompter tab has no output card";
    page.showTab(StudioPreview::RecordTab::layout);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The button sits on the layout tab, which is why the page goes back there first. The result
    // is read from the controller's record of window "A": the card navigates the window the page
    // was built for.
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
    // record() changes the compositor alone, so the page has to be refreshed before its controls
    // and the strip's action can follow.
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
    // Activation arrives through the event loop, so the first check after it waits. The timers
    // depend on the window being active and not just visible: the page stays on screen when the
    // other window takes over below, and still has to stop ticking.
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
    // Hiding is tested apart from losing activation, since the refresh of the rates is bound to
    // the page being shown.
    page.hide();
    EXPECT_FALSE(page.refreshesRates()) << "the meter refresh stops with the page";
}

TEST(FitFillOverlayTests, ThePressedSideFramesTheScreenAndRecordingDisablesBoth)
{
    Studio studio;
    FitFillOverlay overlay(studio.studio.preview, studio.menu.looks(), studio.menu);
    // The stage refreshes the switch on each redraw.
    const auto redraw = [&] {
        // Work queued for the rig's main thread is run first; refresh() then marks the side the
        // compositor holds, as a redraw of the stage would.
        studio.rig.main.drain();
        overlay.refresh();
    };
    click(overlay.fillButton());
    redraw();
    EXPECT_EQ(studio.compositor.framePicture().fit, FrameFit::fill);
    EXPECT_TRUE(overlay.fillButton()->isChecked());
    EXPECT_FALSE(overlay.fitButton()->isChecked());
    click(overlay.fitButton());
    redraw();
    EXPECT_EQ(studio.compositor.framePicture().fit, FrameFit::fit);
    EXPECT_TRUE(overlay.fitButton()->isChecked());
    EXPECT_FALSE(overlay.fillButton()->isChecked());

    studio.record();
    redraw();
    EXPECT_FALSE(overlay.isEnabled());
    // The framing was left on Fit above, so a press that got through would show up as Fill.
    click(overlay.fillButton());
    EXPECT_EQ(studio.compositor.framePicture().fit, FrameFit::fit) << "a disabled switch changes nothing";
}

TEST(RecordModeBarTests, EachSegmentOpensItsPageAndTheShownPageIsMarked)
{
    Studio studio;
    std::vector<ShellSection> opened;
    RecordModeBar bar(ShellSection::studio, studio.studio.preview, studio.menu.captures(), studio.menu,
        [&opened](ShellSection section) { opened.push_back(section); });
    // The segments stand in the order quick, studio, project, so index 1 is the page this bar was
    // built for. The loop below presses them in that order and the opened list has to match it.
    EXPECT_EQ(bar.modes()->selection(), std::optional<int>(1)) << "Standard is the studio page";
    for (int index = 0; index < 3; ++index)
        click(bar.modes()->segment(index));
    EXPECT_EQ(opened, (std::vector<ShellSection> {ShellSection::quick, ShellSection::studio, ShellSection::project}))
        << "the page shown is asked again too; the controller decides what that does";
    EXPECT_NE(bar.chip(), nullptr);
}

// A wait that lasts until the test is stopped, so "Hear it" stays busy for as long as it is checked.
bool waitForStop(double, std::stop_token stop)
{
    // The lock and the condition are local, so nothing else can notify them; they exist because
    // the stop-aware wait needs something to wait on.
    std::mutex lock;
    std::condition_variable_any wake;
    std::unique_lock held(lock);
    // The condition never holds, so the wait ends when a stop is requested and in no other way. It
    // blocks its thread until then: a test that never stops the player would hang here. The
    // duration passed in is ignored.
    wake.wait(held, stop, [] { return false; });
    return false;
}

TEST(MicNoiseReductionRowTests, SwitchTestAndStopFollowTheCompositorAndThePlayer)
{
    Studio studio;
    FakeAudioPlayers players;
    // The blocking wait is handed to the player in place of a timed one, so busy() stays true
    // until Stop or hiding ends the test, however slow the machine is.
    const auto test = MicMonitorPlayer::make(studio.rig.main, players, &waitForStop);
    MicNoiseReductionRow row(studio.menu.looks(), studio.compositor, test, /*microphoneAvailable=*/[] { return true; }, "Help");
    EXPECT_FALSE(studio.compositor.micNoiseReduction());
    click(row.noiseSwitch()->toggle());
    EXPECT_TRUE(studio.compositor.micNoiseReduction());
    EXPECT_TRUE(row.noiseSwitch()->toggle()->isOn());

    // isHidden() is used because the row has not been shown yet: it reads the button's own flag,
    // where isVisible() would be false regardless.
    EXPECT_TRUE(row.stopButton()->isHidden());
    click(row.hearButton());
    EXPECT_TRUE(test->busy());
    EXPECT_FALSE(row.hearButton()->isEnabled()) << "one test at a time";
    EXPECT_FALSE(row.stopButton()->isHidden());
    EXPECT_EQ(row.testText().toStdString(), MicMonitorPlayer::listening);
    click(row.stopButton());
    EXPECT_FALSE(test->busy());
    EXPECT_TRUE(row.stopButton()->isHidden());
    EXPECT_TRUE(row.hearButton()->isEnabled());

    // The row has to be shown first, as Qt sends a hide event only to a widget that was visible,
    // and the running test is stopped by the row going away.
    row.show();
    click(row.hearButton());
    ASSERT_TRUE(test->busy());
    row.hide();
    EXPECT_FALSE(test->busy()) << "leaving the screen stops a running test";

    // A second row over the same player, which is idle again by now. The missing microphone is
    // therefore the one thing that can disable its button.
    MicNoiseReductionRow without(studio.menu.looks(), studio.compositor, test, /*microphoneAvailable=*/[] { return false; }, "Help");
    EXPECT_FALSE(without.hearButton()->isEnabled()) << "no microphone, nothing to hear";
}

TEST(CutoutRowTests, TheCutoutGoesStraightToTheCompositorAndTheMaskThroughTheRefusingController)
{
    Studio studio;
    CutoutRow row(studio.studio.preview, studio.menu.bubble(), studio.menu);
    EXPECT_FALSE(studio.compositor.cutoutLook().cutout);
    EXPECT_TRUE(row.sliders()->isHidden()) << "no mask to tune without the cutout";
    click(row.cutoutSwitch()->toggle());
    EXPECT_TRUE(studio.compositor.cutoutLook().cutout);
    EXPECT_TRUE(row.cutoutSwitch()->toggle()->isOn());
    EXPECT_FALSE(row.sliders()->isHidden());

    // The four sliders are told apart by their order alone, so index 2 is the edge. A slider added
    // or moved in the row shifts these indexes.
    const auto sliders = row.sliders()->findChildren<SliderRow*>();
    ASSERT_EQ(sliders.size(), 4) << "feather, opacity, edge and threshold";
    // Raises the slider's own request signal instead of dragging it, which gives an exact value
    // and still runs the row's connection to the controller.
    emit sliders[2]->valueRequested(0.5);
    EXPECT_DOUBLE_EQ(studio.compositor.cutoutLook().edge, 0.5);
    click(row.shadowSwitch()->toggle());
    EXPECT_TRUE(studio.compositor.cutoutLook().shadow);

    studio.record();
    // The same signal as before with another value. The compositor must keep 0.5, so the refusal
    // has to lie behind the slider and not merely in its being disabled.
    emit sliders[2]->valueRequested(0.8);
    EXPECT_DOUBLE_EQ(studio.compositor.cutoutLook().edge, 0.5) << "the mask keeps still while recording";
    click(row.cutoutSwitch()->toggle());
    EXPECT_FALSE(studio.compositor.cutoutLook().cutout) << "the cutout itself may change at any time";
}

TEST(SourcesColumnTests, APinOnADisplayRowIsKeptByTheBoardAndTheRowSaysUnpin)
{
    Studio studio;
    studio.rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Left", "left"},
        ShareableScreen {2, {1920, 0, 1920, 1080}, "Right", "right"}});
    const WindowStudio& window = studio.studio;
    // Refreshed before the column is built, so its rows exist from the start. The two screens lie
    // side by side, the second beginning at x 1920 where the first ends.
    window.sources->refresh(SourceBoard::defaultHome());
    SourcesColumn column(SourcesColumn::Kind::screen, {window.sources, window.preview, window.devices, window.secondCamera, nullptr},
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.captures(), studio.menu.windows(), studio.menu});
    // Finds the button of display 2 by what a screen reader would hear: the verb in front and the
    // number at the end. It searches anew on every call, because the column replaces its rows and
    // an old pointer may be gone.
    const auto pinNamed = [&column](const char* verb) -> QAbstractButton* {
        for (QAbstractButton* button : column.findChildren<QAbstractButton*>()) {
            const QString name = button->accessibleName();
            if (name.startsWith(verb) && name.endsWith(" 2"))
                return button;
        }
        return nullptr;
    };
    QAbstractButton* pin = pinNamed("Pin ");
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(window.sources->isPinned("display", 2));
    click(pin);
    EXPECT_TRUE(window.sources->isPinned("display", 2));
    QApplication::processEvents(); // the column rebuilds once the click is over
    EXPECT_NE(pinNamed("Unpin "), nullptr);
}

TEST(SourcesColumnTests, PickingCamerasForTheLayoutAndUseSwitchesTheActiveOne)
{
    Studio studio;
    studio.rig.devices.setDevices(CaptureMedia::video, {{"cam1", "Front"}, {"cam2", "Side"}});
    const WindowStudio& window = studio.studio;
    window.sources->refresh(SourceBoard::defaultHome());
    SourcesColumn column(SourcesColumn::Kind::camera, {window.sources, window.preview, window.devices, window.secondCamera, nullptr},
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.captures(), studio.menu.windows(), studio.menu});
    // Hidden widgets are skipped, so a button that exists but is not offered counts as missing.
    // The tests for Use below depend on that.
    const auto named = [&column](const QString& name) -> QWidget* {
        for (QWidget* widget : column.findChildren<QWidget*>()) {
            if (widget->accessibleName() == name && !widget->isHidden())
                return widget;
        }
        return nullptr;
    };
    // Seats are kept per layout, under the layout's catalogue name; the camera picks below belong
    // to this layout.
    const std::string layout(studio.compositor.layout().catalogName());
    const auto members = [&] { return window.sources->seat(layout).members; };
    // Both cameras join the layout's cast (one may be in it from the start).
    for (const auto& [id, name] : {std::pair {"cam1", "Pick Front for this layout"}, std::pair {"cam2", "Pick Side for this layout"}}) {
        const std::vector<std::string> now = members();
        if (std::find(now.begin(), now.end(), id) == now.end()) {
            click(named(name));
            // The column is rebuilt after the click, and the next search has to look through the
            // new widgets.
            QApplication::processEvents();
        }
    }
    ASSERT_EQ(members(), (std::vector<std::string> {"cam1", "cam2"}));
    // Which of the two is active at the start is not assumed. The test reads it and presses Use on
    // the other: with cam1 active that is Side, else Front.
    const std::string before = window.sources->seat(layout).active;
    const QString other = before == "cam1" ? "Use Side" : "Use Front";
    ASSERT_NE(named(other), nullptr) << "a picked camera that is not the active one offers Use";
    click(named(other));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_NE(window.sources->persistedCameraID(), before) << "Use switches the program camera";
    EXPECT_EQ(named(other), nullptr) << "the active camera offers no Use";
}

TEST(SourcesColumnTests, TheWindowFilterRefusesToChangeTheSourceWhileRecording)
{
    Studio studio;
    const WindowStudio& window = studio.studio;
    SourcesColumn column(SourcesColumn::Kind::screen, {window.sources, window.preview, window.devices, window.secondCamera, nullptr},
        {studio.menu.bubble(), studio.menu.looks(), studio.menu.captures(), studio.menu.windows(), studio.menu});
    KitField* filter = nullptr;
    for (KitField* field : column.findChildren<KitField*>()) {
        if (field->accessibleName() == "Filter windows")
            filter = field;
    }
    ASSERT_NE(filter, nullptr);
    // Sends one key at a time as a user would type, so the query on the board must have followed
    // the field to its last letter.
    QTest::keyClicks(filter, "notes");
    EXPECT_EQ(window.sources->windowQuery(), "notes") << "typing filters the list";

    // A copy taken before the recording starts, to compare with after the refused pick.
    const CaptureChoice::Picture before = window.sources->picture();
    studio.record();
    // Calls the pick directly, so the refusal is tested in the column's own method: it must leave
    // a message on the board and the chosen picture as it was.
    column.pickFilteredWindow();
    EXPECT_EQ(window.sources->windowFilterMessage(), "Stop the recording before changing the source.");
    EXPECT_EQ(window.sources->picture(), before);
}

TEST(RecordScreenTests, TheCaptionNamesTheRecordKeyInForceAndAClosedWindowIsAWindow)
{
    // Without a binding of the user's own the caption names the built-in key. A stored one
    // replaces it, with the spaces around it dropped and CommandOrControl written as Ctrl, so "
    // CommandOrControl+P " reads Ctrl+P.
    EXPECT_EQ(RecordScreen::caption("No countdown", {}), "No countdown \u00B7 Ctrl+Shift+R");
    EXPECT_EQ(RecordScreen::caption("No countdown", {{"record", " CommandOrControl+P "}}), "No countdown \u00B7 Ctrl+P");
    EXPECT_EQ(RecordScreen::caption("No countdown", {{"record", "CommandOrControl+"}}), "No countdown")
        << "a binding that does not parse names no key";

    Studio studio;
    SourceBoard& sources = *studio.studio.sources;
    // No window with this number is on the board, as after the chosen window was closed, so the
    // name falls back to the general word.
    sources.setPicture(CaptureChoice::Picture::window(99));
    EXPECT_EQ(RecordScreen::name(sources, studio.menu.windows()), "Window");
    EXPECT_EQ(RecordScreen::lookName(sources), "") << "no preset is active";
}

TEST(SmartScreenChipsTests, ShownOnlyInTheSmartLayoutAChipTakesAScreenOutOfTheFollowing)
{
    Studio studio;
    studio.rig.content.setScreens({ShareableScreen {1, {0, 0, 1920, 1080}, "Left", "left"},
        ShareableScreen {2, {1920, 0, 1920, 1080}, "Right", "right"}});
    SourceBoard& sources = *studio.studio.sources;
    sources.refresh(SourceBoard::defaultHome());
    SmartScreenChips chips(studio.studio.preview, studio.studio.sources, studio.menu);
    EXPECT_TRUE(chips.isHidden()) << "the standard layout follows no screen";
    EXPECT_TRUE(chips.chips().empty());

    // The layout changes at the compositor, and the chips follow on refresh(): they appear, one
    // for each of the two screens on the board.
    studio.compositor.setLayout(StudioLayout::smart);
    chips.refresh();
    EXPECT_FALSE(chips.isHidden());
    ASSERT_EQ(chips.chips().size(), 2u);
    EXPECT_EQ(chips.chips()[0]->accessibleDescription(), "On") << "every screen is followed at first";
    EXPECT_EQ(chips.chips()[1]->accessibleDescription(), "On");
    // The chip is read again from chips() after the event loop has turned, since the click may
    // replace the buttons. The count must stay at two: a screen taken out is shown as Off and not
    // removed, so it can be put back.
    click(chips.chips()[1]);
    QApplication::processEvents();
    ASSERT_EQ(chips.chips().size(), 2u);
    EXPECT_EQ(chips.chips()[1]->accessibleDescription(), "Off");
    // Checks the stored choice itself and not just the label, against the full list of screens {1,
    // 2}: the second is out and the first is untouched.
    EXPECT_FALSE(SmartScreens::included(2, sources.smartScreens(), {1, 2}));
    EXPECT_TRUE(SmartScreens::included(1, sources.smartScreens(), {1, 2}));
}

} // namespace
} // namespace ostrel
