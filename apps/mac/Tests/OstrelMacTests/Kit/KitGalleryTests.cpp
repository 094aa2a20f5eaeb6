// One page built from every kit control, as the pages will be: it must lay out and render, and
// with OSTREL_KIT_GALLERY_HOLD_MS set (and a real display) it stays on screen that long so that
// it can be looked at.
#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "Kit/AmberNotice.hpp"
#include "Kit/FlowLayout.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitField.hpp"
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
#include "StudioMenu.hpp"
#include "StudioRig.hpp"
#include "ZephylTheme.hpp"

#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using ZephylTheme::Weight;

// Widgets are made without a parent here and in `gallery`. Qt gives them one when the layout they
// are in belongs to a widget, so in the end the window owns them and deleting it frees the whole
// page.
QWidget* buttonsRow()
{
    auto* row = new QWidget;
    auto* flow = new FlowLayout(8, row);
    flow->addWidget(new KitButton("Record", FillButtonStyle::signal()));
    flow->addWidget(new KitButton("Export", FillButtonStyle::light()));
    flow->addWidget(new KitButton("Choose folder", OutlineButtonStyle{}));
    flow->addWidget(new KitButton("Cancel", TextButtonStyle{ZephylTheme::muted()}));
    flow->addWidget(new KitButton("Delete", TextButtonStyle{Paper::danger()}));
    flow->addWidget(new KitButton("⋯", IconButtonStyle{32, 7, Paper::track()}));
    // Chips and pills come in pairs, one chosen and one not, so both looks appear side by side.
    flow->addWidget(new KitButton("Tutorial", TagChipStyle{true}));
    flow->addWidget(new KitButton("Demo", TagChipStyle{false}));
    flow->addWidget(new KitButton("All takes", filterPillStyle(true)));
    flow->addWidget(new KitButton("Starred", filterPillStyle(false)));
    flow->addWidget(new KitButton("Fit", ZephylChipStyle{true}));
    flow->addWidget(new KitButton("Fill", ZephylChipStyle{false}));
    auto* disabled = new KitButton("Disabled", OutlineButtonStyle{});
    disabled->setEnabled(false);
    flow->addWidget(disabled);
    return row;
}

// The rail shows the record page selected, recording, and the live dot.
QWidget* gallery(const DisplayPreview& preview, StudioMenu& menu)
{
    // Has no parent, so the caller owns the result and must delete it. The rail is given `preview`
    // and `menu` by reference, so both should outlive the window.
    auto* window = new ZephylBackdrop;
    window->setObjectName("kitGallery");
    auto* shell = new QHBoxLayout(window);
    shell->setContentsMargins(0, 0, 0, 0);
    shell->setSpacing(0);
    shell->addWidget(new NavRailView(preview, menu, "gallery"));

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* bar = new PageBar(56, 24, 20);
    bar->addLeading(new PageTitle("Kit gallery"));
    bar->addTrailing(new StatusLabel("Ready", ZephylTheme::signal()));
    bar->addTrailing(new KitButton("Go Live", FillButtonStyle::signal()));
    column->addWidget(bar);

    // A layout of its own for everything below the bar, so that its side margins of 24 do not
    // apply to the bar, which keeps the full width of the page.
    auto* body = new QVBoxLayout;
    body->setContentsMargins(24, 0, 24, 0);
    body->setSpacing(14);
    // The two notices differ in icon, in whether the second button has a label, and in the last
    // flag, so both forms are laid out.
    body->addWidget(new AmberNotice("exclamationmark.triangle.fill", "A recording did not finish saving.",
        "Open it to keep what was recorded.", "Open", "Later", false));
    body->addWidget(new AmberNotice("exclamationmark.triangle", "Screen capture is off.", "Turn it on in settings.",
        "Settings", "", true));
    body->addWidget(new Kicker("Buttons", ZephylTheme::muted()));
    body->addWidget(buttonsRow());
    auto* segment = new PaperSegment({"720p", "1080p", "1440p", "4K"}, SegmentSize::bar, ZephylTheme::bg(), false);
    // Selections count from 0, so this picks 1080p.
    segment->setSelection(1);
    body->addWidget(segment);
    auto* small = new PaperSegment({"H.264", "HEVC"}, SegmentSize::small, ZephylTheme::surface(), false);
    small->setSelection(0);
    body->addWidget(small);

    auto* group = new SettingsGroup("Recording");
    auto* toggle = new KitToggle(KitToggle::Kind::switchTrack);
    toggle->setOn(true);
    group->addRow(new SettingsRow("Show the pointer", "Draws the pointer into the take.", 44, true, toggle));
    group->addRow(new SettingsRow("Folder", "", 44, true, new RowValue("/home/presenter/Movies/Ostrel", true, true)));
    auto* field = new KitField(KitField::Kind::paper, "Stream key", true);
    field->setText("live_1234_abcd");
    // Without a fixed width the field could take whatever room the row has to give.
    field->setFixedWidth(220);
    group->addRow(new SettingsRow("Key", "", 52, false, field));
    body->addWidget(group);
    body->addWidget(new NoteLine("Saved beside each take; other applications can read it.", ZephylTheme::muted()));
    auto* checks = new QHBoxLayout;
    auto* check = new KitToggle(KitToggle::Kind::checkBox, "Mirror camera");
    check->setOn(true);
    checks->addWidget(check);
    checks->addWidget(new KitToggle(KitToggle::Kind::checkBox, "Countdown"));
    checks->addWidget(new KitToggle(KitToggle::Kind::switchTrack, "Noise reduction"));
    checks->addWidget(new KitField(KitField::Kind::theme, "Search takes"));
    // Takes up the spare width, so the controls before it stay together at the left.
    checks->addStretch(1);
    body->addLayout(checks);
    // Takes up the spare height in the same way, so the controls keep to the top instead of
    // spreading over the page.
    body->addStretch(1);
    column->addLayout(body, 1);
    // Only the page has a stretch factor, so it receives the width that the rail and the inspector
    // leave over.
    shell->addWidget(page, 1);

    SideColumn* inspector = inspectorColumn(300);
    auto* tabs = new InspectorTabs({"Record", "Prompter", "Look"});
    tabs->setSelection(0);
    inspector->content()->addWidget(tabs);
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(20, 16, 20, 16);
    controls->setSpacing(12);
    // The text and the value are passed separately, so they have to be kept in step by hand: "22%"
    // beside 0.22, which lies within the range of 0.12 to 0.6.
    controls->addWidget(new SliderRow("Size", "22%", 0.22, 0.12, 0.6, 0, ZephylTheme::signal(), 8));
    controls->addWidget(new SliderRow("Feather", "0.50", 0.5, 0, 1, 0.25, ZephylTheme::cyan(), 8));
    controls->addWidget(new SwitchRow("Outline", true, 36));
    controls->addWidget(new InspectorRow("Camera", 36, new StatusLabel("Off", ZephylTheme::tally())));
    auto* notes = new PageNotes("The record page sets up what the take shows: the screen, the camera bubble "
                                "and the sound. Changes apply at once to the preview.");
    // Opened, so that the long text takes part in the layout and is drawn.
    notes->setOpen(true);
    controls->addWidget(notes);
    inspector->content()->addLayout(controls);
    shell->addWidget(inspector);
    return window;
}

