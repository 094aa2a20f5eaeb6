// The bubble outline controls built offscreen over a studio of fakes: the switch shows the
// colour and width only while on, the width reads "Auto" below 1 with the slider resting at 3,
// and a colour picked in the chooser reaches the controller as its outline colour text.
#include "Pages/Record/OutlineSwitch.hpp"

#include "Controllers/BubbleController.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/KitToggle.hpp"
#include "Kit/ValueControls.hpp"
#include "QtTestApplication.hpp"
#include "StudioRig.hpp"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace ostrel {
namespace {

// The tests run an OutlineSwitch against the menu's bubble controller and check both directions:
// setters on the controller move the controls, while clicks and keys on the controls change the
// controller. The colour chooser is replaced by a function that notes the colour it was offered
// and answers at once with a prepared one. The window is attached and focused before a test asks
// for the bubble controller.
struct OutlineStudio {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    // Empty stands for a cancelled chooser, which is the starting state.
    std::optional<QColor> picked;
    // Stays empty until the chooser has been called, so comparing it with a colour also proves
    // that the click opened the chooser.
    std::optional<QColor> offered;

    OutlineStudio()
    {
        menu.attach("A", studio);
        menu.focus("A");
    }
    BubbleController& bubble() { return menu.bubble(); }
    // The function reads picked when it is called, not when it is made, so a test can change the
    // answer between two clicks. It holds this, so the studio must outlive the switch.
    OutlineSwitch::ColorChooser chooser()
    {
        return [this](const QColor& current, QWidget*) {
            offered = current;
            return picked;
        };
    }
};

TEST(OutlineSwitchTests, TheColourAndWidthShowOnlyWhileTheOutlineIsOn)
{
    OutlineStudio studio;
    OutlineSwitch outline(studio.bubble(), nullptr, studio.chooser());
    testing::render(outline, QSize(320, 400));
    // isVisibleTo() asks whether the control is hidden within the switch, whatever the state of
    // the window around it.
    EXPECT_FALSE(outline.colorButton()->isVisibleTo(&outline));
    EXPECT_FALSE(outline.widthSlider()->isVisibleTo(&outline));
    EXPECT_TRUE(outline.backgrounds()->isVisibleTo(&outline)) << "the background group shows either way";
    EXPECT_EQ(outline.outline()->toggle()->accessibleName(), "Outline");

    QTest::mouseClick(outline.outline()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(studio.bubble().bubbleBorder());
    EXPECT_TRUE(outline.colorButton()->isVisibleTo(&outline));
    EXPECT_EQ(outline.colorButton()->accessibleName(), "Outline color");
}

TEST(OutlineSwitchTests, TheWidthReadsAutoBelowOneAndTheRoundedWidthElse)
{
    OutlineStudio studio;
    studio.bubble().setBubbleBorder(true, SourceBoard::defaultHome());
    OutlineSwitch outline(studio.bubble(), nullptr, studio.chooser());
    testing::render(outline, QSize(320, 400));
    struct Case {
        double width;
        double slider;
        const char* shown;
    };
    // A width of 0 leaves the slider at 3. With 2.5 the slider keeps the exact value and only the
    // label is rounded, to "3".
    for (const Case entry : {Case {0, 3, "Auto"}, Case {2.5, 2.5, "3"}, Case {16, 16, "16"}}) {
        SCOPED_TRACE(entry.width);
        studio.bubble().setOutlineWidth(entry.width, SourceBoard::defaultHome());
        EXPECT_DOUBLE_EQ(outline.widthSlider()->value(), entry.slider);
        EXPECT_EQ(outline.widthValue()->text(), entry.shown);
    }
    // The loop ends at 16, so the width goes back to 0 to let the key press start from the resting
    // position.
    studio.bubble().setOutlineWidth(0, SourceBoard::defaultHome());
    outline.widthSlider()->setFocus();
    QTest::keyClick(outline.widthSlider(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(studio.bubble().outlineWidth(), 4) << "from the resting 3, one step";
}

TEST(OutlineSwitchTests, APickedColourBecomesTheOutlineColourText)
{
    OutlineStudio studio;
    studio.bubble().setBubbleBorder(true, SourceBoard::defaultHome());
    // The three channels differ, so a swapped pair would show up in the offered colour.
    studio.bubble().setOutlineColor("#12AB34", SourceBoard::defaultHome());
    OutlineSwitch outline(studio.bubble(), nullptr, studio.chooser());
    testing::render(outline, QSize(320, 400));

    QTest::mouseClick(outline.colorButton(), Qt::LeftButton);
    EXPECT_EQ(studio.offered, QColor(0x12, 0xAB, 0x34)) << "the chooser opens on the current colour";
    EXPECT_EQ(studio.bubble().outlineColor(), "#12AB34") << "cancelling changes nothing";

    studio.picked = QColor(255, 128, 0);
    QTest::mouseClick(outline.colorButton(), Qt::LeftButton);
    EXPECT_EQ(studio.bubble().outlineColor(), "#FF8000");
    // std::get throws if the button has another kind of look, so this checks the style as well as
    // its fill.
    EXPECT_EQ(std::get<IconButtonStyle>(outline.colorButton()->look()).fill, QColor(255, 128, 0));

    struct Case {
        const char* label;
        QColor color;
        const char* text;
    };
    // Small channels keep their leading zero (1 gives 01). Outside the range, 1.25 is held to FF
    // and -0.5 to 00, while 0.5 gives 80. An invalid colour gives white.
    for (const Case& entry : {Case {"rgb", QColor(1, 2, 254), "#0102FE"},
             Case {"hsv", QColor::fromHsv(0, 255, 255), "#FF0000"},
             Case {"outside sRGB", QColor::fromRgbF(1.25f, -0.5f, 0.5f), "#FF0080"},
             Case {"invalid", QColor(), "#FFFFFF"}}) {
        SCOPED_TRACE(entry.label);
        EXPECT_EQ(OutlineSwitch::hexText(entry.color), entry.text);
    }
    // Qt itself knows the name "teal", but the switch does not take it and falls back to white.
    EXPECT_EQ(OutlineSwitch::shownColor("teal"), QColor(Qt::white));
}

} // namespace
} // namespace ostrel
