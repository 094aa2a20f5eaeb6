// One page built as the pages will be: the rail, a page bar, a scrolling column with notices and a
// card of settings rows holding every control, the stock widgets a page cannot avoid (a plain
// label, a combo box, a scroll bar, a tooltip, a menu) and an inspector column. It must take the
// theme everywhere, keep every text whole, and show the focus ring only for keyboard focus. The
// page is kept as a screenshot at 1x and 2x; with OSTREL_KIT_GALLERY_HOLD_MS set (and a real
// display) it stays on screen that long so that it can be looked at.
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Live/FakeLiveFrameSink.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
#include "Kit/KitFocus.hpp"
#include "Kit/KitPainting.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/NavRail.hpp"
#include "Kit/PageFrame.hpp"
#include "Kit/PageNotes.hpp"
#include "Kit/Paper.hpp"
#include "Kit/SelectionControls.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/StatusDisplays.hpp"
#include "Kit/ValueControls.hpp"
#include "QtTestApplication.hpp"
#include "Controllers/StudioMenu.hpp"
#include "StudioRig.hpp"
#include "Kit/ZephylTheme.hpp"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace ostrel {
namespace {

using testing::near;

// Must stay long enough to need more than two lines at the width of the explained row.
// LongExplanationStaysWhollyInsideItsRow expects two lines shown, the second ending in an
// ellipsis.
constexpr auto longExplanation =
    "Draws the pointer into the take and rings each click, so that viewers can follow what the presenter "
    "does on screen. The rings are drawn into the recorded picture itself and cannot be removed later in the "
    "editor; leave this off when the take will be edited with click zooms, which draw their own marks at "
    "the moment of each click.";

// Puts the button looks side by side, one button for each variant. The order matters: the keyboard
// test clicks "choose" and expects Tab to land on "cancel", so no button that takes the focus may
// come between them.
QWidget* buttonsRow()
{
    auto* row = new QWidget;
    row->setObjectName("buttons");
    auto* flow = new FlowLayout(8, row);
    // Each style type converts to ButtonLook at the call, so one helper serves them all. Adding
    // the button to the flow makes it a child of row, which then owns it, and the returned pointer
    // lets a caller adjust it further.
    const auto add = [flow](const char* name, const QString& title, ButtonLook look) {
        auto* button = new KitButton(title, std::move(look));
        button->setObjectName(name);
        flow->addWidget(button);
        return button;
    };
    add("record", "Record", FillButtonStyle::signal());
    add("export", "Export", FillButtonStyle::light());
    add("choose", "Choose folder", OutlineButtonStyle{});
    add("cancel", "Cancel", TextButtonStyle{ZephylTheme::muted()});
    add("delete", "Delete", TextButtonStyle{Paper::danger()});
    add("more", "⋯", IconButtonStyle{32, 7, Paper::track()});
    add("tutorial", "Tutorial", TagChipStyle{true});
    add("demo", "Demo", TagChipStyle{false});
    add("all", "All takes", filterPillStyle(true));
    add("starred", "Starred", filterPillStyle(false));
    add("fit", "Fit", ZephylChipStyle{true});
    add("fill", "Fill", ZephylChipStyle{false});
    add("disabled", "Disabled", OutlineButtonStyle{})->setEnabled(false);
    return row;
}

// Builds one card with a different control in each row. The rows pass true for a dividing line
// below them, except the last one, where the card ends. The card is returned without a parent and
// belongs to whichever layout takes it.
QWidget* settingsCard()
{
    auto* group = new SettingsGroup("Recording");
    auto* pointer = new KitToggle(KitToggle::Kind::switchTrack);
    pointer->setOn(true);
    auto* explained = new SettingsRow("Show the pointer and clicks", longExplanation, 44, true, pointer);
    // The name by which the elision test finds this row. The row also carries a dividing line,
    // which that test has to leave out when it looks for stray ink under the text.
    explained->setObjectName("explainedRow");
    group->addRow(explained);
    auto* quality = new PaperSegment({"Standard", "High", "Maximum"}, SegmentSize::medium, ZephylTheme::bg(), false);
    quality->setSelection(1);
    group->addRow(new SettingsRow("Quality", "Higher quality makes larger files.", 44, true, quality));
    auto* countdown = new KitToggle(KitToggle::Kind::checkBox, "Count down from three");
    countdown->setOn(true);
    group->addRow(new SettingsRow("Countdown", "", 44, true, countdown));
    auto* volume = new PaperSlider(0.7, 0, 1, 0, ZephylTheme::signal(), "Volume");
    volume->setFixedWidth(200);
    group->addRow(new SettingsRow("Microphone volume", "", 44, true, volume));
    auto* field = new KitField(KitField::Kind::paper, "Stream key", true);
    field->setText("live_1234_abcd");
    field->setFixedWidth(220);
    group->addRow(new SettingsRow("Stream key", "Kept in the keyring.", 52, true, field));
    // A stock combo box with no colours set here, so that whatever it shows comes from the theme.
    // The colour test finds it by its name and also opens its menu just below it.
    auto* rate = new QComboBox;
    rate->setObjectName("rateBox");
    rate->addItems({"30 frames per second", "60 frames per second"});
    group->addRow(new SettingsRow("Frame rate", "", 44, true, rate));
    group->addRow(new SettingsRow("Folder", "", 44, true, new RowValue("/home/presenter/Movies/Ostrel", true, true)));
    // Disabled after its selection is set, so the page also shows a control that has a value but
    // cannot be used.
    auto* disabled = new PaperSegment({"H.264", "HEVC"}, SegmentSize::small, ZephylTheme::surface(), false);
    disabled->setSelection(0);
    disabled->setEnabled(false);
    group->addRow(new SettingsRow("Codec", "Needs a hardware encoder.", 44, false, disabled));
    return group;
}

// A second card, with a switch that is off, a slider and a plain button. Its height counts too:
// the colour test requires the column to overflow, so that there is a scroll bar to look at.
QWidget* soundCard()
{
    auto* group = new SettingsGroup("Sound");
    auto* noise = new KitToggle(KitToggle::Kind::switchTrack);
    group->addRow(new SettingsRow("Noise reduction", "Takes out steady hum and fan noise.", 44, true, noise));
    auto* level = new PaperSlider(0.4, 0, 1, 0.25, ZephylTheme::cyan(), "System sound");
    level->setFixedWidth(200);
    group->addRow(new SettingsRow("System sound", "", 44, true, level));
    auto* test = new KitButton("Test microphone", OutlineButtonStyle{});
    group->addRow(new SettingsRow("Microphone test", "Records five seconds and plays them back.", 44, false, test));
    return group;
}

// Stacks the page's content and wraps it in a scroll area. The content gets its layout before it
// is handed to the scroll area, as Qt asks, and the scroll area then owns it.
QWidget* scrollingColumn()
{
    auto* content = new QWidget;
    content->setObjectName("scrollContent");
    auto* body = new QVBoxLayout(content);
    // The margins are relied on by the colour test: it samples 8 pixels in from the viewport's top
    // left corner and expects bare background, which holds because no widget starts before x 24
    // and y 20.
    body->setContentsMargins(24, 20, 24, 24);
    body->setSpacing(14);
    body->addWidget(new AmberNotice("info.circle", "Screen capture is on.", "The studio sees the main display.",
        "Settings", "Later", false));
    body->addWidget(new AmberNotice("exclamationmark.triangle", "A recording did not finish saving.",
        "recording · /home/presenter/Movies/take.mp4", "Open", "Dismiss", true));
    auto* plain = new QLabel("A plain label the page forgot to colour.");
    plain->setObjectName("plainLabel");
    body->addWidget(plain);
    body->addWidget(new Kicker("Buttons", ZephylTheme::muted()));
    body->addWidget(buttonsRow());
    body->addWidget(settingsCard());
    body->addWidget(soundCard());
    body->addWidget(new NoteLine("Saved beside each take; other applications can read it.", ZephylTheme::muted()));
    auto* checks = new QHBoxLayout;
    checks->addWidget(new KitToggle(KitToggle::Kind::checkBox, "Mirror camera"));
    checks->addWidget(new KitToggle(KitToggle::Kind::switchTrack, "Noise reduction"));
    checks->addWidget(new KitField(KitField::Kind::theme, "Search takes"));
    checks->addStretch(1);
    body->addLayout(checks);
    body->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setObjectName("pageScroll");
    // Lets the content follow the width of the viewport, so rows and texts wrap to the column.
    // Without it the content would keep its own preferred width, and the page could scroll
    // sideways or leave a gap.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

// Builds the right-hand column. The tabs go straight into the column and span its width, while the
// controls sit in a nested layout with margins of their own. The column is returned without a
// parent, and the shell's layout takes it over.
QWidget* inspector()
{
    SideColumn* column = inspectorColumn(300);
    auto* tabs = new InspectorTabs({"Record", "Prompter", "Look"});
    tabs->setSelection(0);
    column->content()->addWidget(tabs);
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(20, 16, 20, 16);
    controls->setSpacing(12);
    controls->addWidget(new SliderRow("Size", "22%", 0.22, 0.12, 0.6, 0, ZephylTheme::signal(), 8));
    controls->addWidget(new SliderRow("Feather", "0.50", 0.5, 0, 1, 0.25, ZephylTheme::cyan(), 8));
    controls->addWidget(new SwitchRow("Outline", true, 36));
    controls->addWidget(new InspectorRow("Camera", 36, new StatusLabel("Off", ZephylTheme::tally())));
    auto* notes = new PageNotes("The record page sets up what the take shows: the screen, the camera bubble "
                                "and the sound. Changes apply at once to the preview.");
    // Notes start collapsed, so they are opened here to have their text on the page and in the
    // screenshots.
    notes->setOpen(true);
    controls->addWidget(notes);
    column->content()->addLayout(controls);
    return column;
}

// The rail shows the record page selected, recording, and the live dot.
struct SamplePage {
    // The order of the members matters, because they are destroyed from last to first: the window
    // with its rail goes before the menu and the preview that the rail was given, and the rig goes
    // last.
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    // Shares ownership with the preview but points at the compositor inside it. Whoever holds this
    // pointer keeps the whole preview alive, so the compositor cannot be left dangling.
    std::shared_ptr<Compositor> compositor {studio.preview, &studio.preview->compositor()};
    DisplayPreview& preview = *studio.preview;
    StudioMenu menu;
    std::unique_ptr<QWidget> window;

    // Brings the models into their state first and builds the widgets afterwards, so the rail is
    // created with publishing started, the studio section open and a recording under way. The same
    // key, "sample", goes to attach, open and the rail, and has to stay the same in all three.
    SamplePage()
    {
        (void)compositor->startPublishing(std::make_shared<FakeLiveFrameSink>());
        menu.attach("sample", studio);
        menu.open(ShellSection::studio, "sample");
        menu.captures().setCapture(CapturePhases::Recording{CaptureKind::quick, "take.mp4"});

        window = std::make_unique<ZephylBackdrop>();
        window->setObjectName("samplePage");
        auto* shell = new QHBoxLayout(window.get());
        shell->setContentsMargins(0, 0, 0, 0);
        shell->setSpacing(0);
        shell->addWidget(new NavRailView(preview, menu, "sample"));
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* bar = new PageBar(56, 24, 20);
        bar->addLeading(new PageTitle("Settings"));
        bar->addTrailing(new StatusLabel("Ready", ZephylTheme::signal()));
        bar->addTrailing(new KitButton("Go Live", FillButtonStyle::signal()));
        column->addWidget(bar);
        // The stretch of 1 gives the scrolling column all the height the bar leaves over; in the
        // same way the page takes the width between the rail and the inspector.
        column->addWidget(scrollingColumn(), 1);
        shell->addWidget(page, 1);
        shell->addWidget(inspector());
        // The tests sample fixed pixels that count on this size, for example x 1289 for the
        // inspector and y 890 for the bottom of the page.
        window->resize(1440, 900);
        // Qt reports a focus widget only in an active window, so the keyboard and click tests need
        // this before they start.
        testing::activate(*window);
    }

    // Searches all descendants, not just direct children. ASSERT_NE cannot be used in a function
    // that returns a value, so a wrong name or type records a failure and null is still returned.
    template<class T>
    T* find(const char* name) const
    {
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Gives a widget's rectangle in window coordinates, which are also the pixel coordinates of a
    // 1x grab of the window. The widget must be a descendant of the window, as mapTo requires.
    [[nodiscard]] QRect placeOf(const QWidget& widget) const
    {
        return QRect(widget.mapTo(window.get(), QPoint()), widget.size());
    }
};

// Whether some pixel of `area` is within `tolerance` of `color`.
bool shows(const QImage& image, const QRect& area, const QColor& color, int tolerance = 30)
{
    // Clipping keeps pixelColor within the image. An area wholly outside becomes empty, the loops
    // do not run and the answer is false, so a check that a colour is absent also passes there and
    // needs another check that the area is in the picture.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (near(image.pixelColor(x, y), color, tolerance))
                return true;
        }
    }
    return false;
}

// Qt's tooltip is a private class that cannot be named in a cast, so it is recognised by its class
// name among the top-level windows. The visibility check skips a tooltip that exists but has been
// hidden. Returns null when none is showing.
QWidget* tipLabel()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel") && top->isVisible())
            return top;
    }
    return nullptr;
}

