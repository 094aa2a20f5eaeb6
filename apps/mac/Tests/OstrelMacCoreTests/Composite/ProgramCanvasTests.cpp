/*
 * Checks how camera and screen pictures are drawn onto the program canvas: scaled to fit or to
 * fill a slot, clipped to a bubble shape, outlined, blended by alpha and composed into one frame.
 * Source frames carry known values, either their own coordinates or one solid colour, so a canvas
 * pixel shows where it came from. Each drawing test starts from a canvas of known bytes, draws
 * into it and reads pixels back through the helper at. The BorderStamp passed to the drawing calls
 * is the one state that outlives a draw, and the last test follows its reuse.
 */
#include "Composite/ProgramCanvas.hpp"

#include "Composite/CutoutMath.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ostrel {
namespace {

// A frame whose every pixel names its own column and row (B = x, G = y, R = 7, A = 255), so a
// drawn pixel tells which source pixel it came from.
ProgramFrame coordinates(std::int64_t width, std::int64_t height)
{
    ProgramFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytes.resize(static_cast<std::size_t>(width * height * 4));
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            std::uint8_t* p = frame.bytes.data() + (y * width + x) * 4;
            // The cast keeps the low byte, so column 420 is stored as 164.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    }
    return frame;
}

// Alpha is separate from the colour value, so a test can build a transparent picture that still
// has colour in it.
ProgramFrame solid(std::int64_t width, std::int64_t height, std::uint8_t value, std::uint8_t alpha = 255)
{
    ProgramFrame frame;
    frame.width = width;
    frame.height = height;
    frame.bytes.assign(static_cast<std::size_t>(width * height * 4), value);
    for (std::size_t i = 3; i < frame.bytes.size(); i += 4)
        frame.bytes[i] = alpha;
    return frame;
}

// Points at the four bytes of pixel (x, y). The range is not checked, and the pointer holds only
// until the canvas is resized or destroyed.
const std::uint8_t* at(const std::vector<std::uint8_t>& canvas, std::int64_t width, std::int64_t x, std::int64_t y)
{
    return canvas.data() + (y * width + x) * 4;
}

// Matches the pixels of ProgramCanvas::blank, which is how drawnRows tells bare canvas from
// picture. An opaque black source pixel would count as not drawn, so test frames need another
// colour.
bool isBlack(const std::uint8_t* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255;
}

// The rows the drawn picture covers in one column of the canvas.
std::pair<std::int64_t, std::int64_t> drawnRows(const std::vector<std::uint8_t>& canvas, std::int64_t width,
    std::int64_t height, std::int64_t column)
{
    // Both values stay -1 when nothing was drawn in the column. The pair is inclusive, and it does
    // not reveal a gap between the first and the last row.
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::int64_t y = 0; y < height; ++y) {
        if (!isBlack(at(canvas, width, column, y))) {
            if (first < 0)
                first = y;
            last = y;
        }
    }
    return {first, last};
}

TEST(ProgramCanvas, FitsAWideFrameIntoASquareSlotCentredOrOnTheBottomForTheCutout)
{
    const ProgramFrame frame = solid(1920, 1080, 200);
    const CutoutLook plain;
    struct Case {
        const char* label;
        BubbleShape shape;
        std::int64_t top;
    };
    // Scaled to 1000 columns, the frame has 562.5 rows, cut to 562. Centred, it starts at (1000 -
    // 562) / 2 = 219; the cutout starts at 1000 - 562 = 438, so that its last row is the slot's
    // bottom row, 999.
    for (const Case& c : {Case {"centred", BubbleShape::widescreen, 219}, Case {"cutout", BubbleShape::cutout, 438}}) {
        SCOPED_TRACE(c.label);
        // Each case needs a blank canvas, as rows left over from the first one would widen the
        // range found in the second.
        std::vector<std::uint8_t> canvas = ProgramCanvas::blank(1000, 1000).bytes;
        BorderStamp stamp;
        ProgramCanvas::blitFit(frame, canvas, 1000, {0, 0, 1000, 1000}, plain, "", stamp, c.shape, 0.22);
        EXPECT_EQ(drawnRows(canvas, 1000, 1000, 500), (std::pair<std::int64_t, std::int64_t> {c.top, c.top + 561}));
    }
}

