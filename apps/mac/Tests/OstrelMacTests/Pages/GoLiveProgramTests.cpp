// The live page's program picture over a fake window studio: it draws each new picture, and a
// still screen's frames, which bring the same pixels under new numbers, and the page's redraws
// draw nothing.
#include "Pages/Live/GoLiveSections.hpp"

#include "Capture/DisplayPreview.hpp"
#include "PaintCount.hpp"
#include "QtTestApplication.hpp"
#include "QtWait.hpp"
#include "StudioRig.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// An opaque grey picture.
std::shared_ptr<const Compositor::PreviewImage> picture(std::uint8_t shade)
{
    auto image = std::make_shared<Compositor::PreviewImage>();
    image->width = 64;
    image->height = 36;
    for (int pixel = 0; pixel < 64 * 36; ++pixel)
        image->bgra.insert(image->bgra.end(), {shade, shade, shade, 0xFF});
    return image;
}

TEST(GoLiveProgramTests, AStillScreensFramesDrawNothingAndANewPictureIsDrawn)
{
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    GoLiveProgram program(studio.preview);
    program.resize(640, 360);
    studio.preview->show({64, 36, 1, picture(0x40)});
    program.show();
    const testing::PaintCount paints(program);
    ASSERT_TRUE(testing::untilHandled([&] { return paints.count() > 0; }, 5s)) << "the first picture is drawn";
    const QImage first = program.grab().toImage();
    EXPECT_TRUE(testing::near(first.pixelColor(320, 180), QColor(0x40, 0x40, 0x40)));

    const int drawn = paints.count();
    for (std::int64_t frame = 2; frame <= 5; ++frame)
        studio.preview->show({64, 36, frame, picture(0x40)});
    EXPECT_FALSE(testing::untilHandled([&] { return paints.count() > drawn; }, 300ms))
        << "the same pixels again are not drawn again";
    for (int second = 0; second < 3; ++second)
        program.redraw();
    EXPECT_FALSE(testing::untilHandled([&] { return paints.count() > drawn; }, 300ms))
        << "the page's redraw every second draws nothing that did not change";

    studio.preview->show({64, 36, 6, picture(0xC0)});
    ASSERT_TRUE(testing::untilHandled([&] { return paints.count() > drawn; }, 5s)) << "a new picture is drawn";
    EXPECT_TRUE(testing::near(program.grab().toImage().pixelColor(320, 180), QColor(0xC0, 0xC0, 0xC0)));
}

} // namespace
} // namespace ostrel
