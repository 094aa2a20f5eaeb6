/*
 * Renders kit controls into images and sends them made-up mouse, key, enter and leave events, then
 * checks size hints, signals and the colours of chosen pixels. `hover` plays the pointer, and
 * `shows` searches an area for a colour, because the exact place of a letter's stroke is not known
 * beforehand. Colours are compared with a tolerance. Where transparency or fading matters, the
 * control sits on a ZephylBackdrop, so that what shows through is a known page colour.
 */
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/ValueControls.hpp"
#include "QtTestApplication.hpp"
#include "Support/ChildProcess.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QApplication>
#include <QEnterEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::near;
using testing::render;

TEST(KitButtonTests, LooksTakeTheirSizesFromTheirStyles)
{
    struct Case {
        const char* label;
        ButtonLook look;
        int height;
    };
    // The expected height repeats a number from the style where it is given there: 28 comes first
    // in the outline style, 38 third in the fill style, 28 fourth in the text style and 24 second
    // in the tag chip. The signal fill and the filter pill bring their own heights, 32 and 28.
    const Case cases[] = {
        {"outline", OutlineButtonStyle{28, 7, 12, ZephylTheme::Weight::medium, 12}, 28},
        {"fill signal", FillButtonStyle::signal(), 32},
        {"fill light large", FillButtonStyle{ZephylTheme::text(), ZephylTheme::bg(), 38, 9, 14}, 38},
        {"text", TextButtonStyle{ZephylTheme::muted(), 12, ZephylTheme::Weight::regular, 28, 8}, 28},
        {"tag chip", TagChipStyle{true, 24, 9, 6}, 24},
        {"filter pill", filterPillStyle(false), 28},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        KitButton button("A much longer label than usual", entry.look);
        EXPECT_EQ(button.sizeHint().height(), entry.height) << "a long label stays on one line";
        EXPECT_FALSE(render(button).isNull());
    }
    // One number sets both sides, so an icon button is square.
    KitButton icon("×", IconButtonStyle{26, 6, Qt::transparent});
    EXPECT_EQ(icon.sizeHint(), QSize(26, 26));
}

// Hands the event straight to the widget, so the state changes without a real pointer being moved.
void hover(QWidget& widget, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&widget, &enter);
        return;
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

TEST(KitButtonTests, FillBrightensUnderThePointerButNotWhenDisabled)
{
    KitButton button("Go", FillButtonStyle::signal());
    render(button, QSize(80, 32));
    // An explicit leave fixes the starting state, so the first picture does not depend on where
    // the pointer happens to be.
    hover(button, false);
    // The point at 6, 16 is half way down the left side, on the fill and clear of the corners and
    // the short label.
    QImage image = render(button, QSize(80, 32));
    EXPECT_TRUE(near(image.pixelColor(6, 16), ZephylTheme::signal(), 2));
    hover(button, true);
    image = render(button, QSize(80, 32));
    EXPECT_TRUE(near(image.pixelColor(6, 16), QColor(73, 255, 120), 2)) << "brightened by 0.05";
    // The pointer has not left, so the next picture shows that being disabled wins over hovering.
    button.setEnabled(false);
    image = render(button, QSize(80, 32));
    EXPECT_TRUE(near(image.pixelColor(6, 16), ZephylTheme::raised(), 2)) << "raised, and not brightened";
}

// Whether any pixel of `area` is close to `color`: a label drawn in that colour.
bool shows(const QImage& image, const QRect& area, const QColor& color)
{
    // QRect's bottom and right are the last row and column inside it, hence `<=` in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // The tolerance is wide because smoothed letter edges mix the ink with the background,
            // and thin strokes may never reach the full colour.
            if (near(image.pixelColor(x, y), color, 40))
                return true;
        }
    }
    return false;
}

TEST(KitButtonTests, LabelsTakeTheColourOfTheirLookAndState)
{
    struct Case {
        const char* label;
        ButtonLook look;
        QColor ink;
    };
    const Case cases[] = {
        {"outline", OutlineButtonStyle{}, ZephylTheme::text()},
        {"chosen tag chip", TagChipStyle{true}, ZephylTheme::bg()},
        {"tag chip", TagChipStyle{false}, ZephylTheme::text()},
        {"chosen chip", ZephylChipStyle{true}, ZephylTheme::text()},
        {"chip", ZephylChipStyle{false}, ZephylTheme::text2()},
        {"text", TextButtonStyle{Paper::danger()}, Paper::danger()},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        ZephylBackdrop page;
        // The backdrop is the parent and destroys the button, so the bare pointer needs no delete.
        auto* button = new KitButton("Mmmm", entry.look, &page);
        render(page, QSize(120, 40));
        hover(*button, false);
        const QImage image = render(page, QSize(120, 40));
        // The area is drawn in by 6 at the sides and 4 above and below, so that a border in a
        // similar colour does not pass for the label.
        EXPECT_TRUE(shows(image, button->geometry().adjusted(6, 4, -6, -4), entry.ink));
    }
}

