/*
 * Builds the kit's parts one at a time, gives each a fixed size through render, and compares the
 * outcome with exact sizes, positions and theme colours. Geometry is read from the widget after
 * render, since layouts place their children only once there is a size to divide. Colours are
 * sampled at single pixels and compared through near, which allows a small difference. Inner parts
 * are found by object name, so renaming one of those objects in the kit breaks the tests here. The
 * flow's arithmetic and the symbols are tested without a widget, by calling their static functions
 * directly. No state passes from one test to the next.
 */
#include "Kit/AmberNotice.hpp"
#include "Kit/FittingLine.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitSymbols.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PageNotes.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "QtTestApplication.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::near;
using testing::render;

TEST(PageFrameTests, BarsAndColumnsKeepTheirExactSizeWithTheirLinesInside)
{
    // The height of 52 has to hold although the title and the button bring their own size hints.
    // The line counts within it: rows run from 0 to 51, so row 51 is the last one and must show
    // the line colour.
    PageBar bar(52, 20, 16);
    bar.addLeading(new PageTitle("Library"));
    bar.addTrailing(new KitButton("New", FillButtonStyle::signal()));
    QImage image = render(bar, QSize(400, 52));
    EXPECT_EQ(bar.height(), 52);
    EXPECT_TRUE(near(image.pixelColor(200, 51), ZephylTheme::line())) << "the hairline lies over the last row";

    // The column comes back without a parent, so the test deletes it itself. The label is short on
    // purpose: at y 480 of 500 there is no content left, and the sampled pixels show the column's
    // own painting. This column has its line on the left edge, at x 0.
    SideColumn* column = inspectorColumn(300);
    column->content()->addWidget(new QLabel("short"));
    image = render(*column, QSize(300, 500));
    EXPECT_EQ(column->width(), 300);
    EXPECT_TRUE(near(image.pixelColor(0, 480), ZephylTheme::line()));
    EXPECT_TRUE(near(image.pixelColor(150, 480), ZephylTheme::surface())) << "the surface fills the full height";
    delete column;

    // The sidebar mirrors the inspector: its line is on the right edge, at x 219 of 220, and x 0
    // is plain surface.
    SideColumn* sidebar = sidebarColumn(220);
    image = render(*sidebar, QSize(220, 300));
    EXPECT_TRUE(near(image.pixelColor(219, 150), ZephylTheme::line()));
    EXPECT_TRUE(near(image.pixelColor(0, 150), ZephylTheme::surface()));
    delete sidebar;
}

TEST(PageFrameTests, CaptionsAreUpperCaseOnOneLine)
{
    Kicker kicker("Keep out", ZephylTheme::muted());
    EXPECT_EQ(kicker.text(), "KEEP OUT");
    EXPECT_FALSE(kicker.wordWrap());
    // Upper-casing can lengthen a text: the six letters of this word become seven, because ß turns
    // into SS. setCaption must apply the same conversion as the constructor.
    kicker.setCaption("straße");
    EXPECT_EQ(kicker.text(), "STRASSE");
    EXPECT_FALSE(PageTitle("Studio").wordWrap());
}

TEST(StatusDisplayTests, RowValueAddsItsChevronAndShortensTheMiddle)
{
    RowValue empty("", false, true);
    // With no value the chevron still comes with its leading space, so the shown text is two
    // characters long.
    EXPECT_EQ(empty.shownText(), " \u203A");
    RowValue path("/home/presenter/Movies/Ostrel/takes/2026-12-16/quick-take-0042.mov", true, false);
    EXPECT_EQ(path.font().pixelSize(), 12);
    EXPECT_EQ(RowValue("x", false, false).font().pixelSize(), 13);
    // The width of 160 is far too small for the path, which forces the shortening. The start and
    // the file extension must both survive, with the ellipsis between them.
    render(path, QSize(160, 16));
    const QString visible = path.visibleText();
    EXPECT_TRUE(visible.startsWith("/home")) << visible.toStdString();
    EXPECT_TRUE(visible.endsWith(".mov")) << visible.toStdString();
    EXPECT_TRUE(visible.contains(QChar(0x2026)));
}