TEST(KitGalleryTests, PageOfEveryControlLaysOutAndRenders)
{
    testing::StudioRig rig;
    const StudioMenu::WindowStudio studio = rig.window();
    studio.preview->compositor().setPublishing(true);
    const DisplayPreview& preview = *studio.preview;
    StudioMenu menu;
    // The name must be the one the rail was given in `gallery`, since it ties the rail to this
    // studio in the menu. Attaching, opening the page and setting the capture all happen before
    // the window is built, so the first picture already shows the recording state.
    menu.attach("gallery", studio);
    menu.open(ShellSection::studio, "gallery");
    menu.setCapture(CapturePhases::Recording{CaptureKind::quick, "take.mp4"});
    // Declared last, so it is destroyed first, while the menu, the preview and the rig that the
    // widgets refer to still exist.
    std::unique_ptr<QWidget> window(gallery(preview, menu));
    const QImage image = testing::render(*window, QSize(1280, 800));
    ASSERT_EQ(image.size(), QSize(1280, 800));
    // The three points lie where no control is expected: near the bottom of the rail, on its edge
    // at x = 83, and at x = 1129, the middle of the 300 wide inspector, below its contents.
    EXPECT_TRUE(testing::near(image.pixelColor(2, 790), ZephylTheme::bg()));
    EXPECT_TRUE(testing::near(image.pixelColor(83, 400), ZephylTheme::line())) << "the rail's trailing line";
    EXPECT_TRUE(testing::near(image.pixelColor(1279 - 150, 790), ZephylTheme::surface())) << "the inspector column";
    // `findChildren` goes through all levels, so widgets nested in rows and groups are checked
    // too. Hidden ones are passed over, as a layout need not give them a size. A size counts as
    // empty when either side is 0, which catches a control squeezed flat in one direction.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isVisible()) {
            EXPECT_FALSE(child->size().isEmpty()) << child->metaObject()->className();
        }
    }
    // The value is 0 when the variable is unset or is not a number, so an ordinary run does not
    // wait.
    if (const int hold = qEnvironmentVariableIntValue("OSTREL_KIT_GALLERY_HOLD_MS"); hold > 0) {
        window->move(0, 0);
        // `qWait` keeps handling events, so the window goes on repainting and responding while it
        // is held, which a plain sleep would prevent.
        QTest::qWait(hold);
    }
}

} // namespace
} // namespace ostrel