TEST(KitButtonTests, DisabledOutlineShowsNoHoverFill)
{
    ZephylBackdrop page;
    auto* button = new KitButton("Choose", OutlineButtonStyle{}, &page);
    render(page, QSize(120, 40));
    // At 0, 0 the button's coordinates equal those of the page, so a point worked out from the
    // button's size can be looked up in the page's image.
    button->move(0, 0);
    hover(*button, true);
    // Near the top in the middle: past the border, but above the letters, so the pixel shows the
    // fill alone.
    const QPoint inside(button->width() / 2, 4);
    EXPECT_TRUE(near(render(page, QSize(120, 40)).pixelColor(inside), ZephylTheme::raised(), 2));
    button->setEnabled(false);
    EXPECT_TRUE(near(render(page, QSize(120, 40)).pixelColor(inside), ZephylTheme::bg(), 2))
        << "the page shows through";
}

TEST(KitButtonTests, TransparentInteriorAndPaddingTakeClicks)
{
    KitButton outline("Choose", OutlineButtonStyle{});
    KitButton text("Later", TextButtonStyle{Paper::danger()});
    for (KitButton* button : {&outline, &text}) {
        render(*button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        // Three pixels from the left edge is padding, where no letter is drawn; the click must
        // count there too.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, button->height() / 2));
        EXPECT_EQ(clicked.count(), 1);
    }
    outline.setEnabled(false);
    QSignalSpy ignored(&outline, &QAbstractButton::clicked);
    QTest::mouseClick(&outline, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(ignored.count(), 0);
}

TEST(KitToggleTests, ClickAsksForTheOppositeAndWaitsForTheCaller)
{
    for (const KitToggle::Kind kind : {KitToggle::Kind::switchTrack, KitToggle::Kind::checkBox}) {
        SCOPED_TRACE(kind == KitToggle::Kind::switchTrack ? "switch" : "check");
        KitToggle toggle(kind, "Show cursor");
        render(toggle);
        QSignalSpy requested(&toggle, &KitToggle::toggleRequested);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 3, toggle.height() / 2));
        ASSERT_EQ(requested.count(), 1) << "the label takes the click too";
        EXPECT_TRUE(requested.at(0).at(0).toBool());
        EXPECT_FALSE(toggle.isOn()) << "the value is the caller's";
        // The click has only sent a request. The state changes here, when the caller answers with
        // `setOn`.
        toggle.setOn(true);
        EXPECT_TRUE(toggle.isOn());
        toggle.setEnabled(false);
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(4, toggle.height() / 2));
        // Still 1: neither `setOn` nor a click on the disabled toggle sends another request.
        EXPECT_EQ(requested.count(), 1);
    }
}

TEST(KitToggleTests, SwitchDrawsTrackColoursAndNoLabelOfItsOwn)
{
    KitToggle paper(KitToggle::Kind::switchTrack);
    EXPECT_EQ(paper.sizeHint(), QSize(34, 20));
    QImage image = render(paper);
    // The knob rests at the left when off, so bare track is looked for at x = 30 of 34. Once it
    // has moved to the right, the track shows at x = 4 instead.
    EXPECT_TRUE(near(image.pixelColor(30, 10), Paper::switchOff()));
    paper.setOn(true);
    // The switch's knob moves over time, so the picture has to wait for it. The comparison is
    // exact: the movement must end on 1.0 itself, not just near it.
    EXPECT_TRUE(QTest::qWaitFor([&paper] { return paper.knobPosition() == 1.0; }, 5000)) << "the knob ends at the trailing end";
    image = render(paper);
    EXPECT_TRUE(near(image.pixelColor(4, 10), ZephylTheme::signal()));

    KitToggle check(KitToggle::Kind::checkBox);
    EXPECT_EQ(check.sizeHint(), QSize(16, 16));
    check.setOn(true);
    EXPECT_DOUBLE_EQ(check.knobPosition(), 1.0) << "the check box changes at once";
}

TEST(KitFieldTests, FieldsKeepTheirHeightAndReportEditsAndReturn)
{
    KitField mono(KitField::Kind::paper, "Stream key", /*mono=*/true);
    KitField plain(KitField::Kind::paper, "Name");
    EXPECT_EQ(mono.sizeHint().height(), 32);
    EXPECT_EQ(plain.sizeHint().height(), 32);
    // Either mark is enough, as a font can be asked for as monospaced in both ways.
    EXPECT_TRUE(mono.font().fixedPitch() || mono.font().styleHint() == QFont::Monospace);
    EXPECT_EQ(mono.font().pixelSize(), 12);
    EXPECT_EQ(plain.font().pixelSize(), 13);
    EXPECT_EQ(plain.accessibleName(), "Name");

    render(plain, QSize(200, 32));
    QSignalSpy edited(&plain, &QLineEdit::textEdited);
    QSignalSpy submitted(&plain, &KitField::submitted);
    plain.setFocus();
    QTest::keyClicks(&plain, "ab");
    QTest::keyClick(&plain, Qt::Key_Return);
    // One edit for each typed letter; Return submits and adds none.
    EXPECT_EQ(edited.count(), 2);
    EXPECT_EQ(submitted.count(), 1);
}