TEST(StatusDisplayTests, InspectorRowIsAtLeastItsHeight)
{
    InspectorRow row("Microphone", 44, new StatusLabel("Ready", ZephylTheme::signal()));
    // The row is first squeezed to a height of 10 and then asked to size itself, so the 44 has to
    // come from the row's own minimum and not from the size it was given.
    render(row, QSize(300, 10));
    row.adjustSize();
    EXPECT_GE(row.height(), 44);
    EXPECT_EQ(row.minimumHeight(), 44);
}

TEST(SettingsLayoutTests, RowHeightsFollowTheDetail)
{
    struct Case {
        const char* label;
        double height;
        const char* detail;
        // The expected minimum is the larger of the height asked for and, when there is a detail,
        // 56. So 44 with a detail gives 56, while 64 with a detail stays 64.
        int minimum;
    };
    const Case cases[] = {
        {"no detail", 44, "", 44},
        {"detail raises to 56", 44, "Saved beside each take.", 56},
        {"taller height wins", 64, "Saved beside each take.", 64},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        SettingsRow row("Folder", entry.detail, entry.height, false, new QLabel("x"));
        render(row, QSize(400, 10));
        EXPECT_EQ(row.minimumHeight(), entry.minimum);
        // The detail widget must be missing altogether when the text is empty, not just blank. The
        // std::string makes this a comparison of characters; comparing the two char pointers would
        // compare addresses.
        EXPECT_EQ(row.findChild<QWidget*>("settingsRowDetail") != nullptr, std::string(entry.detail) != "");
    }
    // A row may have no control at all, which is passed as null. Its dividing line lies inside the
    // 44 pixels, on the last row, y 43.
    SettingsRow divided("Folder", "", 44, true, nullptr);
    const QImage image = render(divided, QSize(300, 44));
    EXPECT_TRUE(near(image.pixelColor(150, 43), ZephylTheme::line()));
}

TEST(SettingsLayoutTests, EmptyNoteTakesNoRoom)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* note = new NoteLine("", ZephylTheme::muted());
    column->addWidget(note);
    render(page, QSize(300, 200));
    // isHidden reads the note's own state. isVisible would also depend on whether the page around
    // it is on screen.
    EXPECT_TRUE(note->isHidden());
    note->setNote("The folder could not be reached. It was left alone, and the takes stay where they are.");
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->wordWrap());
}

TEST(AmberNoticeTests, ShowsOnlyThePartsItWasGiven)
{
    // The three empty strings are the detail, the action title and the quiet title. Each one left
    // empty must yield no widget, and the button accessors then return null.
    AmberNotice bare("exclamationmark.triangle.fill", "A recording did not finish saving.", "", "", "", false);
    EXPECT_EQ(bare.actionButton(), nullptr);
    EXPECT_EQ(bare.quietButton(), nullptr);
    EXPECT_EQ(bare.findChild<QLabel*>("noticeDetail"), nullptr);

    AmberNotice full("exclamationmark.triangle.fill", "Recover", "One take", "Open", "Later", true);
    render(full, QSize(500, 60));
    ASSERT_NE(full.actionButton(), nullptr);
    EXPECT_EQ(full.actionButton()->height(), 28);
    // The spies listen to the notice while the clicks below go to its inner buttons, so the counts
    // prove that the notice passes each click on as its own signal, once and without mixing the
    // two up.
    QSignalSpy action(&full, &AmberNotice::actionClicked);
    QSignalSpy quiet(&full, &AmberNotice::quietClicked);
    QTest::mouseClick(full.actionButton(), Qt::LeftButton);
    QTest::mouseClick(full.quietButton(), Qt::LeftButton);
    EXPECT_EQ(action.count(), 1);
    EXPECT_EQ(quiet.count(), 1);
    EXPECT_TRUE(full.findChild<QLabel*>("noticeText")->text().contains("One take"));
}

TEST(AmberNoticeTests, TitlesStartAtTheSamePlaceWhateverTheSymbol)
{
    // Holds the title's x from the symbol before. It is empty on the first pass, where value_or(x)
    // compares x with itself; from then on each title must match the previous one.
    std::optional<int> start;
    for (const char* symbol : {"info.circle", "exclamationmark.triangle", "exclamationmark.triangle.fill",
             "arrow.counterclockwise", "exclamationmark.circle", "a name the kit does not draw"}) {
        SCOPED_TRACE(symbol);
        AmberNotice notice(symbol, "A restart is needed", "", "", "", false);
        render(notice, QSize(500, 60));
        const int x = notice.findChild<QLabel*>("noticeTitle")->x();
        EXPECT_EQ(x, start.value_or(x));
        start = x;
        // The symbol's column keeps its width even for a name that has no drawing, which is what
        // keeps the titles aligned.
        EXPECT_EQ(notice.findChild<QWidget*>("noticeSymbol")->width(), KitSymbols::columnWidth(16));
    }
}