TEST(ProgramCanvas, FillCutsTheLargestWindowOfTheSlotAtItsAnchor)
{
    struct Case {
        const char* label;
        std::int64_t width;
        std::int64_t height;
        FillCrop anchor;
        std::int64_t firstColumn;
        std::int64_t firstRow;
    };
    // A square window in a 1920 × 1080 frame is 1080 wide and leaves 840 columns spare, so the
    // centred one starts at 420. An anchor along the axis with no spare room acts as centre.
    const Case cases[] = {
        {"wide, centre", 1920, 1080, FillCrop::center, 420, 0},
        {"wide, left", 1920, 1080, FillCrop::left, 0, 0},
        {"wide, top acts as centre", 1920, 1080, FillCrop::top, 420, 0},
        {"tall, centre", 1080, 1920, FillCrop::center, 0, 420},
        {"tall, left acts as centre", 1080, 1920, FillCrop::left, 0, 420},
        {"tall, top", 1080, 1920, FillCrop::top, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Coordinates above 255 wrap in a byte; the first pixel's bytes still tell the window's start.
        const ProgramFrame frame = coordinates(c.width, c.height);
        std::vector<std::uint8_t> canvas = ProgramCanvas::blank(1000, 1000).bytes;
        BorderStamp stamp;
        ProgramCanvas::blitFill(frame, canvas, 1000, {0, 0, 1000, 1000}, c.anchor, false, CutoutLook {}, "", stamp,
            BubbleShape::widescreen, std::nullopt, 0.22);
        EXPECT_EQ(at(canvas, 1000, 0, 0)[0], static_cast<std::uint8_t>(c.firstColumn));
        EXPECT_EQ(at(canvas, 1000, 0, 0)[1], static_cast<std::uint8_t>(c.firstRow));
        // 1080 source pixels over 1000: the last drawn pixel is source 1079 past the start.
        EXPECT_EQ(at(canvas, 1000, 999, 999)[0], static_cast<std::uint8_t>(c.firstColumn + 1078));
    }
}

// Every covered pixel of a shaped, outlined bubble must end as the pixel rule says, whichever
// fast path drew it; every uncovered pixel stays as it was.
TEST(ProgramCanvas, OutlinedShapesMatchThePixelRuleEverywhere)
{
    // Red is 7 in every camera pixel, so the camera check below works wherever the crop lands.
    // Neither the canvas (33) nor the outline (255) has that red.
    const ProgramFrame camera = coordinates(320, 180);
    CutoutLook look;
    look.border = true;
    look.outlineColor = "#FF0080";
    look.outlineWidth = 4;
    struct Case {
        const char* label;
        BubbleShape shape;
        LayoutSlot slot;
        double radius;
    };
    // The third slot spans columns -30 to 69 and rows 120 to 219 of a 240 × 200 canvas, so canvas
    // column 0 is slot column 30. The shape has to be measured from the slot's own corner, not
    // from the part that is visible.
    const Case cases[] = {
        {"circle", BubbleShape::circle, {20, 10, 200, 100}, 0.22},
        {"rounded square", BubbleShape::roundedSquare, {5, 5, 150, 150}, 0.3},
        {"square hanging past the canvas", BubbleShape::square, {-30, 120, 100, 100}, 0.22},
        {"circle past the right edge", BubbleShape::circle, {200, 40, 100, 100}, 0.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::int64_t W = 240;
        const std::int64_t H = 200;
        std::vector<std::uint8_t> canvas = solid(W, H, 33).bytes;
        BorderStamp stamp;
        ProgramCanvas::blitFill(camera, canvas, W, c.slot, FillCrop::center, false, look, "", stamp, c.shape,
            std::nullopt, c.radius);
        // The width in the look is not used as it stands; the rule needs the same conversion to
        // pixels that the outline goes through.
        const std::int64_t inset = CutoutMath::outlinePixels(look.outlineWidth, false);
        int outlined = 0;
        for (std::int64_t y = 0; y < H; ++y) {
            for (std::int64_t x = 0; x < W; ++x) {
                const std::uint8_t* p = at(canvas, W, x, y);
                const std::int64_t sx = x - c.slot.x;
                const std::int64_t sy = y - c.slot.y;
                const bool inSlot = sx >= 0 && sy >= 0 && sx < c.slot.width && sy < c.slot.height;
                // The slot test comes first, so covers is asked only about points inside the slot.
                if (!inSlot || !BubbleShape::covers(sx, sy, c.slot.width, c.slot.height, c.shape, c.radius)) {
                    ASSERT_EQ(p[0], 33) << x << "," << y << " is outside the shape";
                    continue;
                }
                if (BubbleShape::onBorder(sx, sy, c.slot.width, c.slot.height, c.shape, c.radius, inset)) {
                    ++outlined;
                    // The colour #FF0080 in the canvas's byte order: blue, green, red, alpha.
                    ASSERT_EQ(std::vector<std::uint8_t>(p, p + 4), (std::vector<std::uint8_t> {0x80, 0x00, 0xFF, 255}))
                        << x << "," << y;
                    continue;
                }
                ASSERT_EQ(p[2], 7) << x << "," << y << " shows the camera";
            }
        }
        // Without this count the test would also pass if no pixel were ever taken for outline.
        EXPECT_GT(outlined, 0);
    }
}

TEST(ProgramCanvas, RemovedBackgroundBlendsByTheCameraAlphaWithTruncation)
{
    ProgramFrame camera = solid(10, 10, 200, 100);
    CutoutLook look;
    look.background = CameraBackground::removed();
    std::vector<std::uint8_t> canvas = solid(10, 10, 50).bytes;
    BorderStamp stamp;
    ProgramCanvas::blitFill(camera, canvas, 10, {0, 0, 10, 10}, FillCrop::center, false, look, "", stamp,
        BubbleShape::widescreen, std::nullopt, 0.22);
    // (200 × 100 + 50 × 155) / 255 = 109.8, truncated.
    EXPECT_EQ(std::vector<std::uint8_t>(canvas.begin(), canvas.begin() + 4), (std::vector<std::uint8_t> {108, 108, 108, 255}));
}

TEST(ProgramCanvas, ComposeReusesTheScreenAloneAndDrawsTheBubbleSlot)
{
    auto display = std::make_shared<const ProgramFrame>(solid(1920, 1080, 90));
    BorderStamp stamp;
    const BubbleShapeLook::Paint paint;
    const ProgramFrameRef alone = ProgramCanvas::compose(display, nullptr, nullptr, StudioLayout::pip, FramePicture {},
        CutoutLook {}, "", stamp, 1, 1, 0.22, BubbleShape::circle, paint, false, std::nullopt);
    // Compares addresses, not pixels: the very same frame object has to come back.
    EXPECT_EQ(alone.get(), display.get()) << "no copy without a camera";

    const ProgramFrame camera = solid(640, 360, 250);
    const ProgramFrameRef both = ProgramCanvas::compose(display, &camera, nullptr, StudioLayout::pip, FramePicture {},
        CutoutLook {}, "", stamp, 1, 1, 0.22, BubbleShape::circle, paint, false, std::nullopt);
    // The bubble must be drawn into a new frame, because display is shared and read again below.
    ASSERT_NE(both.get(), display.get());
    EXPECT_EQ(at(both->bytes, 1920, 10, 10)[0], 90);
    EXPECT_EQ(at(both->bytes, 1920, 1700, 900)[0], 250) << "inside the bottom-right bubble";
    EXPECT_EQ(at(display->bytes, 1920, 1700, 900)[0], 90) << "the screen frame is untouched";
}

TEST(ProgramCanvas, CropBlankAndThickenKeepTheirEdgeCases)
{
    auto frame = std::make_shared<const ProgramFrame>(coordinates(8, 6));
    // The window needs columns 6 to 9 but the frame ends at column 7, so the frame comes back
    // whole instead of a clipped piece.
    EXPECT_EQ(ProgramCanvas::crop(frame, {6, 0, 4, 4}).get(), frame.get()) << "a window leaving the frame";
    EXPECT_EQ(ProgramCanvas::crop(frame, {0, 0, 8, 6}).get(), frame.get()) << "the whole frame";
    const ProgramFrameRef cut = ProgramCanvas::crop(frame, {2, 1, 3, 2});
    EXPECT_EQ(std::pair(cut->width, cut->height), (std::pair<std::int64_t, std::int64_t> {3, 2}));
    // The first pixel still carries its source position, column 2 and row 1, which proves where
    // the cut began.
    EXPECT_EQ(cut->bytes[0], 2);
    EXPECT_EQ(cut->bytes[1], 1);

    EXPECT_EQ(ProgramCanvas::blank(1, 2).bytes, (std::vector<std::uint8_t> {0, 0, 0, 255, 0, 0, 0, 255}));

    const std::vector<std::uint8_t> dot {0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ProgramCanvas::thicken(dot, 5, 5, 1), dot) << "a band of 1 leaves the mask alone";
    // The dot at index 8 is column 3 of row 1; a band of 2 spreads its value over columns 2 to 4
    // and rows 0 to 2.
    const std::vector<std::uint8_t> widened = ProgramCanvas::thicken(dot, 5, 5, 2);
    EXPECT_EQ(widened, (std::vector<std::uint8_t> {0, 0, 9, 9, 9, 0, 0, 9, 9, 9, 0, 0, 9, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "one pixel on each side of (3, 1), clamped at the top";
}

TEST(ProgramCanvas, CutoutOutlineStampIsBuiltOncePerCameraPicture)
{
    // A person disc in the middle of the camera picture, transparent around it.
    ProgramFrame camera = solid(64, 64, 180, 0);
    // The opaque block covers columns and rows 16 to 47. Outside it the colour is still 180 with
    // alpha 0, so finding 180 there on the canvas would mean that alpha was ignored.
    for (std::int64_t y = 16; y < 48; ++y)
        for (std::int64_t x = 16; x < 48; ++x)
            camera.bytes[static_cast<std::size_t>((y * 64 + x) * 4 + 3)] = 255;
    CutoutLook look;
    look.cutout = true;
    look.border = true;
    look.outlineWidth = 2;
    // Declared outside the loop because it carries the built outline from one draw to the next,
    // while the canvas starts fresh each time.
    BorderStamp stamp;
    for (int draw = 0; draw < 2; ++draw) {
        std::vector<std::uint8_t> canvas = solid(64, 64, 10).bytes;
        ProgramCanvas::blitFit(camera, canvas, 64, {0, 0, 64, 64}, look, "1.1.0.0", stamp, BubbleShape::cutout, 0.22);
        // Camera, slot and canvas are all 64 × 64, so the coordinates agree and row 16 is the top
        // row of the opaque block.
        EXPECT_EQ(at(canvas, 64, 32, 16)[0], 255) << "the outline lies on the person's rim";
        EXPECT_EQ(at(canvas, 64, 32, 32)[0], 180) << "the person inside";
        EXPECT_EQ(at(canvas, 64, 2, 2)[0], 10) << "the background shows through";
    }
    EXPECT_EQ(stamp.builds, 1);
    std::vector<std::uint8_t> canvas = solid(64, 64, 10).bytes;
    // The camera bytes are the same as before; the changed key alone forces the rebuild.
    ProgramCanvas::blitFit(camera, canvas, 64, {0, 0, 64, 64}, look, "2.1.0.0", stamp, BubbleShape::cutout, 0.22);
    EXPECT_EQ(stamp.builds, 2) << "a new camera picture rebuilds it";
}

} // namespace
} // namespace ostrel