// A popup (tooltip, menu) as drawn, and where on the screen it showed.
struct Popup {
    QImage image[2]; // at 1x and 2x
    QPoint place;
};

// Renders the popup at both scales at once, while it is still open, because a tooltip closes by
// itself. Popups are windows of their own, so a grab of the page does not include them.
Popup capture(QWidget& popup)
{
    return {{testing::renderAt(popup, 1), testing::renderAt(popup, 2)}, popup.mapToGlobal(QPoint())};
}

// Draws the popups over the page, where a screen would show them.
void layOver(QImage& page, const QWidget& window, std::initializer_list<const Popup*> popups, double scale)
{
    // The offset between popup and page is in logical pixels at both scales; the scale only picks
    // which of the two renderings is drawn.
    QPainter painter(&page);
    for (const Popup* popup : popups)
        painter.drawImage(QPointF(popup->place - window.mapToGlobal(QPoint())), popup->image[scale > 1 ? 1 : 0]);
}

TEST(KitSamplePageTests, StockWidgetsTakeTheThemesColours)
{
    SamplePage sample;
    const QImage image = sample.window->grab().toImage();
    // Confirms that one image pixel is one logical pixel. On a screen with another scale the fixed
    // coordinates below would hit other places, so the test stops here.
    ASSERT_EQ(image.size(), QSize(1440, 900));
    EXPECT_TRUE(near(image.pixelColor(2, 890), ZephylTheme::bg()));
    // The rail fills x 0 to 83, so 83 is its last column. The inspector fills the 300 columns from
    // 1140 to 1439, and x 1289 below is near its middle.
    EXPECT_TRUE(near(image.pixelColor(83, 400), ZephylTheme::line())) << "the rail's trailing line";
    EXPECT_TRUE(near(image.pixelColor(1439 - 150, 890), ZephylTheme::surface())) << "the inspector column";

    const QRect label = sample.placeOf(*sample.find<QLabel>("plainLabel"));
    EXPECT_TRUE(shows(image, label, ZephylTheme::text(), 12)) << "a label nobody coloured writes in text";
    // The label is stretched over the column's width and its text ends well before that, so near
    // its right edge there is background only. That shows the label paints no box of its own.
    EXPECT_TRUE(near(image.pixelColor(label.right() - 2, label.center().y()), ZephylTheme::bg()));

    auto* scroll = sample.find<QScrollArea>("pageScroll");
    const QRect viewport = sample.placeOf(*scroll->viewport());
    EXPECT_TRUE(near(image.pixelColor(viewport.left() + 8, viewport.top() + 8), ZephylTheme::bg()))
        << "the scroll area shows the page, not a grey panel";
    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible()) << "the sample overflows its column";
    const QRect bar = sample.placeOf(*scroll->verticalScrollBar());
    // The page has not been scrolled, so the handle sits at the top of the bar. The content
    // overflows, so the handle is shorter than the bar and the bottom end shows the groove.
    EXPECT_TRUE(near(image.pixelColor(bar.center().x(), bar.top() + 12), Paper::track(), 8)) << "the handle";
    EXPECT_TRUE(near(image.pixelColor(bar.center().x(), bar.bottom() - 4), ZephylTheme::bg())) << "the groove";

    auto* combo = sample.find<QComboBox>("rateBox");
    const QRect box = sample.placeOf(*combo);
    EXPECT_TRUE(near(image.pixelColor(box.left() + 4, box.center().y()), ZephylTheme::bg()));
    // The area leaves out the frame and 30 pixels on the right, where the arrow is, so a match has
    // to come from the text.
    EXPECT_TRUE(shows(image, box.adjusted(8, 4, -30, -4), ZephylTheme::text(), 12));

    NavRailRow* library = sample.find<NavRailView>("navRail")->row(ShellSection::library);
    // Sends the tooltip request directly instead of hovering, which would depend on a pointer
    // position and a delay. The tooltip may not show at once, hence the wait below.
    QHelpEvent help(QEvent::ToolTip, library->rect().center(), library->mapToGlobal(library->rect().center()));
    QApplication::sendEvent(library, &help);
    ASSERT_TRUE(QTest::qWaitFor([] { return tipLabel() != nullptr; }));
    const Popup tooltip = capture(*tipLabel());
    const QImage& tip = tooltip.image[0];
    // Close to the right edge at half height lies the tooltip's padding, so this pixel is its
    // background and not a letter.
    EXPECT_TRUE(near(tip.pixelColor(tip.width() - 3, tip.height() / 2), ZephylTheme::raised()))
        << "no pale-yellow box";
    EXPECT_TRUE(shows(tip, tip.rect().adjusted(4, 2, -4, -2), ZephylTheme::text(), 16));

    QMenu menu;
    menu.addAction("Reveal in Files");
    menu.addAction("Rename…");
    const QPoint menuPlace = sample.window->mapToGlobal(box.bottomLeft() + QPoint(0, 4));
    // popup returns at once, while exec would block until the menu closes and the test could not
    // look at it.
    menu.popup(menuPlace);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    Popup opened = capture(menu);
    opened.place = menuPlace; // the test screen is smaller than the page and pushes the menu aside
    const QImage& menuImage = opened.image[0];
    EXPECT_TRUE(near(menuImage.pixelColor(menuImage.width() - 4, menuImage.height() / 2), ZephylTheme::surface()));
    EXPECT_TRUE(shows(menuImage, menuImage.rect().adjusted(4, 4, -4, -4), ZephylTheme::text(), 16));

    for (const double scale : {1.0, 2.0}) {
        QImage shot = testing::renderAt(*sample.window, scale);
        layOver(shot, *sample.window, {&tooltip, &opened}, scale);
        testing::saveScreenshot(shot, QStringLiteral("sample-page@%1x").arg(scale));
    }
    // Catches a widget that a layout has squeezed to nothing: it would count as visible yet show
    // nothing, and no colour check above would notice.
    for (QWidget* child : sample.window->findChildren<QWidget*>()) {
        if (child->isVisible()) {
            EXPECT_FALSE(child->size().isEmpty()) << child->metaObject()->className();
        }
    }
    // The variable reads as 0 when it is unset or not a number, so normal runs skip the wait.
    // qWait keeps the event loop going, so the page still repaints and reacts while it is held.
    if (const int hold = qEnvironmentVariableIntValue("OSTREL_KIT_GALLERY_HOLD_MS"); hold > 0) {
        sample.window->move(0, 0);
        QTest::qWait(hold);
    }
}

