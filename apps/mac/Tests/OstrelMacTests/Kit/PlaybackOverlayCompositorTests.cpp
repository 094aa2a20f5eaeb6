/*
 * Composes stacks of takes, cards, texts and stills onto a canvas in memory and checks single
 * pixels of the result. The helpers build the input in steps: filled and quartered make source
 * frames, take and line make pieces, over wraps a stack into an instruction, and composed draws it
 * at a given second. A take carries only a track number, and its picture comes from the layers
 * handed to composed. Those layers point at the frames, so a frame must outlive the call that
 * draws it.
 */
#include "Kit/PlaybackOverlayCompositor.hpp"
#include "Playback/PictureZoom.hpp"
#include "QtTestApplication.hpp"
#include "TestHome.hpp"

#include <QColor>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

// Packs the rows without padding, four bytes a pixel in the order blue, green, red, alpha. A frame
// of 64 by 36 has 256 bytes a row and 9216 in all.
PlayerFrame filled(int width, int height, QColor colour)
{
    PlayerFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytesPerRow = static_cast<std::size_t>(width) * 4;
    frame.bgra.resize(frame.bytesPerRow * static_cast<std::size_t>(height));
    for (std::size_t pixel = 0; pixel < frame.bgra.size(); pixel += 4) {
        frame.bgra[pixel] = static_cast<std::uint8_t>(colour.blue());
        frame.bgra[pixel + 1] = static_cast<std::uint8_t>(colour.green());
        frame.bgra[pixel + 2] = static_cast<std::uint8_t>(colour.red());
        frame.bgra[pixel + 3] = 255;
    }
    return frame;
}

// Red in the top-left quarter, blue elsewhere.
PlayerFrame quartered(int width, int height)
{
    auto frame = filled(width, height, Qt::blue);
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            // Green is already 0 and alpha 255 from the blue fill, so only the blue and red bytes
            // change.
            auto* pixel = frame.bgra.data() + static_cast<std::size_t>(y) * frame.bytesPerRow + static_cast<std::size_t>(x) * 4;
            pixel[0] = 0;
            pixel[2] = 255;
        }
    }
    return frame;
}

