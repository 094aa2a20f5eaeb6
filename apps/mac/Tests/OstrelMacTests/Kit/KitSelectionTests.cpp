/*
 * Drives the segment, tab strip, slider and value rows with sent mouse and key events and checks
 * the signals, geometry and pixels that result. The segment, slider and switch row share one
 * contract: a user's action only emits a request, and the shown state changes once the caller sets
 * it, so the tests look for an unchanged control before the setter runs. Tests that read positions
 * or colours render the control first, while those about focus put the controls in an activated
 * window.
 */
#include "Kit/KitFocus.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "QtTestApplication.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ostrel {
namespace {

using testing::near;
using testing::render;

TEST(SegmentTests, SizesSetTheSegmentHeightsAndStretchSharesTheWidth)
{
    // Each pair is a size and its segment height; the track adds 6 in all, so bar comes to 28 + 6
    // = 34.
    const std::pair<SegmentSize, int> sizes[] = {
        {SegmentSize::bar, 28}, {SegmentSize::medium, 26}, {SegmentSize::small, 24}, {SegmentSize::wide, 30}};
    for (const auto& [size, height] : sizes) {
        SCOPED_TRACE(height);
        PaperSegment segment({"Fill", "Fit"}, size, ZephylTheme::bg(), false);
        render(segment);
        EXPECT_EQ(segment.height(), height + 6);
        EXPECT_EQ(segmentMetrics(size).pillRadius, segmentMetrics(size).trackRadius - 2);
    }
    PaperSegment stretched({"720p", "1080p", "4K"}, SegmentSize::medium, ZephylTheme::bg(), true);
    // The same 6 comes off the width: 306 - 6 leaves 300, shared by three segments at 100 each.
    render(stretched, QSize(306, 32));
    EXPECT_EQ(stretched.segment(0)->width(), 100);
    EXPECT_EQ(stretched.segment(2)->width(), 100);
}

TEST(SegmentTests, ClicksReportTheValueAndTheCallerMovesThePill)
{
    PaperSegment segment({"H.264", "HEVC"}, SegmentSize::small, ZephylTheme::bg(), false);
    render(segment);
    QSignalSpy picked(&segment, &PaperSegment::picked);
    // Nothing calls setSelection on a click here, so both clicks emit index 1 and the selection
    // stays empty.
    QTest::mouseClick(segment.segment(1), Qt::LeftButton);
    QTest::mouseClick(segment.segment(1), Qt::LeftButton);
    ASSERT_EQ(picked.count(), 2) << "the chosen segment reports again";
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(segment.selection());
    QImage image = render(segment);
    const QPoint inside = segment.segment(1)->geometry().center();
    EXPECT_FALSE(near(image.pixelColor(inside.x(), 5), ZephylTheme::raised())) << "no pill without a selection";
    segment.setSelection(1);
    // Only direct children are searched, so an animation that belongs to a nested segment button
    // cannot be returned instead of the pill's.
    const auto* motion = segment.findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    // The picture has to wait for the motion to end, or it could catch the pill half drawn.
    ASSERT_TRUE(QTest::qWaitFor([motion] { return motion->state() == QAbstractAnimation::Stopped; }));
    image = render(segment);
    EXPECT_TRUE(near(image.pixelColor(segment.segment(1)->geometry().left() + 3, 5), ZephylTheme::raised()));
}

TEST(SegmentTests, PillEasesToTheLatestChoice)
{
    PaperSegment segment({"Fit", "Fill", "Stretch"}, SegmentSize::medium, ZephylTheme::bg(), false);
    segment.setSelection(0);
    render(segment);
    const auto place = [&segment](int index) { return QRectF(segment.segment(index)->geometry()); };
    EXPECT_EQ(segment.pillRect(), place(0)) << "a hidden control puts the pill in place at once";

    // This connection plays the caller; without it the click would emit and the pill would stay at
    // entry 0.
    QObject::connect(&segment, &PaperSegment::picked, &segment, [&segment](int index) { segment.setSelection(index); });
    auto* motion = segment.findChild<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(motion, nullptr);
    QTest::mouseClick(segment.segment(2), Qt::LeftButton);
    EXPECT_EQ(segment.pillRect(), place(0)) << "the motion starts at the old place";
    EXPECT_EQ(motion->duration(), 120);
    // Setting the time by hand puts the 120 ms motion at its half without waiting on the clock.
    // The place is only checked to lie between the two ends, which leaves the easing curve free.
    motion->setCurrentTime(60);
    const QRectF halfway = *segment.pillRect();
    EXPECT_GT(halfway.left(), place(0).left());
    EXPECT_LT(halfway.left(), place(2).left());

    QTest::mouseClick(segment.segment(1), Qt::LeftButton);
    EXPECT_EQ(segment.pillRect(), halfway) << "a new choice carries on from where the pill is";
    ASSERT_TRUE(QTest::qWaitFor([motion] { return motion->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(segment.pillRect(), place(1));

    // pillRect() keeps giving the old place during the fade and turns empty only afterwards, so a
    // filled result does not prove that an entry is selected.
    segment.setSelection(std::nullopt);
    EXPECT_EQ(segment.pillRect(), place(1)) << "without a choice the pill fades where it was";
    ASSERT_TRUE(QTest::qWaitFor([&segment] { return !segment.pillRect(); }));
}

// The rows of `area` that hold ink of `color`: the height of the text drawn there.
int inkHeight(const QImage& image, const QRect& area, const QColor& color)
{
    // -1 means that no row has matched yet. Rows run downwards, so the first match fixes the top
    // and each later one moves the bottom: matches on rows 9 and 15 give 15 - 9 + 1 = 7, even with
    // empty rows between them.
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixelColor(x, y), color, 60)) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

TEST(SegmentTests, SqueezedLabelsShrinkAndCutAlike)
{
    // Every label starts with a capital O, so at one font size all three have the same ink height,
    // however long they are or wherever they are cut.
    PaperSegment segment({"Oooooooooooo", "Oo", "Ooo"}, SegmentSize::medium, ZephylTheme::bg(), true);
    const QImage image = render(segment, QSize(200, 32));
    EXPECT_LT(segment.labelScale(), 1.0) << "the long label does not fit";
    EXPECT_GE(segment.labelScale(), 0.8);
    const int height = inkHeight(image, segment.segment(0)->geometry(), ZephylTheme::muted());
    // Without this check three undrawn labels would each measure 0 and the comparisons below would
    // still pass.
    EXPECT_GT(height, 0);
    for (int index : {1, 2}) {
        EXPECT_EQ(inkHeight(image, segment.segment(index)->geometry(), ZephylTheme::muted()), height)
            << "every label at the one size";
    }

    PaperSegment roomy({"Fit", "Fill"}, SegmentSize::medium, ZephylTheme::bg(), true);
    render(roomy, QSize(300, 32));
    EXPECT_DOUBLE_EQ(roomy.labelScale(), 1.0);
}

TEST(SegmentTests, ArrowKeysWalkTheEntriesAndKeepTheRing)
{
    QWidget window;
    auto* segment = new PaperSegment({"Fit", "Fill", "Stretch"}, SegmentSize::medium, ZephylTheme::bg(), false, &window);
    auto* tabs = new InspectorTabs({"Record", "Look"}, &window);
    tabs->move(0, 40);
    window.resize(320, 120);
    // A widget only reports hasFocus() while its window is the active one, so this comes before
    // the first setFocus.
    testing::activate(window);
    QSignalSpy picked(segment, &PaperSegment::picked);

    segment->segment(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(segment->segment(0), Qt::Key_Left);
    EXPECT_TRUE(segment->segment(0)->hasFocus()) << "the first entry has no left neighbour";
    QTest::keyClick(segment->segment(0), Qt::Key_Right);
    ASSERT_TRUE(segment->segment(1)->hasFocus());
    EXPECT_TRUE(KitFocus::showsRing(*segment->segment(1)));
    EXPECT_FALSE(KitFocus::showsRing(*segment->segment(0)));
    EXPECT_EQ(picked.count(), 0) << "walking does not pick";
    QTest::keyClick(segment->segment(1), Qt::Key_Space);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);

    auto* first = tabs->findChild<QAbstractButton*>("tab0");
    auto* second = tabs->findChild<QAbstractButton*>("tab1");
    // The mouse click gives the tab the focus without a ring; the arrow key that follows has to
    // bring the ring back on the neighbour.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_FALSE(KitFocus::showsRing(*first));
    QTest::keyClick(first, Qt::Key_Right);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_TRUE(KitFocus::showsRing(*second)) << "the arrow keys are the keyboard too";
}

TEST(InspectorTabsTests, StripIsSixtyFourHighAndMarksOnlyAListedTab)
{
    InspectorTabs tabs({"Record", "Prompter"});
    QImage image = render(tabs, QSize(320, 64));
    EXPECT_EQ(tabs.height(), 64);
    auto* second = tabs.findChild<QAbstractButton*>("tab1");
    QSignalSpy picked(&tabs, &InspectorTabs::picked);
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 1);

    // The strip has tabs 0 and 1 only; an index outside them is accepted and leaves both unmarked.
    tabs.setSelection(7);
    image = render(tabs, QSize(320, 64));
    EXPECT_FALSE(near(image.pixelColor(second->geometry().center().x(), 62), ZephylTheme::signal()));
    tabs.setSelection(1);
    image = render(tabs, QSize(320, 64));
    EXPECT_TRUE(near(image.pixelColor(second->geometry().center().x(), 62), ZephylTheme::signal()));
    EXPECT_TRUE(near(image.pixelColor(second->geometry().center().x(), 63), ZephylTheme::line()))
        << "the hairline covers the bar's lowest row";
}

TEST(PaperSliderTests, SnapsPointerPositionsToTheGridAndTheRange)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        double x, width, lower, upper, step, value;
    };
    // The track is inset by 8 at each end, so a width of 216 leaves 200 usable. The first case
    // gives (128 - 8) / 200 = 0.6, which is 2.4 steps of 0.25 and rounds to 2 steps, or 0.5.
    // Clamping comes after the rounding: in the second case 0.1 rounds to grid point 0 and is then
    // lifted to the lower bound.
    const Case cases[] = {
        {"60 % of the usable width on a quarter grid", 8 + 0.6 * 200, 216, 0, 1, 0.25, 0.5},
        {"grid point 0 below the range", 8, 216, 0.1, 1, 0.25, 0.1},
        {"continuous without a step", 8 + 0.3 * 200, 216, 0, 10, 0, 3},
        {"past the trailing end", 500, 216, 0, 1, 0, 1},
        {"before the leading end", -40, 216, 0, 1, 0, 0},
        {"empty range", 120, 216, 2, 2, 0, 2},
        {"narrow slider keeps points", 9, 17, 0, 1, 0, 1},
        {"not a number", nan, 216, 0, 1, 0, 0},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        EXPECT_DOUBLE_EQ(PaperSlider::snapped(entry.x, entry.width, entry.lower, entry.upper, entry.step), entry.value);
    }
}