TEST(KitSymbolsTests, EverySymbolIsDrawnAcrossItsGridWithoutAFont)
{
    const KitSymbol symbols[] = {KitSymbol::recordMark, KitSymbol::paintPalette, KitSymbol::squareGrid,
        KitSymbol::scissors, KitSymbol::radioWaves, KitSymbol::sliders, KitSymbol::infoCircle,
        KitSymbol::exclamationCircle, KitSymbol::warning, KitSymbol::warningFill, KitSymbol::arrowClockwise,
        KitSymbol::arrowCounterclockwise, KitSymbol::disclosureClosed, KitSymbol::disclosureOpen,
        KitSymbol::checkmark, KitSymbol::chevronDown, KitSymbol::playRectangleFill, KitSymbol::chatBubblesFill,
        KitSymbol::xmark, KitSymbol::antennaWaves, KitSymbol::rectangleInsetFill, KitSymbol::trash, KitSymbol::clock,
        KitSymbol::personBadgeXmark, KitSymbol::dot};
    // The frame covers pixels 10 to 29 of a 40 pixel image, so a margin of 10 remains on each side
    // where ink that leaves the frame can be seen.
    const QRectF frame(10, 10, 20, 20);
    for (const KitSymbol symbol : symbols) {
        SCOPED_TRACE(static_cast<int>(symbol));
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(ZephylTheme::bg());
        QPainter painter(&image);
        KitSymbols::draw(painter, symbol, frame, 20, ZephylTheme::amber());
        painter.end();
        // Grows into the bounding box of everything drawn. Uniting a null rectangle with a pixel
        // gives that pixel, so the first hit needs no special case.
        QRect ink;
        bool amber = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The two tolerances differ on purpose: a pixel counts as ink once it leaves the
                // background by more than 10, which takes in soft edges, while amber must be met
                // within 40 by at least one pixel.
                if (!near(pixel, ZephylTheme::bg(), 10))
                    ink |= QRect(x, y, 1, 1);
                amber = amber || near(pixel, ZephylTheme::amber(), 40);
            }
        }
        EXPECT_GE(ink.width(), 8) << "drawn across the grid, not a stub";
        EXPECT_GE(ink.height(), 6);
        // Two pixels of slack on each side allow for antialiased edges, so ink may reach from 8 to
        // 31.
        EXPECT_TRUE(frame.toRect().adjusted(-2, -2, 2, 2).contains(ink)) << "inside its frame";
        EXPECT_TRUE(amber) << "in the colour asked for";
    }
    EXPECT_EQ(KitSymbols::named("exclamationmark.triangle.fill"), KitSymbol::warningFill);
    EXPECT_EQ(KitSymbols::named("info.circle"), KitSymbol::infoCircle);
    EXPECT_EQ(KitSymbols::named("person.crop.circle.badge.xmark"), KitSymbol::personBadgeXmark);
    EXPECT_EQ(KitSymbols::named("sparkles"), KitSymbol::sparkles);
    // A name without a drawing gives nullopt, so the caller has to handle a missing symbol.
    EXPECT_EQ(KitSymbols::named("wand.and.stars"), std::nullopt);
}

TEST(PageNotesTests, StartsCollapsedAndOpensOnTheCaption)
{
    PageNotes notes(QString(2000, 'w'));
    render(notes, QSize(900, 300));
    auto* text = notes.findChild<QLabel*>("pageNotesText");
    EXPECT_TRUE(text->isHidden());
    auto* header = notes.findChild<QWidget*>("pageNotesHeader");
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_TRUE(notes.isOpen());
    EXPECT_FALSE(text->isHidden());
    // The limit has to hold for a text of 2000 characters in a page 900 wide, so the text cannot
    // simply follow the page.
    EXPECT_LE(text->maximumWidth(), 760);
    QTest::keyClick(header, Qt::Key_Space);
    EXPECT_FALSE(notes.isOpen()) << "the keyboard opens and closes it too";
}