// The canvas starts black, so a black pixel in a result means that no piece has left any light
// there.
QImage composed(const OverlayInstruction& instruction, double seconds, const std::vector<PlayerLayer>& layers, int width = 1920,
    int height = 1080)
{
    QImage canvas(width, height, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    PlaybackOverlayCompositor::draw(instruction, seconds, layers, canvas);
    return canvas;
}

OverlayPiece take(std::int32_t track, MediaTransform transform, std::int64_t layer = 0)
{
    OverlayPiece piece;
    piece.trackID = track;
    piece.kind = "video";
    piece.source = "/take.mov";
    piece.layer = layer;
    piece.transform = transform;
    return piece;
}

// For cards and texts the source field carries the words to draw and not a path.
OverlayPiece line(std::string kind, std::string words, std::int64_t layer)
{
    OverlayPiece piece;
    piece.kind = std::move(kind);
    piece.source = std::move(words);
    piece.layer = layer;
    return piece;
}

OverlayInstruction over(std::vector<OverlayPiece> stack)
{
    return {MediaTimeRange {MediaTime::zero(), MediaTime {10, 1}}, std::move(stack)};
}

// The weights add up to 1000, so a grey keeps its own value: 200 gives 200.
int luma(QRgb pixel)
{
    return (qRed(pixel) * 299 + qGreen(pixel) * 587 + qBlue(pixel) * 114) / 1000;
}

TEST(PlaybackOverlayCompositor, AnEmptyStackAndAFramelessTakeLeaveBlack)
{
    const auto empty = composed(over({}), 1, {});
    EXPECT_EQ(empty.pixel(960, 540), qRgb(0, 0, 0));
    // Scaled by 30, the frame of 64 by 36 fills the canvas of 1920 by 1080 exactly.
    const auto frame = filled(64, 36, Qt::green);
    // The upper piece's track gives no picture: the one below shows through.
    const auto shown = composed(over({take(0, MediaTransform::scale(30, 30)), take(7, MediaTransform::identity(), 1)}), 1,
        {{&frame, MediaTransform::identity(), 0, 0}});
    EXPECT_EQ(shown.pixel(960, 540), qRgb(0, 255, 0));
}

TEST(PlaybackOverlayCompositor, AnUpperTakeOnTheLeftHalfHidesTheLowerOneAndLeavesTheRightBlack)
{
    const auto lower = filled(1920, 1080, Qt::green);
    const auto upper = filled(960, 1080, Qt::red);
    const auto image = composed(over({take(0, MediaTransform::identity()), take(1, MediaTransform::identity(), 1)}), 1,
        {{&lower, {}, 0, 0}, {&upper, {}, 1, 1}});
    EXPECT_EQ(image.pixel(100, 540), qRgb(255, 0, 0));
    // The lower take is green at this point, so black shows that the upper take hides it as a
    // whole, even where it has no picture of its own.
    EXPECT_EQ(image.pixel(1800, 540), qRgb(0, 0, 0));
}

TEST(PlaybackOverlayCompositor, CardsDarkenTheirBandAndTextsDrawOnlyTheirLine)
{
    const auto grey = filled(1920, 1080, QColor(200, 200, 200));
    auto card = composed(over({take(0, {}), line("card", "WWWW", 2)}), 1, {{&grey, {}, 0, 0}});
    // Layer 2's band runs over rows 128 to 187, 24 in from each side, at 45 % black.
    EXPECT_EQ(card.pixel(30, 127), qRgb(200, 200, 200));
    // Black at 45 % leaves 200 * 0.55 = 110.
    EXPECT_NEAR(qRed(card.pixel(30, 128)), 110, 2);
    EXPECT_NEAR(qRed(card.pixel(1890, 187)), 110, 2);
    EXPECT_EQ(card.pixel(30, 188), qRgb(200, 200, 200));
    EXPECT_EQ(card.pixel(20, 150), qRgb(200, 200, 200));
    // The band is near 110 and the take at 200, so values above 240 can only come from the words.
    int white = 0;
    for (int y = 128; y < 188; ++y) {
        for (int x = 40; x < 200; ++x)
            white += qRed(card.pixel(x, y)) > 240 ? 1 : 0;
    }
    EXPECT_GT(white, 100);

    auto text = composed(over({take(0, {}), line("text", "WWWW", 2)}), 1, {{&grey, {}, 0, 0}});
    // The same words as a text leave the take untouched inside the area where the card drew its
    // band.
    EXPECT_EQ(text.pixel(30, 130), qRgb(200, 200, 200));
    EXPECT_EQ(text.pixel(1000, 150), qRgb(200, 200, 200));
}

TEST(PlaybackOverlayCompositor, ATopLeftPunchShowsTheTopLeftUnmirrored)
{
    const auto frame = quartered(200, 100);
    auto zoomed = take(0, MediaTransform::identity());
    // A full zoom on a click in the top-left corner crops into the top-left quarter.
    zoomed.clicks = {ClickEvent {"c", 1000, 10, 10, 1, 0, "single", std::nullopt, ZoomEdit {1.0, 800, "linear"}}};
    const auto at = 1.0;
    // The expected colours are worked out from the crop itself, taken at 1000 ms to match the draw
    // at 1.0 s, so the test does not fix the zoom's exact size.
    const auto crop = PictureZoom::crop(zoomed.clicks, 1000, 200, 100);
    ASSERT_TRUE(crop);
    const auto image = composed(over({zoomed}), at, {{&frame, {}, 0, 0}}, 200, 100);
    // Each output point shows the crop's point at the same fractions; y grows down in both.
    for (const auto& [x, y] : std::vector<std::pair<int, int>> {{2, 2}, {110, 60}, {190, 10}, {10, 90}}) {
        // Half a pixel is added to sample at the pixel's centre. With a crop of 100 by 50 at the
        // corner, x = 110 reads 110.5 / 200 * 100 = 55.25, which is in the red part.
        const double sourceX = crop->x + (x + 0.5) / 200.0 * crop->width;
        const double sourceY = crop->y + (y + 0.5) / 100.0 * crop->height;
        // The colours meet at x = 100 and y = 50. Points within one pixel of that border set
        // neither flag and go unchecked, as scaling may mix the colours there.
        const bool red = sourceX < 99 && sourceY < 49;
        const bool blue = sourceX > 101 || sourceY > 51;
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        if (red) {
            EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 0));
        }
        if (blue) {
            EXPECT_EQ(image.pixel(x, y), qRgb(0, 0, 255));
        }
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    // Without the click the same point (110, 60) is blue, so the zoom is what changed it.
    const auto plain = composed(over({take(0, {})}), at, {{&frame, {}, 0, 0}}, 200, 100);
    EXPECT_EQ(plain.pixel(110, 60), qRgb(0, 0, 255));
}