TEST(ZephylThemeTests, TextIsSetInInterWithAFaceForEveryWeight)
{
    // fontconfig answers with a substitute when a family is missing, so the name it returns has to
    // be checked, not just its exit status.
    const auto match = ChildProcess::launch(
        {.program = "/usr/bin/fc-match", .arguments = {"-f", "%{family}", ZephylTheme::fontFamily().toStdString()}});
    EXPECT_EQ(match->wait().status, 0);
    EXPECT_THAT(match->standardOutput(), ::testing::StartsWith("Inter")) << "scripts/setup installs fonts-inter";
    // QFontInfo tells which font is really used, where QFont would only repeat the one asked for.
    EXPECT_EQ(QFontInfo(ZephylTheme::font(13)).family(), "Inter");

    // A font without these faces draws medium as regular and every semibold as bold.
    using ZephylTheme::Weight;
    // Each weight must come out strictly wider than the one before. If two weights shared a face,
    // their widths would be equal and the comparison would fail.
    double narrower = 0;
    for (const Weight weight : {Weight::regular, Weight::medium, Weight::semibold, Weight::bold}) {
        const double width = QFontMetricsF(ZephylTheme::font(13, weight)).horizontalAdvance("Recording studio");
        EXPECT_GT(width, narrower) << static_cast<int>(weight);
        narrower = width;
    }
}

TEST(KitDisabledTests, DisabledControlsFadeAsOneLayer)
{
    using KitPainting::blend;
    const QColor page = ZephylTheme::bg();
    const double faded = ZephylTheme::disabledOpacity;

    ZephylBackdrop backdrop;
    auto* toggle = new KitToggle(KitToggle::Kind::switchTrack, {}, &backdrop);
    auto* slider = new PaperSlider(0, 0, 1, 0, ZephylTheme::signal(), "Volume", &backdrop);
    auto* field = new KitField(KitField::Kind::paper, "Name", false, &backdrop);
    auto* segment = new PaperSegment({"Fit", "Fill"}, SegmentSize::bar, page, false, &backdrop);
    auto* tabs = new InspectorTabs({"Record", "Look"}, &backdrop);
    field->setText("Mmmm");
    segment->setSelection(0);
    tabs->setSelection(0);
    toggle->move(10, 10);
    slider->setGeometry(10, 50, 200, 16);
    field->setGeometry(10, 80, 200, 32);
    segment->move(10, 130);
    tabs->setGeometry(10, 180, 300, 64);
    // Disabling the parent disables its children, so one call puts all five controls into the
    // state under test.
    backdrop.setEnabled(false);
    const QImage image = render(backdrop, QSize(340, 260));

    // The knob and the thumb lie over their tracks: faded as one layer they cover them, faded
    // shape by shape the track would show through.
    EXPECT_TRUE(near(image.pixelColor(10 + 10, 10 + 10), blend(page, ZephylTheme::muted(), faded), 3)) << "knob";
    // The first number of each sum is the widget's corner, the second a point within it. At value
    // 0 the thumb sits at the left end, with its middle about 8 pixels in and half way down the
    // height of 16.
    EXPECT_TRUE(near(image.pixelColor(10 + 8, 50 + 8), blend(page, ZephylTheme::text(), faded), 3)) << "thumb";
    const QColor fullText = ZephylTheme::text();
    // Text at 40 % leaves 60 % of the page: a channel of 0 in the page and 255 in the text would
    // come to 102.
    const QColor fadedText = blend(page, fullText, faded);
    for (const QWidget* control : {static_cast<const QWidget*>(field), static_cast<const QWidget*>(segment),
             static_cast<const QWidget*>(tabs)}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_FALSE(shows(image, control->geometry(), fullText)) << "no text at full strength";
        // Finding no full-strength text would also hold for a control that drew no text at all, so
        // the faded ink has to be found as well. The tolerance of 8 is much tighter than the 40 in
        // `shows`, to tell the faded colour from others near it.
        bool fadedInk = false;
        for (int y = control->geometry().top(); y <= control->geometry().bottom() && !fadedInk; ++y) {
            for (int x = control->geometry().left(); x <= control->geometry().right() && !fadedInk; ++x)
                fadedInk = near(image.pixelColor(x, y), fadedText, 8);
        }
        EXPECT_TRUE(fadedInk) << "the text, at 40 %";
    }
}

} // namespace
} // namespace ostrel