TEST(FlowLayoutTests, MeasuresAndWrapsItemsAtTheirIdealSizes)
{
    const std::vector<QSizeF> items{{50, 20}, {60, 30}, {40, 20}};
    // With a width given, measure returns that width unchanged, even for no items; without one it
    // returns the width the items need.
    EXPECT_EQ(FlowLayout::measure({}, 8, 300), QSizeF(300, 0));
    EXPECT_EQ(FlowLayout::measure({}, 8, std::nullopt), QSizeF(0, 0));
    // Without a limit all items share one line: 50 + 8 + 60 + 8 + 40 is 166, and the tallest item
    // gives 30. At 118 the second line adds 8 + 20 to that 30, which makes 58. At 0 the heights
    // stack up as 20 + 8 + 30 + 8 + 20, which is 86.
    EXPECT_EQ(FlowLayout::measure(items, 8, std::nullopt), QSizeF(166, 30));
    EXPECT_EQ(FlowLayout::measure(items, 8, 118), QSizeF(118, 58)) << "50 + 8 + 60 fits exactly; 40 wraps";
    EXPECT_EQ(FlowLayout::measure(items, 8, 0), QSizeF(0, 86)) << "one item per line";

    // Positions start at the rectangle's corner, not at zero, and each line begins below the
    // tallest item of the line before: 5 + 20 + 8 is 33, and 33 + 30 + 8 is 71. The last item
    // follows on the same line at 10 + 40 + 8, which is 58.
    const auto placed = FlowLayout::place({{50, 20}, {200, 30}, {40, 25}, {30, 10}}, 8, QRectF(10, 5, 120, 200));
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0], QRectF(10, 5, 50, 20));
    EXPECT_EQ(placed[1], QRectF(10, 33, 200, 30)) << "too wide: alone on its line, overflowing";
    EXPECT_EQ(placed[2], QRectF(10, 71, 40, 25));
    EXPECT_EQ(placed[3], QRectF(58, 71, 30, 10)) << "aligned at the line's top";
}

// A hidden item of a flow takes no room and leaves no gap, also in its one-line width.
TEST(FlowLayoutTests, LeavesHiddenItemsOut)
{
    QWidget row;
    auto* flow = new FlowLayout(8, &row);
    std::vector<QWidget*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item = new QWidget(&row);
        item->setFixedSize(40, 20);
        flow->addWidget(item);
        items.push_back(item);
    }
    // Two items and one gap remain: 40 + 8 + 40 is 88, and the third item starts at 48, where the
    // second one would have been.
    items[1]->hide();
    EXPECT_EQ(flow->sizeHint(), QSize(88, 20));
    render(row, QSize(200, 40));
    EXPECT_EQ(items[2]->geometry(), QRect(48, 0, 40, 20));
}

// Stacked, a wrapped text gets the height of its lines at the column's width, and the line is as
// high as the texts need there; on one line a text keeps one line.
TEST(FittingLineTests, StacksWrappedTextAtTheHeightItsLinesNeed)
{
    QWidget bar;
    auto* line = new FittingLine(8, &bar);
    auto* text = new QLabel(QStringLiteral("A message long enough to need several lines in a narrow column"), &bar);
    // The expanding policy lets the text take the width the button leaves over, which the one-line
    // case at 1000 depends on.
    text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    text->setWordWrap(true);
    auto* button = new KitButton(QStringLiteral("Save look"), FillButtonStyle::signal(), &bar);
    line->addWidget(text);
    line->addWidget(button);

    const int narrow = 120;
    ASSERT_TRUE(line->stacks(narrow));
    // The bar gets exactly the height the line asked for at this width, so a height reported too
    // small shows up below as a cut text or a button past the bottom.
    render(bar, QSize(narrow, line->heightForWidth(narrow)));
    EXPECT_GE(text->height(), text->heightForWidth(narrow)) << "every wrapped line has room";
    EXPECT_GT(text->height(), 2 * text->fontMetrics().height());
    EXPECT_GE(button->y(), text->geometry().bottom()) << "the button under the text, not over it";
    EXPECT_LE(button->geometry().bottom(), bar.height());

    ASSERT_FALSE(line->stacks(1000));
    EXPECT_EQ(line->heightForWidth(1000), std::max(text->heightForWidth(1000), button->sizeHint().height()))
        << "the text given the spare room takes one line";
}

} // namespace
} // namespace ostrel