TEST(KitSamplePageTests, LongExplanationStaysWhollyInsideItsRow)
{
    SamplePage sample;
    auto* row = sample.find<SettingsRow>("explainedRow");
    const QStringList lines = row->shownDetail();
    // Stops the test on a mismatch, because the next line reads the second entry.
    ASSERT_EQ(lines.size(), 2) << "the text needs three lines or more";
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();

    const QImage image = sample.window->grab().toImage();
    const QRect rowPlace = sample.placeOf(*row);
    const QRect detail = sample.placeOf(*row->findChild<QWidget*>("settingsRowDetail"));
    EXPECT_TRUE(rowPlace.contains(detail));
    EXPECT_GE(rowPlace.bottom() - detail.bottom(), 8) << "the bottom padding stays clear";
    // A glyph cut by its box leaves ink on the box's edge; whole lines leave the edges clear.
    const QColor ink = ZephylTheme::muted();
    EXPECT_FALSE(shows(image, QRect(detail.left(), detail.top(), detail.width(), 1), ink, 40));
    EXPECT_FALSE(shows(image, QRect(detail.left(), detail.bottom(), detail.width(), 1), ink, 40));
    // Covers the strip under the text but leaves out the row's last pixel line, where the dividing
    // line is. With the detail ending at 89 and the row at 99, it looks at y 90 to 98.
    EXPECT_FALSE(shows(image, QRect(detail.left(), detail.bottom() + 1, detail.width(), rowPlace.bottom() - detail.bottom() - 1), ink, 40));
    // Gives the three checks above their meaning: without it they would also pass if the text were
    // not drawn at all or the row lay outside the picture.
    EXPECT_TRUE(shows(image, detail, ink, 10)) << "and the explanation is drawn";
}

