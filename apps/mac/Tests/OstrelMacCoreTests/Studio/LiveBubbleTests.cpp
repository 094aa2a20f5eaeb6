/*
 * Covers the live camera bubble: its two flags in settings.json, the part of the camera picture
 * each shape shows, and the copying of that part out of the pixel buffer. A sample pairs a source
 * window with a way to draw it, and the same draw mode then decides the seat and point size of the
 * image. The settings file holds other keys too, so the save tests check that those survive.
 */
#include "Studio/LiveBubble.hpp"
#include "Studio/LiveBubbleStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "TestHome.hpp"
#include "Support/StoredFile.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace ostrel {
namespace {

using testing::TestHome;
using LiveBubble::Draw;
using Load = LiveBubbleStore::Load;

std::filesystem::path settingsFile()
{
    return TestHome::path() / ".ostrel" / "settings.json";
}

TEST(LiveBubbleStore, ReadsBothFlagsTrueUnlessBooleansSayOtherwise)
{
    FakeFileManager files;
    // The third member tells a damaged file from a missing one: both read as true, true, but just
    // the damaged one sets it.
    EXPECT_EQ(LiveBubbleStore::load(TestHome::path(), files), (Load {true, true, false}));
    struct Case {
        const char* bytes;
        Load load;
    };
    // A flag turns off for a JSON false and nothing else. The text "no", the number 0 and a list
    // holding false leave it on, and none of them marks the file as damaged.
    const Case cases[] = {
        {R"({"camera_overlay": false})", {false, true, false}},
        {R"({"camera_overlay": "no", "hide_bubble_while_recording": false})", {true, false, false}},
        {R"({"camera_overlay": 0, "hide_bubble_while_recording": [false]})", {true, true, false}},
        {"[]", {true, true, true}},
        {"", {true, true, true}},
        {"{", {true, true, true}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.bytes);
        testing::writeText(settingsFile(), item.bytes);
        EXPECT_EQ(LiveBubbleStore::load(TestHome::path(), files), item.load);
    }
}

TEST(LiveBubbleStore, SavesOneFlagAndKeepsEveryOtherKey)
{
    FakeFileManager files;
    testing::writeText(settingsFile(), R"({"folder": "/rec", "cloud": {"bucket": "b"}, "camera_overlay": true})");
    EXPECT_EQ(LiveBubbleStore::save(false, TestHome::path(), files), std::nullopt);
    // The second save starts from the file the first one wrote, so both flags must be in the
    // result.
    EXPECT_EQ(LiveBubbleStore::saveHideWhileRecording(false, TestHome::path(), files), std::nullopt);
    EXPECT_EQ(nlohmann::json::parse(testing::readText(settingsFile())),
        nlohmann::json::parse(R"({"folder": "/rec", "cloud": {"bucket": "b"}, "camera_overlay": false,
            "hide_bubble_while_recording": false})"));
    // The saved file is readable and writable by its owner alone.
    EXPECT_EQ(std::filesystem::status(settingsFile()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(LiveBubbleStore::load(TestHome::path(), files), (Load {false, false, false}));

    // An empty file is refused like an array: writing a fresh object over it would lose whatever
    // the file was meant to hold.
    for (const char* bytes : {"[]", ""}) {
        testing::writeText(settingsFile(), bytes);
        EXPECT_EQ(LiveBubbleStore::save(true, TestHome::path(), files), "settings.json is damaged and was not replaced");
        EXPECT_EQ(LiveBubbleStore::saveHideWhileRecording(true, TestHome::path(), files),
            "settings.json is damaged and was not replaced");
        EXPECT_EQ(testing::readText(settingsFile()), bytes);
    }

    testing::writeText(settingsFile(), "{}");
    // Failing the rename step shows that new contents reach settings.json by a rename, so the old
    // file stays complete until then.
    files.fail(FileOperation::rename, "settings.json");
    EXPECT_EQ(LiveBubbleStore::save(false, TestHome::path(), files),
        StoredFile::named(settingsFile()) + " could not be written: Input/output error.");
    EXPECT_EQ(testing::readText(settingsFile()), "{}");
}

TEST(LiveBubble, NeverShowsAWindowOnTheScreens)
{
    EXPECT_FALSE(LiveBubble::showsWindow(true, true, false, StudioLayout::pip, false, false, false));
    EXPECT_FALSE(LiveBubble::showsWindow(true, true, false, StudioLayout::full, true, true, true));
}

TEST(LiveBubble, CameraSampleTakesTheWindowEachShapeShows)
{
    // The looks differ in one step each: twice the zoom, the same zoom panned fully to one side,
    // and a crop that is not a number.
    BubbleShapeLook::Paint neutral;
    BubbleShapeLook::Paint zoomed;
    zoomed.crop = 2;
    BubbleShapeLook::Paint panned = zoomed;
    panned.panX = 1;
    BubbleShapeLook::Paint nonFinite;
    nonFinite.crop = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        LiveBubble::Sample sample;
        LiveBubble::Sample expected;
    };
    // The default slot is square, so a filled 1280x720 picture is cut to 720x720 at x = 280.
    const auto sample = [](BubbleShape shape, FrameFit fit, const BubbleShapeLook::Paint& paint,
                            std::int64_t slot = 400) {
        return LiveBubble::cameraSample(1280, 720, slot, slot, fit, FillCrop::center, shape, paint);
    };
    // A zoom of 2 halves the cut to 360x360, centred at (460, 180); a full pan moves it to x =
    // 1280 - 360 = 920. Zoom and pan apply to the filled circle but not to the cutout, the
    // widescreen or portrait shape, or a stretched picture. The neutral circle is filled even when
    // fit is asked for, since letterbox bars would show inside it. A slot of 1 pixel takes the
    // whole picture.
    const Case cases[] = {
        {"cutout", sample(BubbleShape::cutout, FrameFit::fill, zoomed), {{0, 0, 1280, 720}, Draw::letterbox}},
        {"tiny slot", sample(BubbleShape::circle, FrameFit::fill, zoomed, 1), {{0, 0, 1280, 720}, Draw::fill}},
        {"fitted widescreen", sample(BubbleShape::widescreen, FrameFit::fit, zoomed), {{0, 0, 1280, 720}, Draw::letterbox}},
        {"stretched portrait", sample(BubbleShape::portrait, FrameFit::stretch, neutral), {{0, 0, 1280, 720}, Draw::stretch}},
        {"filled portrait ignores the look", sample(BubbleShape::portrait, FrameFit::fill, zoomed), {{280, 0, 720, 720}, Draw::fill}},
        {"stretched circle ignores the look", sample(BubbleShape::circle, FrameFit::stretch, zoomed), {{0, 0, 1280, 720}, Draw::stretch}},
        {"neutral circle", sample(BubbleShape::circle, FrameFit::fit, neutral), {{280, 0, 720, 720}, Draw::fill}},
        {"non-finite counts as neutral", sample(BubbleShape::square, FrameFit::fill, nonFinite), {{280, 0, 720, 720}, Draw::fill}},
        {"zoomed circle", sample(BubbleShape::circle, FrameFit::fill, zoomed), {{460, 180, 360, 360}, Draw::fill}},
        {"panned circle", sample(BubbleShape::circle, FrameFit::fill, panned), {{920, 180, 360, 360}, Draw::fill}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.label);
        EXPECT_EQ(item.sample, item.expected);
    }
    // A letterboxed cutout stands on the bottom edge, so the person is not left floating above it.
    EXPECT_EQ(LiveBubble::pictureSeat(BubbleShape::cutout, Draw::letterbox), LiveBubble::PictureSeat::bottom);
    EXPECT_EQ(LiveBubble::pictureSeat(BubbleShape::cutout, Draw::fill), LiveBubble::PictureSeat::center);
    using Size = std::pair<double, double>;
    // Stretch takes the size of the slot, while fill keeps the size of the picture so its
    // proportions hold.
    EXPECT_EQ(LiveBubble::imagePointSize(640, 360, Draw::stretch, {200, 100}), (Size {200, 100}));
    EXPECT_EQ(LiveBubble::imagePointSize(640, 360, Draw::fill, {200, 100}), (Size {640, 360}));
    // With no usable picture size the slot decides, and if the slot has an empty side too, the
    // answer is 1 by 1 and not 1 by 100.
    EXPECT_EQ(LiveBubble::imagePointSize(0, 360, Draw::fill, {200, 100}), (Size {200, 100}));
    EXPECT_EQ(LiveBubble::imagePointSize(0, 0, Draw::stretch, {0, 100}), (Size {1, 1}));
}

TEST(LiveBubble, CropCopiesTheSampleRows)
{
    std::vector<std::uint8_t> picture(4 * 2 * 4);
    for (std::size_t index = 0; index < picture.size(); ++index)
        picture[index] = static_cast<std::uint8_t>(index);
    // The window starts at pixel 1 * 4 + 1 = 5, which is byte 20, and covers 2 pixels or 8 bytes.
    const auto copy = LiveBubble::crop(picture, 4, 2, {1, 1, 2, 1});
    ASSERT_TRUE(copy.has_value());
    EXPECT_EQ(copy->bytes, (std::vector<std::uint8_t> {20, 21, 22, 23, 24, 25, 26, 27})); // pixels 5 and 6
    EXPECT_EQ(copy->width, 2);
    EXPECT_EQ(copy->height, 1);
    EXPECT_EQ(LiveBubble::crop(picture, 4, 2, {0, 0, 4, 2}), (LiveBubble::Copy {picture, 4, 2}));
    // Columns 3 and 4 are asked for, but the last column is 3. The window is refused, not trimmed.
    EXPECT_EQ(LiveBubble::crop(picture, 4, 2, {3, 0, 2, 1}), std::nullopt);
    EXPECT_EQ(LiveBubble::crop(picture, 4, 2, {0, 0, 0, 1}), std::nullopt);
    // A height of 3 would need 48 bytes and the buffer has 32, so even a window inside the first
    // row is refused.
    EXPECT_EQ(LiveBubble::crop(picture, 4, 3, {0, 0, 1, 1}), std::nullopt);
}

} // namespace
} // namespace ostrel
