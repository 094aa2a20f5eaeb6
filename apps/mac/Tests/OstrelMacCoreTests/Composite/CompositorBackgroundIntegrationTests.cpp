// The background behind the person as the compositor draws it into the program picture: the
// library's image imported from a PNG that ffmpeg writes, or a blur of the camera's own picture,
// with the person a fake segmenter finds left as the camera shows them. Each picture is saved as
// a PNG under the build folder's screenshots.
#include "Composite/Compositor.hpp"

#include "Composite/BackgroundLibrary.hpp"
#include "Composite/CameraBackground.hpp"
#include "Composite/PersonCutout.hpp"
#include "PixelFixtures.hpp"
#include "SegmenterScope.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::SegmenterScope;
using testing::TestHome;

// A camera picture of 16-pixel black and white squares, so a blur shows as grey.
PixelBufferRef checkerboard(int width, int height)
{
    PixelBufferRef buffer = testing::greyPicture(width, height, 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer->plane(0) + buffer->bytesPerRow(0) * y;
        for (int x = 0; x < width; ++x)
            if ((x / 16 + y / 16) % 2 == 1)
                std::fill_n(row + x * 4, 3, std::uint8_t {255});
    }
    return buffer;
}

// The program picture (BGRA) as a PNG beside the other screenshots, written by ffmpeg.
void savePicture(const Compositor::PreviewImage& image, const std::string& name)
{
    const fs::path folder = fs::path(OSTREL_BINARY_DIR) / "screenshots";
    fs::create_directories(folder);
    const fs::path raw = TestHome::path() / (name + ".bgra");
    std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(image.bgra.data()),
        static_cast<std::streamsize>(image.bgra.size()));
    ProcessOptions options;
    options.program = "/usr/bin/ffmpeg";
    options.arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pixel_format", "bgra",
        "-video_size", std::to_string(image.width) + "x" + std::to_string(image.height), "-i", raw.string(),
        (folder / (name + ".png")).string()};
    EXPECT_EQ(runProcess(options).exit.status, 0);
}

// Behind the person the segmenter finds, the camera picture is blurred or replaced by the library
// image; the person stays as the camera shows them.
TEST(CompositorBackground, BlursOrReplacesTheBackgroundBehindThePerson)
{
    const SegmenterScope scope(testing::personInTheMiddle());
    Compositor compositor(TestHome::path(), nullptr);
    const fs::path photo = TestHome::path() / "orange.png";
    {
        ProcessOptions options;
        options.program = "/usr/bin/ffmpeg";
        options.arguments = {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=0xF07800:s=320x180",
            "-frames:v", "1", photo.string()};
        ASSERT_EQ(runProcess(options).exit.status, 0);
    }
    const std::string id = BackgroundLibrary(TestHome::path()).importImage(photo);
    const auto shown = [&](const CameraBackground& background) {
        CutoutLook look = compositor.cutoutLook();
        look.background = background;
        compositor.setCutout(look);
        EXPECT_TRUE(compositor.presentCamera(*checkerboard(320, 180), "cam", "Cam"));
        PersonCutout::drain();
        auto picture = compositor.presentCamera(*checkerboard(320, 180), "cam", "Cam");
        PersonCutout::drain();
        return picture ? picture->image : nullptr;
    };
    const auto pixel = [](const Compositor::PreviewImage& image, int x, int y) {
        const std::uint8_t* at = image.bgra.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
        return std::array<int, 3> {at[2], at[1], at[0]};
    };

    const auto replaced = shown(CameraBackground::replaced(id));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(compositor.backgroundProblem(), "");
    const auto corner = pixel(*replaced, 8, 8);
    EXPECT_NEAR(corner[0], 0xF0, 8);
    EXPECT_NEAR(corner[1], 0x78, 8);
    EXPECT_NEAR(corner[2], 0x00, 8);
    EXPECT_EQ(pixel(*replaced, 168, 88), (std::array<int, 3> {255, 255, 255})) << "the person is the camera's";
    savePicture(*replaced, "program-background-replaced");

    const auto blurred = shown(CameraBackground::blurred(1));
    ASSERT_TRUE(blurred);
    const auto grey = pixel(*blurred, 8, 8);
    EXPECT_GT(grey[0], 40) << "a black square blurred with its white neighbours";
    EXPECT_LT(grey[0], 215);
    EXPECT_EQ(pixel(*blurred, 168, 88), (std::array<int, 3> {255, 255, 255}));
    savePicture(*blurred, "program-background-blurred");
}

} // namespace
} // namespace ostrel