// Walks one ring through its life: no ring after a click, a ring on the button reached by Tab, and
// none again once that button is clicked although it keeps the focus. Both the reported state and
// the drawn pixels are checked.
TEST(KitSamplePageTests, TabbedToButtonShowsItsRingAndClickedOneDoesNot)
{
    SamplePage sample;
    auto* clicked = sample.find<KitButton>("choose");
    auto* tabbed = sample.find<KitButton>("cancel");
    QTest::mouseClick(clicked, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), clicked) << "a click gives the focus";
    EXPECT_FALSE(KitFocus::showsRing(*clicked));
    QTest::keyClick(clicked, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tabbed);
    EXPECT_TRUE(KitFocus::showsRing(*tabbed));

    // Grabs the whole window and not just the button, because the ring is sampled outside the
    // button's own rectangle.
    const QImage image = sample.window->grab().toImage();
    const QColor ring = KitPainting::blend(ZephylTheme::bg(), ZephylTheme::signal(), 0.8);
    const QRect around = sample.placeOf(*tabbed);
    // Each point is the second pixel outside an edge. right() and bottom() name the last pixel
    // inside, so for a button from 100 to 149 the points are x 98 and x 151.
    for (const QPoint edge : {QPoint(around.left() - 2, around.center().y()), QPoint(around.center().x(), around.top() - 2),
             QPoint(around.right() + 2, around.center().y()), QPoint(around.center().x(), around.bottom() + 2)}) {
        EXPECT_TRUE(near(image.pixelColor(edge), ring, 40)) << edge.x() << "," << edge.y();
    }
    const QRect other = sample.placeOf(*clicked);
    EXPECT_TRUE(near(image.pixelColor(other.left() - 2, other.center().y()), ZephylTheme::bg()));

    QTest::mouseClick(tabbed, Qt::LeftButton);
    EXPECT_FALSE(KitFocus::showsRing(*tabbed)) << "a click on the focused control takes the ring away";
    const QImage after = sample.window->grab().toImage();
    EXPECT_TRUE(near(after.pixelColor(around.left() - 2, around.center().y()), ZephylTheme::bg()));
}