TEST(PaperSliderTests, DragAndAdjustReportToTheCallerBothWays)
{
    PaperSlider slider(0.5, 0, 1, 0.25, ZephylTheme::signal(), "Feather");
    render(slider, QSize(216, 16));
    QSignalSpy requested(&slider, &PaperSlider::valueRequested);
    // x = 158 is 150 into the usable 200, which is 0.75 and already on the grid.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(8 + 150, 8));
    ASSERT_EQ(requested.count(), 1) << "a press without movement jumps";
    EXPECT_DOUBLE_EQ(requested.at(0).at(0).toDouble(), 0.75);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(158, 8));
    EXPECT_DOUBLE_EQ(slider.value(), 0.5) << "the slider waits for the caller";
    slider.setValue(0.75);
    EXPECT_DOUBLE_EQ(slider.fraction(), 0.75);

    // A value outside the range is drawn at the nearer end, and a step from there requests that
    // end: from 3 an increment asks for 1, and from -2 a decrement asks for 0.
    slider.setValue(3);
    EXPECT_DOUBLE_EQ(slider.fraction(), 1.0);
    slider.increment();
    EXPECT_DOUBLE_EQ(requested.last().at(0).toDouble(), 1.0);
    slider.setValue(-2);
    EXPECT_DOUBLE_EQ(slider.fraction(), 0.0);
    slider.decrement();
    EXPECT_DOUBLE_EQ(requested.last().at(0).toDouble(), 0.0);

    PaperSlider continuous(0.5, 0, 2, 0, ZephylTheme::signal(), "Volume");
    QSignalSpy moved(&continuous, &PaperSlider::valueRequested);
    // A step of 0 means no grid, yet an increment still has to move the value: from 0.5 to 0.6 in
    // this range.
    continuous.increment();
    EXPECT_DOUBLE_EQ(moved.last().at(0).toDouble(), 0.6);

    slider.setEnabled(false);
    // The spy still holds the earlier requests, so the disabled slider is checked against this
    // count and not against zero.
    const int before = static_cast<int>(requested.count());
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(requested.count(), before);
}

TEST(ValueRowTests, SliderAndSwitchRowsRelayTheUsersChange)
{
    SliderRow row("Size", "22%", 0.22, 0.12, 0.6, 0, ZephylTheme::signal(), 8);
    render(row, QSize(260, 50));
    QSignalSpy requested(&row, &SliderRow::valueRequested);
    row.slider()->increment();
    ASSERT_EQ(requested.count(), 1);
    // The caller passes the text together with the number; the row shows it as given.
    row.setValue(0.3, "30%");
    EXPECT_EQ(row.findChild<QLabel*>("sliderRowValue")->text(), "30%");
    EXPECT_EQ(row.slider()->accessibleName(), "Size");

    SwitchRow outline("Outline", false, 44);
    render(outline, QSize(260, 44));
    QSignalSpy set(&outline, &SwitchRow::setRequested);
    QTest::mouseClick(outline.toggle(), Qt::LeftButton);
    ASSERT_EQ(set.count(), 1);
    EXPECT_TRUE(set.at(0).at(0).toBool());
    EXPECT_FALSE(outline.toggle()->isOn()) << "unchanged until the caller sets it";
}

} // namespace
} // namespace ostrel