TEST(PlaybackOverlayCompositor, FadesDarkenTheWholeCanvasAndCaptionsFollowThePlacement)
{
    const auto frame = filled(200, 100, QColor(200, 200, 200));
    auto faded = take(0, MediaTransform::identity());
    // The ramp down runs from 0.5 s to its darkest point at 1.0 s. At 0.75 s it is half way, which
    // takes the grey from 200 to 100.
    MotionInstance transition {"t", "transition", "camera", 1000, "x", {}};
    transition.params.durationMs = 1000;
    transition.params.easing = "linear";
    faded.motion = {transition};
    // Half way into the ramp the fade is 0.5.
    const auto image = composed(over({faded}), 0.75, {{&frame, {}, 0, 0}}, 200, 100);
    EXPECT_NEAR(luma(image.pixel(100, 50)), 100, 2);
    const auto atOne = composed(over({faded}), 1.0, {{&frame, {}, 0, 0}}, 200, 100);
    EXPECT_NEAR(luma(atOne.pixel(100, 50)), 0, 1);
    // Program time before the clip's start counts as the take's first moment.
    faded.startMs = 3000;
    EXPECT_NEAR(luma(composed(over({faded}), 1.0, {{&frame, {}, 0, 0}}, 200, 100).pixel(100, 50)), 200, 1);

    // The take starts at x = 100 and is 200 wide, so 8 % in is x = 116: the point at 120 is in the
    // headline band, 105 still shows the plain take, and 50 lies outside it.
    auto captioned = take(0, MediaTransform::translation(100, 0));
    MotionInstance headline {"h", "headline", "caption", 1000, "x", {}};
    headline.params.text = "Hi";
    captioned.motion = {headline};
    const auto boxed = composed(over({captioned}), 1.0, {{&frame, MediaTransform::translation(100, 0), 0, 0}}, 400, 100);
    // The headline band starts 10 % down the take and 8 % in from its left, inside the placed take.
    EXPECT_LT(qRed(boxed.pixel(100 + 20, 15)), 100);
    EXPECT_EQ(boxed.pixel(50, 15), qRgb(0, 0, 0));
    EXPECT_EQ(boxed.pixel(100 + 5, 15), qRgb(200, 200, 200));
}

TEST(PlaybackOverlayCompositor, StillsAreFittedAndCentredAndUnreadableOnesAreSkipped)
{
    const auto still = TestHome::path() / "still.png";
    // Fitted to the canvas, the square grows to 1080 by 1080 and sits at x = 420 to 1500. That is
    // why row 2 is yellow at the middle while x = 100 is beside it.
    QImage square(10, 10, QImage::Format_RGB32);
    square.fill(Qt::yellow);
    ASSERT_TRUE(square.save(QString::fromStdString(still.string())));
    const auto damaged = TestHome::path() / "damaged.png";
    {
        // The inner block closes the file, so its bytes are written before the compositor tries to
        // read it.
        QFile file(QString::fromStdString(damaged.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const auto grey = filled(1920, 1080, QColor(90, 90, 90));
    OverlayPiece picture;
    picture.kind = "image";
    picture.source = still.string();
    auto image = composed(over({take(0, {}), picture}), 1, {{&grey, {}, 0, 0}});
    EXPECT_EQ(image.pixel(960, 540), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(960, 2), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(100, 540), qRgb(0, 0, 0)); // the still hides the take below
    picture.source = damaged.string();
    // A still that cannot be read must not hide the take either: the point that was black above
    // shows the take's grey.
    EXPECT_EQ(composed(over({take(0, {}), picture}), 1, {{&grey, {}, 0, 0}}).pixel(100, 540), qRgb(90, 90, 90));
}

} // namespace
} // namespace ostrel