// A click that replaces the focused control (a page changed from its own button) or disables it (a
// Save with nothing left to save) makes Qt pass the focus on with the Tab reason; the control that
// gets it was not reached by the keyboard.
TEST(KitSamplePageTests, FocusPassedOnFromAHiddenOrDisabledControlShowsNoRingAndTheNextTabDoes)
{
    const struct {
        const char* label;
        // The action that takes the focused button out of use. It runs inside the button's own
        // clicked signal, so the focus moves while the click is still being handled.
        std::function<void(KitButton&)> retire;
    } ways[] = {
        {"hidden", [](KitButton& button) { button.hide(); }},
        {"disabled by its own click", [](KitButton& button) { button.setEnabled(false); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        // Three buttons are needed: the first loses the focus, the second receives it without a
        // key press, and the third is then reached by a real Tab, which proves that the ring was
        // held back and not switched off for good.
        auto* clicked = new KitButton("Save", OutlineButtonStyle{}, &window);
        auto* next = new KitButton("Record", OutlineButtonStyle{}, &window);
        auto* last = new KitButton("Edit", OutlineButtonStyle{}, &window);
        for (KitButton* button : {clicked, next, last})
            layout->addWidget(button);
        testing::activate(window);
        QObject::connect(clicked, &QAbstractButton::clicked, &window, [&way, clicked] { way.retire(*clicked); });
        QTest::mouseClick(clicked, Qt::LeftButton);
        // Without the focus on the second button the rest would prove nothing, since a button
        // without focus has no reason to show a ring.
        ASSERT_TRUE(next->hasFocus());
        for (KitButton* button : {clicked, next, last})
            EXPECT_FALSE(KitFocus::showsRing(*button)) << button->text().toStdString() << " after a click";
        QTest::keyClick(next, Qt::Key_Tab);
        ASSERT_TRUE(last->hasFocus());
        EXPECT_TRUE(KitFocus::showsRing(*last)) << "Tab still shows it";
    }
}

TEST(KitSamplePageTests, DialogsTakeTheThemesColours)
{
    QColorDialog colours(ZephylTheme::signal());
    // A native dialog is drawn by the platform, so the theme would not reach it and grab would not
    // show it. The option is set before show, while the choice is still open.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    QFileDialog files(nullptr, "Choose a folder", QDir::homePath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    for (QDialog* dialog : {static_cast<QDialog*>(&colours), static_cast<QDialog*>(&files)}) {
        SCOPED_TRACE(dialog->metaObject()->className());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        const QImage image = dialog->grab().toImage();
        // The bottom left corner lies in the dialog's margin, clear of its controls, so it shows
        // the bare background.
        EXPECT_TRUE(near(image.pixelColor(2, image.height() - 3), ZephylTheme::bg()));
        // One label is enough: the loop stops after the first that is visible and has text. Hidden
        // and empty labels are passed over, since they could not show the text colour.
        for (const QLabel* text : dialog->findChildren<QLabel*>()) {
            if (text->isVisible() && !text->text().isEmpty()) {
                EXPECT_TRUE(shows(image, QRect(text->mapTo(dialog, QPoint()), text->size()), ZephylTheme::text(), 16))
                    << text->text().toStdString();
                break;
            }
        }
        // The class name goes into the file name, so the two dialogs do not overwrite each other's
        // screenshot.
        testing::saveScreenshot(testing::renderAt(*dialog, 2),
            QStringLiteral("dialog-%1@2x").arg(dialog->metaObject()->className()));
    }
}

} // namespace
} // namespace ostrel
