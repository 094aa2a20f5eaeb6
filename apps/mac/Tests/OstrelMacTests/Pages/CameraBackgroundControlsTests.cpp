// The camera background group built offscreen over a studio of fakes: each chip sets its
// background and lights alone, the cutout shape keeps only Off and Remove, and a chosen image is
// imported, shown as a thumbnail with its id, or refused with its sentence in the note.
#include "Pages/Record/CameraBackgroundControls.hpp"

#include "Composite/BackgroundLibrary.hpp"
#include "Composite/PersonCutout.hpp"
#include "Controllers/BubbleController.hpp"
#include "Controllers/StudioMenu.hpp"
#include "Kit/KitButton.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Kit/ValueControls.hpp"
#include "PixelFixtures.hpp"
#include "QtWait.hpp"
#include "SegmenterScope.hpp"
#include "QtTestApplication.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <variant>

namespace ostrel {
namespace {

// A window studio whose menu, bubble and image chooser the tests share with the controls. The rig
// comes first because the members after it are initialised from it. The chooser keeps a pointer to
// this object, so it has to be declared before the controls that use it and must not be moved.
struct BackgroundStudio {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    std::optional<std::filesystem::path> picked;
    int asked = 0;

    BackgroundStudio()
    {
        menu.attach("A", studio);
        menu.focus("A");
    }
    BubbleController& bubble() { return menu.bubble(); }
    // Stands in for the file dialog. It reads picked at each click, so a test can change the
    // answer after the controls are built; nullopt means the person cancelled.
    CameraBackgroundControls::ImageChooser chooser()
    {
        return [this](QWidget*) {
            ++asked;
            return picked;
        };
    }
};

// std::get throws if the button does not have a chip's look, so a wrong style fails the test
// instead of reading as unlit.
bool lit(const KitButton& chip)
{
    return std::get<ZephylChipStyle>(chip.look()).on;
}

// One flat colour, so that a single pixel is enough to recognise the image after scaling, and 16:9
// like the thumbnail it is compared with.
std::filesystem::path orangeImage(const std::string& name)
{
    const std::filesystem::path file = testing::TestHome::path() / name;
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(QColor(240, 120, 0));
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
    return file;
}

TEST(CameraBackgroundControlsTests, EachChipSetsItsBackgroundAndLightsAlone)
{
    BackgroundStudio studio;
    // Needed before any chip is clicked: with the cutout shape, the Blur and image chips are
    // disabled.
    studio.bubble().setBubbleShape(BubbleShape::circle, SourceBoard::defaultHome());
    CameraBackgroundControls controls(studio.bubble(), studio.chooser());
    // The checks use isVisibleTo, which asks whether a child would show if the controls did, so
    // they do not need a window on screen.
    testing::render(controls, QSize(320, 200));
    struct Case {
        int chip;
        CameraBackground set;
        bool slider, imageRow;
    };
    // Off comes last, so that its click has a background to take away; a default CameraBackground
    // is what it sets.
    for (const Case& entry : {Case {1, CameraBackground::blurred(0.5), true, false},
             Case {2, CameraBackground::replaced(""), false, true}, Case {3, CameraBackground::removed(), false, false},
             Case {0, CameraBackground {}, false, false}}) {
        SCOPED_TRACE(entry.chip);
        QTest::mouseClick(controls.chip(entry.chip), Qt::LeftButton);
        EXPECT_EQ(studio.bubble().background(), entry.set);
        // Looks at all four chips after each click, to catch an earlier one left lit as well as
        // the new one left dark.
        for (int chip = 0; chip < 4; ++chip)
            EXPECT_EQ(lit(*controls.chip(chip)), chip == entry.chip) << chip;
        EXPECT_EQ(controls.blurSlider()->isVisibleTo(&controls), entry.slider);
        EXPECT_EQ(controls.chooseButton()->isVisibleTo(&controls), entry.imageRow);
    }
    EXPECT_EQ(controls.chip(1)->accessibleName(), "Background Blur");
    EXPECT_EQ(controls.findChild<QWidget*>("cameraBackgroundChips")->accessibleName(), "Camera background");

    QTest::mouseClick(controls.chip(2), Qt::LeftButton);
    EXPECT_FALSE(controls.thumbnail()->isVisibleTo(&controls)) << "a replacement without an image shows no thumbnail";
    EXPECT_FALSE(controls.imageLine()->isVisibleTo(&controls));
    QTest::mouseClick(controls.chip(1), Qt::LeftButton);
    controls.blurSlider()->setFocus();
    // One press of the arrow key adds 0.05 to the 0.5 that the Blur chip sets.
    QTest::keyClick(controls.blurSlider(), Qt::Key_Right);
    EXPECT_EQ(studio.bubble().background().kind(), CameraBackground::Kind::blur);
    EXPECT_NEAR(studio.bubble().background().strength(), 0.55, 1e-9) << "the slider sets the strength";
}

TEST(CameraBackgroundControlsTests, TheCutoutShapeKeepsOnlyOffAndRemoveAndShowsItsHint)
{
    BackgroundStudio studio;
    studio.bubble().setBubbleShape(BubbleShape::circle, SourceBoard::defaultHome());
    // Set before the controls exist, with a strength other than the chip's 0.5, so the slider can
    // only show 0.8 by reading the bubble when it is built.
    studio.bubble().setBackground(CameraBackground::blurred(0.8), SourceBoard::defaultHome());
    CameraBackgroundControls controls(studio.bubble(), studio.chooser());
    testing::render(controls, QSize(320, 200));
    EXPECT_FALSE(controls.cutoutHint()->isVisibleTo(&controls));
    EXPECT_TRUE(controls.blurSlider()->isVisibleTo(&controls));
    EXPECT_DOUBLE_EQ(controls.blurSlider()->value(), 0.8);

    // The shape changes on the bubble and not through the controls, and the checks follow without
    // a wait, so the controls have to update as part of this call.
    studio.bubble().setBubbleShape(BubbleShape::cutout, SourceBoard::defaultHome());
    // In chip order: Off, Blur, image, Remove.
    const std::array<bool, 4> enabled {true, false, false, true};
    for (int chip = 0; chip < 4; ++chip)
        EXPECT_EQ(controls.chip(chip)->isEnabled(), enabled[static_cast<std::size_t>(chip)]) << chip;
    EXPECT_TRUE(controls.cutoutHint()->isVisibleTo(&controls));
    EXPECT_EQ(controls.cutoutHint()->text(), "Pick a bubble shape to show a background.");
    // The slider goes although blur was the background in use, since the cutout shape does not
    // offer it.
    EXPECT_FALSE(controls.blurSlider()->isVisibleTo(&controls));
    QTest::mouseClick(controls.chip(3), Qt::LeftButton);
    EXPECT_EQ(studio.bubble().background(), CameraBackground::removed());
    EXPECT_TRUE(lit(*controls.chip(3)));
}

TEST(CameraBackgroundControlsTests, AChosenImageIsImportedAndShownOrRefusedWithItsReason)
{
    BackgroundStudio studio;
    studio.bubble().setBubbleShape(BubbleShape::circle, SourceBoard::defaultHome());
    CameraBackgroundControls controls(studio.bubble(), studio.chooser());
    testing::render(controls, QSize(320, 200));
    // The choose button is shown only while the image chip's background is set, so this click has
    // to come first.
    QTest::mouseClick(controls.chip(2), Qt::LeftButton);

    // Nothing is picked yet, so the chooser is asked once and answers as if cancelled.
    QTest::mouseClick(controls.chooseButton(), Qt::LeftButton);
    EXPECT_EQ(studio.asked, 1);
    EXPECT_EQ(studio.bubble().background(), CameraBackground::replaced("")) << "cancelling changes nothing";

    studio.picked = orangeImage("beach.png");
    QTest::mouseClick(controls.chooseButton(), Qt::LeftButton);
    const std::string id = studio.bubble().background().imageID();
    // 64 characters of name and the 4 of ".png". The file was called beach.png, so the id does not
    // come from its name.
    ASSERT_EQ(id.size(), 68u);
    EXPECT_TRUE(id.ends_with(".png"));
    EXPECT_TRUE(std::filesystem::exists(BackgroundLibrary(SourceBoard::defaultHome()).file(id).value_or("")));
    ASSERT_TRUE(controls.thumbnail()->isVisibleTo(&controls));
    // 320×180 scaled to a fifth is 64×36, and (32, 18) is its centre. The colour is compared with
    // near, which leaves room for small differences from saving and scaling.
    const QImage thumb = controls.thumbnail()->pixmap().toImage();
    EXPECT_EQ(thumb.size(), QSize(64, 36));
    EXPECT_TRUE(testing::near(thumb.pixelColor(32, 18), QColor(240, 120, 0)));
    EXPECT_EQ(controls.imageLine()->accessibleName(), QString::fromStdString("Background image file: " + id));
    EXPECT_TRUE(controls.imageLine()->isVisibleTo(&controls));
    EXPECT_FALSE(controls.problem()->isVisibleTo(&controls));

    const std::filesystem::path gif = testing::TestHome::path() / "beach.gif";
    // The bytes are those of the PNG accepted above, so the refusal can only come from the .gif
    // ending. copy_file throws if the target exists, so the test home must not hold a beach.gif
    // already.
    std::filesystem::copy_file(*studio.picked, gif);
    studio.picked = gif;
    QTest::mouseClick(controls.chooseButton(), Qt::LeftButton);
    // The earlier import stays in use: a refusal reports its reason without dropping the image
    // that works.
    EXPECT_EQ(studio.bubble().background().imageID(), id) << "a refused file changes nothing else";
    EXPECT_EQ(controls.problem()->text(), "Choose a PNG, JPEG, HEIC, or TIFF image.");
    EXPECT_TRUE(controls.problem()->isVisibleTo(&controls));

    QTest::mouseClick(controls.chip(1), Qt::LeftButton);
    EXPECT_FALSE(controls.problem()->isVisibleTo(&controls)) << "a new background clears the import's problem";
}

// The compositor finds an image gone only while it draws: the note shows it on its next look,
// with no command run in between.
TEST(CameraBackgroundControlsTests, AnImageTheCompositorCannotReadShowsInTheNoteUnasked)
{
    // Declared first and so destroyed last, which keeps this segmenter in place for as long as the
    // studio and its compositor live.
    const testing::SegmenterScope segmenter(testing::personInTheMiddle());
    BackgroundStudio studio;
    studio.bubble().setBubbleShape(BubbleShape::circle, SourceBoard::defaultHome());
    CameraBackgroundControls controls(studio.bubble(), studio.chooser());
    testing::render(controls, QSize(320, 200));
    studio.picked = orangeImage("beach.png");
    QTest::mouseClick(controls.chip(2), Qt::LeftButton);
    QTest::mouseClick(controls.chooseButton(), Qt::LeftButton);
    const std::string id = studio.bubble().background().imageID();
    ASSERT_FALSE(id.empty());
    Compositor& compositor = studio.studio.preview->compositor();
    // Presents two pictures with the cutout work drained in between, so the second can be drawn
    // with what the first one started. Their greys differ, 150 and 151, so they are not the same
    // picture twice. A failed ASSERT leaves only the lambda: the test is marked failed, but the
    // lines after draw() still run.
    const auto draw = [&] {
        ASSERT_TRUE(compositor.presentCamera(*testing::greyPicture(64, 36, 150), "cam", "Cam"));
        PersonCutout::drain();
        ASSERT_TRUE(compositor.presentCamera(*testing::greyPicture(64, 36, 151), "cam", "Cam"));
    };
    // Drawn once with the file in place, so that the problem found later can only come from its
    // removal.
    draw();
    EXPECT_EQ(compositor.backgroundProblem(), "");
    // Deleted on disk without telling the bubble or the controls. The compositor has to notice it
    // on the next draw, even though the image was readable a moment ago.
    std::filesystem::remove(BackgroundLibrary(SourceBoard::defaultHome()).file(id).value_or(""));
    draw();
    EXPECT_EQ(compositor.backgroundProblem(), BackgroundLibrary::unreadable);
    // Nothing tells the controls to refresh, so the test handles events for up to 3 s until the
    // note appears by itself.
    EXPECT_TRUE(testing::untilHandled([&] { return controls.problem()->isVisibleTo(&controls); }, std::chrono::seconds(3)));
    EXPECT_EQ(controls.problem()->text(), QString::fromUtf8(BackgroundLibrary::unreadable.data()));
}

} // namespace
} // namespace ostrel
