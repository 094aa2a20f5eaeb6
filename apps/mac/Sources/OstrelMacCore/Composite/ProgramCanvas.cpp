/*
 * Builds the canvas from back to front: compose gets the slots from LayoutMath, then lays down the
 * screen, the camera's shadow, the camera and the second camera, each over what is already there.
 * blitFit and blitFill settle which source pixels go to which rectangle; a plain widescreen
 * picture then goes through copyPlain, and everything else is packed into a Blit and drawn row by
 * row by paint. A cutout with an outline also needs the mask from stampFor, which lives in the
 * caller's BorderStamp and is rebuilt when its key changes. That stamp is written without locking,
 * so one stamp must not serve two draws at once.
 */
#include "Composite/ProgramCanvas.hpp"

#include "Composite/CutoutMath.hpp"
#include "Studio/FrameFitMath.hpp"
#include "Studio/LayoutMath.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

namespace ostrel {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exact truncating x / 255 for x up to 255 × 255.
inline unsigned div255(unsigned x)
{
    // 32897 is 2^23 / 255 rounded up, so 254 gives 0 and 255 gives 1. The largest allowed input,
    // 65025, makes a product of about 2.14 billion, which still fits 32 unsigned bits; much larger
    // inputs would wrap.
    return (x * 32897U) >> 23;
}

// Round shapes are measured on the slot and need a table of covered columns. For the other shapes
// paint treats the whole drawn rectangle as covered.
bool isRound(BubbleShape shape)
{
    return shape == BubbleShape::circle || shape == BubbleShape::roundedSquare;
}

bool isBubbleLayout(StudioLayout layout)
{
    return layout == StudioLayout::pip || layout == StudioLayout::smart || layout == StudioLayout::custom;
}

// Both ends are inclusive, so {3, 7} covers five columns. The default {0, -1} is empty and stays
// empty when the same offset is taken from both ends, which paint relies on.
struct Run {
    std::int64_t first = 0;
    std::int64_t last = -1; // empty when last < first
};

// The covered columns of every row of a shape's box (the whole row for box shapes).
std::vector<Run> shapeRuns(std::int64_t width, std::int64_t height, BubbleShape shape, double radius)
{
    // Rows for which coveredColumns returns nothing keep the default empty run. A negative height
    // gives an empty table, not a huge allocation.
    std::vector<Run> runs(static_cast<std::size_t>(std::max<std::int64_t>(height, 0)));
    for (std::int64_t y = 0; y < height; ++y) {
        if (const auto run = BubbleShape::coveredColumns(y, width, height, shape, radius))
            runs[static_cast<std::size_t>(y)] = {run->first, run->second};
    }
    return runs;
}

// The part of a row's covered run that lies outside the outline band of inset t, as
// BubbleShape::onBorder draws it: the shapes are convex, so each row and each column of the box is
// covered along one run, and a pixel is inside the band exactly when one of its four neighbours
// t away is uncovered or it lies within t of the box's edge.
Run interiorRun(const std::vector<Run>& runs, std::int64_t y, std::int64_t width, std::int64_t height,
    std::int64_t t, bool round)
{
    const Run& row = runs[static_cast<std::size_t>(y)];
    // This test also keeps the look-ups at y - t and y + t below inside the table.
    if (y < t || y + t >= height || row.last < row.first)
        return {};
    // A covered row of 10 ... 29 with t = 2 shrinks to 12 ... 27. If the rows two above and two
    // below both cover 13 ... 26, the round case narrows it further to 13 ... 26, because a pixel
    // with an uncovered vertical neighbour belongs to the outline.
    Run inside {std::max(row.first + (round ? t : 0), t), std::min(row.last - (round ? t : 0), width - 1 - t)};
    if (round) {
        const Run& above = runs[static_cast<std::size_t>(y - t)];
        const Run& below = runs[static_cast<std::size_t>(y + t)];
        if (above.last < above.first || below.last < below.first)
            return {};
        inside.first = std::max({inside.first, above.first, below.first});
        inside.last = std::min({inside.last, above.last, below.last});
    }
    return inside;
}

// One source drawn into one rectangle of the canvas.
struct Blit {
    // The frame, canvas and look are held by reference and the stamp by pointer, so a Blit must
    // not outlive the call that builds it. The canvas must not be resized while one is in use.
    const ProgramFrame& frame;
    Bytes& canvas;
    std::int64_t canvasWidth = 0;
    // Taken from the buffer's size and not from a passed height, so the vertical clip in paint
    // follows the memory that is really there.
    std::int64_t canvasRows = 0;
    LayoutSlot rect; // where the picture is drawn
    std::vector<std::int64_t> columns; // source column of each drawn column
    std::vector<std::int64_t> rows; // source row of each drawn row
    LayoutSlot box; // the shape's own box: the slot for round shapes, else the drawn rectangle
    BubbleShape shape = BubbleShape::widescreen;
    double radius = BubbleShape::roundRadius;
    const CutoutLook& look;
    const Bytes* stamp = nullptr; // cutout outline alphas over the drawn rectangle
};

// True when neighbouring drawn columns read neighbouring source columns, as at unscaled width; a
// row span can then be moved with one memcpy. Zero or one column counts as contiguous.
bool contiguous(const std::vector<std::int64_t>& columns)
{
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (columns[i] != columns[i - 1] + 1)
            return false;
    }
    return true;
}

// Copies drawn columns [from, to] of row j from the source.
void copySpan(const Blit& blit, std::int64_t j, std::int64_t from, std::int64_t to, bool straight)
{
    // An empty span must stop here: the straight copy would turn a negative length into an
    // enormous unsigned size.
    if (to < from)
        return;
    const std::uint8_t* source = blit.frame.bytes.data() + blit.rows[static_cast<std::size_t>(j)] * blit.frame.width * 4;
    std::uint8_t* target = blit.canvas.data() + ((blit.rect.y + j) * blit.canvasWidth + blit.rect.x) * 4;
    if (straight) {
        std::memcpy(target + from * 4, source + blit.columns[static_cast<std::size_t>(from)] * 4,
            static_cast<std::size_t>(to - from + 1) * 4);
        return;
    }
    for (std::int64_t i = from; i <= to; ++i)
        std::memcpy(target + i * 4, source + blit.columns[static_cast<std::size_t>(i)] * 4, 4);
}

// An empty span writes nothing, so paint can call this for the outline on either side of a row
// without checking whether that side exists.
void fillSpan(const Blit& blit, std::int64_t j, std::int64_t from, std::int64_t to, const std::uint8_t (&pixel)[4])
{
    std::uint8_t* target = blit.canvas.data() + ((blit.rect.y + j) * blit.canvasWidth + blit.rect.x) * 4;
    for (std::int64_t i = from; i <= to; ++i)
        std::memcpy(target + i * 4, pixel, 4);
}

// The weight must be 0 ... 255, so that the sum stays within the range div255 handles. Colour 200
// over 100 at weight 128 gives (25600 + 12700) / 255 = 150. The colour is not premultiplied, and
// the target's alpha is forced to 255 to keep the canvas opaque.
void blend(std::uint8_t* target, const std::uint8_t* colour, unsigned weight)
{
    for (int c = 0; c < 3; ++c)
        target[c] = static_cast<std::uint8_t>(div255(colour[c] * weight + target[c] * (255 - weight)));
    target[3] = 255;
}

// Draws every covered pixel of the drawn rectangle that lies on the canvas, by the pixel rule.
void paint(const Blit& blit)
{
    const CutoutLook& look = blit.look;
    const bool round = isRound(blit.shape);
    const std::vector<Run> runs = round ? shapeRuns(blit.box.width, blit.box.height, blit.shape, blit.radius)
                                        : std::vector<Run> {};
    const std::array<std::uint8_t, 3> rgb = CutoutMath::outlineRGB(look.outlineColor);
    const std::uint8_t outline[4] = {rgb[2], rgb[1], rgb[0], 255};
    const bool removes = look.background.kind() == CameraBackground::Kind::remove;
    // Three ways through a row follow from these flags: plain copies one span, outlined copies an
    // inner span between two filled ones, and a removed background or a cutout has to decide pixel
    // by pixel because it depends on the source alpha.
    const bool plain = !look.cutout && !look.border && !removes;
    const bool outlined = !look.cutout && look.border && !removes;
    // An outline that is switched on is at least one pixel wide, even if its width rounds to
    // nothing.
    const std::int64_t inset = std::max<std::int64_t>(CutoutMath::outlinePixels(look.outlineWidth, false), 1);
    const bool straight = contiguous(blit.columns);
    // Indexed by a source pixel's alpha, this gives the blend weight of that pixel in a cutout.
    const auto gates = CutoutMath::gateTable(look);
    // The finite test comes first because clamp would let a NaN through. With opacity held to 0
    // ... 1, the outline weight computed from it cannot pass 255.
    const double opacity = std::isfinite(look.featherOpacity) ? std::clamp(look.featherOpacity, 0.0, 1.0) : 1.0;

    // Clip limits count drawn columns, not canvas columns. A rectangle at x = -10 starts at column
    // 10; one at x = 1900, 100 wide on a 1920 canvas, ends at column 19.
    const std::int64_t clipLeft = std::max<std::int64_t>(0, -blit.rect.x);
    const std::int64_t clipRight = std::min(blit.rect.width, blit.canvasWidth - blit.rect.x) - 1;
    for (std::int64_t j = 0; j < blit.rect.height; ++j) {
        const std::int64_t cy = blit.rect.y + j;
        if (cy < 0 || cy >= blit.canvasRows)
            continue;
        // The covered run in drawn coordinates, and the shape's box coordinates of this row.
        std::int64_t first = clipLeft;
        std::int64_t last = clipRight;
        const std::int64_t by = cy - blit.box.y;
        // A fitted picture can be narrower than its round slot, so the two coordinate systems
        // differ. With the rectangle at 140 and the box at 100 the offset is 40, and a box run of
        // 10 ... 80 becomes drawn columns -30 ... 40, then 0 ... 40 after clipping. For shapes
        // that are not round the offset is 0.
        const std::int64_t offset = blit.rect.x - blit.box.x; // drawn column i is box column i + offset
        if (round) {
            if (by < 0 || by >= blit.box.height)
                continue;
            const Run& run = runs[static_cast<std::size_t>(by)];
            first = std::max(first, run.first - offset);
            last = std::min(last, run.last - offset);
        }
        if (last < first)
            continue;
        if (plain) {
            copySpan(blit, j, first, last, straight);
            continue;
        }
        if (outlined) {
            Run inside;
            // The interior is worked out once a row, in box coordinates, which avoids asking
            // onBorder about each pixel. Rows inside the top or bottom band leave it empty.
            if (round)
                inside = interiorRun(runs, by, blit.box.width, blit.box.height, inset, true);
            else if (j >= inset && j + inset < blit.rect.height)
                inside = {inset, blit.rect.width - 1 - inset};
            const std::int64_t innerFirst = std::max(first, inside.first - offset);
            const std::int64_t innerLast = std::min(last, inside.last - offset);
            // No interior on this row, so all its visible part is outline. Past this test the
            // three spans below meet without gap or overlap and cover first ... last exactly.
            if (innerLast < innerFirst) {
                fillSpan(blit, j, first, last, outline);
                continue;
            }
            fillSpan(blit, j, first, innerFirst - 1, outline);
            copySpan(blit, j, innerFirst, innerLast, straight);
            fillSpan(blit, j, innerLast + 1, last, outline);
            continue;
        }
        const std::uint8_t* source = blit.frame.bytes.data() + blit.rows[static_cast<std::size_t>(j)] * blit.frame.width * 4;
        std::uint8_t* target = blit.canvas.data() + (cy * blit.canvasWidth + blit.rect.x) * 4;
        for (std::int64_t i = first; i <= last; ++i) {
            const std::uint8_t* s = source + blit.columns[static_cast<std::size_t>(i)] * 4;
            std::uint8_t* d = target + i * 4;
            if (!look.cutout) {
                // Round shapes are tested in box coordinates and the others in drawn ones,
                // matching the box each is measured on.
                const bool border = look.border
                    && (round ? BubbleShape::onBorder(i + offset, by, blit.box.width, blit.box.height, blit.shape,
                                    blit.radius, inset)
                              : BubbleShape::onBorder(i, j, blit.rect.width, blit.rect.height, blit.shape, blit.radius,
                                    inset));
                if (border) {
                    std::memcpy(d, outline, 4);
                } else if (removes) {
                    // The source alpha serves directly as the weight here, without the gate table:
                    // alpha 0 leaves the canvas as it was and 255 replaces it.
                    blend(d, s, s[3]);
                } else {
                    std::memcpy(d, s, 4);
                }
                continue;
            }
            if (look.border && blit.stamp) {
                // The mask is laid out over the drawn rectangle, so it is indexed with its width
                // and not with the canvas width.
                const std::uint8_t m = (*blit.stamp)[static_cast<std::size_t>(j * blit.rect.width + i)];
                if (m > 0) {
                    // A stamped pixel takes the outline only, and the camera picture is not drawn
                    // beneath it. A mask value of 200 at opacity 0.5 blends with weight 100; at
                    // opacity 0 the canvas stays visible there.
                    const auto weight = static_cast<unsigned>(std::round(m * opacity));
                    if (weight > 0)
                        blend(d, outline, weight);
                    continue;
                }
            }
            const unsigned g = gates[s[3]];
            if (g > 0)
                blend(d, s, g);
        }
    }
}

// fmt writes the shortest text that reads back as the same double, so two different settings
// cannot fall together in the cache key.
std::string decimal(double value)
{
    return fmt::format("{}", value);
}

// The cutout outline mask for one draw, reused while its key holds.
const Bytes& stampFor(BorderStamp& borders, const Blit& blit, const std::string& token, const char* mode,
    const FrameWindow& window, bool fill)
{
    // The key holds what shapes the mask. Position, outline colour and feather opacity are absent
    // because paint applies them, so moving the camera reuses the mask. The frame's pixels are not
    // in it either: the token has to change whenever they do, or an old outline is drawn. Returned
    // references point into the stamp and last until its next rebuild.
    const std::string key = fmt::format("{}|{}|{}|{}|{}|{}x{}|{}x{}|{},{},{},{}", token, mode, decimal(blit.look.edge),
        decimal(blit.look.threshold), decimal(blit.look.outlineWidth), blit.frame.width, blit.frame.height,
        blit.rect.width, blit.rect.height, window.x, window.y, window.width, window.height);
    if (borders.key == key && !borders.alphas.empty())
        return borders.alphas;
    const Bytes rim = CutoutMath::rimAlphas(blit.frame.bytes, blit.frame.width, blit.frame.height, blit.look);
    const std::int64_t w = blit.rect.width;
    const std::int64_t h = blit.rect.height;
    Bytes mask(static_cast<std::size_t>(w * h), 0);
    const std::int64_t fw = blit.frame.width;
    const std::int64_t fh = blit.frame.height;
    if (!fill) {
        // Each source pixel lands in the drawn pixel that samples it.
        for (std::int64_t v = 0; v < fh; ++v) {
            const std::int64_t j = std::min(v * h / fh, h - 1);
            for (std::int64_t u = 0; u < fw; ++u) {
                const std::uint8_t a = rim[static_cast<std::size_t>(v * fw + u)];
                const std::int64_t i = std::min(u * w / fw, w - 1);
                auto& m = mask[static_cast<std::size_t>(j * w + i)];
                // When shrinking, several source pixels fall on one drawn pixel: from 1920 to 480
                // columns, source columns 4 ... 7 all land in column 1. Keeping the largest alpha
                // stops a thin rim from being overwritten by an empty neighbour.
                m = std::max(m, a);
            }
        }
    } else {
        for (std::int64_t j = 0; j < h; ++j) {
            // Here each drawn pixel gathers the block of source pixels it stands for. With a
            // 400-wide window drawn 100 wide, column 3 spans source columns 12 up to 16. When
            // enlarging, the end can equal the start, so it is pushed at least one further to keep
            // the block from being empty.
            const std::int64_t y0 = window.y + j * window.height / h;
            const std::int64_t y1 = std::max(window.y + (j + 1) * window.height / h, y0 + 1);
            for (std::int64_t i = 0; i < w; ++i) {
                const std::int64_t x0 = window.x + i * window.width / w;
                const std::int64_t x1 = std::max(window.x + (i + 1) * window.width / w, x0 + 1);
                mask[static_cast<std::size_t>(j * w + i)]
                    = static_cast<std::uint8_t>(CutoutMath::footprintBorder(rim, fw, fh, x0, y0, x1, y1).alpha);
            }
        }
    }
    // The rim is thickened after scaling, so the band is counted in drawn pixels and does not
    // depend on the camera's resolution.
    borders.alphas = ProgramCanvas::thicken(mask, w, h, CutoutMath::outlinePixels(blit.look.outlineWidth, true));
    borders.key = key;
    ++borders.builds;
    return borders.alphas;
}

bool isPlainLook(const CutoutLook& look)
{
    return !look.cutout && !look.border && look.background.kind() != CameraBackground::Kind::remove;
}

// The slot's box for the shape: round shapes are measured on the slot, the others on the drawn
// rectangle.
LayoutSlot shapeBox(BubbleShape shape, const LayoutSlot& slot, const LayoutSlot& rect)
{
    return isRound(shape) ? slot : rect;
}

} // namespace

// Columns are clipped against the canvas only, not against the source, so the window must lie
// within the frame's width; blitFit and blitFill check that before calling. Source rows outside
// the frame are skipped.
void ProgramCanvas::copyPlain(const ProgramFrame& frame, Bytes& into, std::int64_t canvasWidth, std::int64_t destX,
    std::int64_t destY, std::int64_t destWidth, std::int64_t destHeight, std::int64_t cropX, std::int64_t cropY,
    std::int64_t sampleWidth, std::int64_t sampleHeight)
{
    if (canvasWidth <= 0 || destWidth <= 0 || destHeight <= 0 || sampleWidth <= 0 || sampleHeight <= 0)
        return;
    const std::int64_t rows = static_cast<std::int64_t>(into.size()) / (canvasWidth * 4);
    const std::int64_t left = std::max<std::int64_t>(0, -destX);
    const std::int64_t right = std::min(destWidth, canvasWidth - destX);
    if (right <= left)
        return;
    // Equal widths mean one source pixel for each drawn one, so the clipped part of a row moves as
    // a block even if the heights differ.
    const bool same = sampleWidth == destWidth;
    for (std::int64_t j = 0; j < destHeight; ++j) {
        const std::int64_t y = destY + j;
        if (y < 0 || y >= rows)
            continue;
        const std::int64_t sourceRow = cropY + (sampleHeight == destHeight ? j : std::min(j * sampleHeight / destHeight, sampleHeight - 1));
        if (sourceRow < 0 || sourceRow >= frame.height)
            continue;
        const std::uint8_t* source = frame.bytes.data() + (sourceRow * frame.width + cropX) * 4;
        std::uint8_t* target = into.data() + (y * canvasWidth + destX) * 4;
        if (same) {
            std::memcpy(target + left * 4, source + left * 4, static_cast<std::size_t>(right - left) * 4);
            continue;
        }
        for (std::int64_t k = left; k < right; ++k)
            std::memcpy(target + k * 4, source + std::min(k * sampleWidth / destWidth, sampleWidth - 1) * 4, 4);
    }
}

void ProgramCanvas::blitFit(const ProgramFrame& frame, Bytes& into, std::int64_t canvasWidth, const LayoutSlot& slot,
    const CutoutLook& look, const std::string& borderToken, BorderStamp& borders, BubbleShape shape, double radius)
{
    if (slot.width < 1 || slot.height < 1 || frame.width < 1 || frame.height < 1 || canvasWidth < 1)
        return;
    LayoutSlot rect = slot;
    // The aspects are compared by cross-multiplying, which avoids rounding. A 1920x1080 frame in a
    // 400x400 slot becomes 400x225, placed 87 below the slot's top when centred, or 175 below it
    // for the cutout shape. Equal aspects keep the whole slot.
    if (frame.height * slot.width < frame.width * slot.height) {
        rect.height = std::max<std::int64_t>(1, slot.width * frame.height / frame.width);
        rect.y = slot.y + (shape == BubbleShape::cutout ? std::max<std::int64_t>(0, slot.height - rect.height)
                                                         : (slot.height - rect.height) / 2);
    } else if (frame.height * slot.width > frame.width * slot.height) {
        rect.width = std::max<std::int64_t>(1, slot.height * frame.width / frame.height);
        rect.x = slot.x + (slot.width - rect.width) / 2;
    }
    const std::int64_t rows = static_cast<std::int64_t>(into.size()) / (canvasWidth * 4);
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= canvasWidth && rect.y + rect.height <= rows;
    // paint would yield the same pixels here, since both use the same index arithmetic; this path
    // only skips the tables.
    if (isPlainLook(look) && shape == BubbleShape::widescreen && inside) {
        copyPlain(frame, into, canvasWidth, rect.x, rect.y, rect.width, rect.height, 0, 0, frame.width, frame.height);
        return;
    }
    Blit blit {frame, into, canvasWidth, rows, rect, {}, {}, shapeBox(shape, slot, rect), shape, radius, look, nullptr};
    blit.columns.resize(static_cast<std::size_t>(rect.width));
    blit.rows.resize(static_cast<std::size_t>(rect.height));
    for (std::int64_t i = 0; i < rect.width; ++i)
        blit.columns[static_cast<std::size_t>(i)] = std::min(i * frame.width / rect.width, frame.width - 1);
    for (std::int64_t j = 0; j < rect.height; ++j)
        blit.rows[static_cast<std::size_t>(j)] = std::min(j * frame.height / rect.height, frame.height - 1);
    if (look.cutout && look.border)
        blit.stamp = &stampFor(borders, blit, borderToken, "fit", FrameWindow {0, 0, frame.width, frame.height}, false);
    paint(blit);
}

void ProgramCanvas::blitFill(const ProgramFrame& frame, Bytes& into, std::int64_t canvasWidth, const LayoutSlot& slot,
    FillCrop anchor, bool stretch, const CutoutLook& look, const std::string& borderToken, BorderStamp& borders,
    BubbleShape shape, const std::optional<FrameWindow>& sampleWindow, double radius)
{
    if (slot.width < 1 || slot.height < 1 || frame.width < 1 || frame.height < 1 || canvasWidth < 1)
        return;
    FrameWindow window {0, 0, frame.width, frame.height};
    // A given window overrides both the stretch and the anchor. It may reach past the frame.
    if (sampleWindow) {
        window = *sampleWindow;
    } else if (!stretch) {
        // A 1920x1080 frame for a square slot keeps a window 1080 wide, starting at 420, or at 0
        // for the left anchor. Taller frames lose height in the same way, with the top anchor
        // starting at 0. Equal aspects go to the second branch, where the division is exact and
        // the full frame remains.
        if (frame.height * slot.width < frame.width * slot.height) {
            window.width = std::min(frame.width, std::max<std::int64_t>(1, frame.height * slot.width / slot.height));
            window.x = anchor == FillCrop::left ? 0 : std::max<std::int64_t>(0, frame.width - window.width) / 2;
        } else {
            window.height = std::min(frame.height, std::max<std::int64_t>(1, frame.width * slot.height / slot.width));
            window.y = anchor == FillCrop::top ? 0 : std::max<std::int64_t>(0, frame.height - window.height) / 2;
        }
    }
    if (window.width < 1 || window.height < 1)
        return;
    const std::int64_t rows = static_cast<std::int64_t>(into.size()) / (canvasWidth * 4);
    const bool windowInside = window.x >= 0 && window.y >= 0 && window.x + window.width <= frame.width
        && window.y + window.height <= frame.height;
    if (isPlainLook(look) && shape == BubbleShape::widescreen && windowInside) {
        copyPlain(frame, into, canvasWidth, slot.x, slot.y, slot.width, slot.height, window.x, window.y, window.width,
            window.height);
        return;
    }
    Blit blit {frame, into, canvasWidth, rows, slot, {}, {}, slot, shape, radius, look, nullptr};
    blit.columns.resize(static_cast<std::size_t>(slot.width));
    blit.rows.resize(static_cast<std::size_t>(slot.height));
    for (std::int64_t i = 0; i < slot.width; ++i)
        blit.columns[static_cast<std::size_t>(i)]
            = std::clamp<std::int64_t>(window.x + i * window.width / slot.width, 0, frame.width - 1);
    for (std::int64_t j = 0; j < slot.height; ++j)
        blit.rows[static_cast<std::size_t>(j)]
            = std::clamp<std::int64_t>(window.y + j * window.height / slot.height, 0, frame.height - 1);
    if (look.cutout && look.border)
        blit.stamp = &stampFor(borders, blit, borderToken, stretch && !sampleWindow ? "stretch" : "fill", window, true);
    paint(blit);
}

ProgramFrameRef ProgramCanvas::crop(const ProgramFrameRef& frame, const FrameWindow& window)
{
    // Handing back the same shared frame saves a copy and is possible because its pixels are
    // const. A null frame comes back as null.
    if (!frame || window.width <= 0 || window.height <= 0 || window.x < 0 || window.y < 0
        || window.x + window.width > frame->width || window.y + window.height > frame->height
        || (window.width == frame->width && window.height == frame->height))
        return frame;
    auto cut = std::make_shared<ProgramFrame>();
    cut->width = window.width;
    cut->height = window.height;
    cut->bytes.resize(static_cast<std::size_t>(window.width * window.height * 4));
    for (std::int64_t y = 0; y < window.height; ++y)
        std::memcpy(cut->bytes.data() + y * window.width * 4,
            frame->bytes.data() + ((window.y + y) * frame->width + window.x) * 4, static_cast<std::size_t>(window.width) * 4);
    return cut;
}

ProgramFrame ProgramCanvas::blank(std::int64_t width, std::int64_t height)
{
    ProgramFrame frame;
    frame.width = std::max<std::int64_t>(width, 0);
    frame.height = std::max<std::int64_t>(height, 0);
    frame.bytes.assign(static_cast<std::size_t>(frame.width * frame.height * 4), 0);
    // Byte 3 of each pixel is its alpha; the colour bytes stay 0. Negative sizes were raised to 0
    // above, giving an empty picture.
    for (std::size_t i = 3; i < frame.bytes.size(); i += 4)
        frame.bytes[i] = 255;
    return frame;
}

ProgramFrameRef ProgramCanvas::framed(const ProgramFrameRef& frame, const FramePicture& picture)
{
    if (!frame || picture.fit != FrameFit::fill || picture.aspect == FillAspect::source)
        return frame;
    // The copy is made only if the aspect window is a true part of the frame; crop returns the
    // frame itself otherwise.
    return crop(frame, FrameFitMath::aspectWindow(frame->width, frame->height, picture.aspect, picture.crop));
}

// The running maximum of a line of `count` samples `step` apart over offsets −reach ... reach.
static void maximumLine(const std::uint8_t* source, std::uint8_t* target, std::int64_t count, std::int64_t step,
    std::int64_t reach)
{
    std::deque<std::int64_t> best; // indices of decreasing values
    std::int64_t next = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t end = std::min(count - 1, i + reach);
        for (; next <= end; ++next) {
            // A sample no larger than a newer one can never be the maximum again, because the
            // newer one stays in range longer.
            while (!best.empty() && source[best.back() * step] <= source[next * step])
                best.pop_back();
            best.push_back(next);
        }
        // The queue cannot run empty here: the last index pushed is never below i, provided the
        // reach is not negative.
        while (best.front() < i - reach)
            best.pop_front();
        target[i * step] = source[best.front() * step];
    }
}

Bytes ProgramCanvas::thicken(const Bytes& alphas, std::int64_t width, std::int64_t height, std::int64_t band)
{
    if (band < 2 || width <= 0 || height <= 0 || alphas.size() < static_cast<std::size_t>(width * height))
        return alphas;
    // The maximum over a square equals a row pass followed by a column pass. With band 3 the reach
    // is 2, so a single alpha of 200 grows into a 5x5 square of 200.
    Bytes across(alphas.size());
    for (std::int64_t y = 0; y < height; ++y)
        maximumLine(alphas.data() + y * width, across.data() + y * width, width, 1, band - 1);
    Bytes out(alphas.size());
    for (std::int64_t x = 0; x < width; ++x)
        maximumLine(across.data() + x, out.data() + x, height, width, band - 1);
    return out;
}

ProgramFrameRef ProgramCanvas::compose(const ProgramFrameRef& display, const ProgramFrame* camera,
    const ProgramFrame* secondCamera, StudioLayout layout, const FramePicture& picture, const CutoutLook& look,
    const std::string& borderToken, BorderStamp& borders, double bubbleX, double bubbleY, double bubbleSize,
    BubbleShape bubbleShape, const BubbleShapeLook::Paint& paint, bool keepFraction,
    std::optional<std::int64_t> bubbleSpan)
{
    // The display must not be null: it sets the canvas size and is read before any check. Both
    // cameras may be null.
    const std::int64_t width = display->width;
    const std::int64_t height = display->height;
    const LayoutFrames slots = LayoutMath::frames(layout, width, height, camera ? camera->width : 0,
        camera ? camera->height : 0, camera != nullptr, bubbleX, bubbleY, bubbleSize, bubbleShape, keepFraction,
        bubbleSpan, paint.radius);
    const LayoutSlot whole {0, 0, width, height};
    if (!camera && !secondCamera && slots.screen == whole)
        return display;

    // The chosen bubble shape counts only in the bubble layouts; elsewhere the camera is drawn as
    // a plain rectangle.
    const BubbleShape shape = camera && isBubbleLayout(layout) ? bubbleShape : BubbleShape(BubbleShape::widescreen);
    auto canvas = std::make_shared<ProgramFrame>();
    canvas->width = width;
    canvas->height = height;
    // A screen slot over the whole canvas overwrites every pixel, so it starts as the screen.
    if (slots.screen == whole)
        canvas->bytes = display->bytes;
    else
        canvas->bytes = blank(width, height).bytes;
    Bytes& into = canvas->bytes;

    const CutoutLook plain = CutoutLook::plain();
    // The screen and second camera get a throwaway stamp, so drawing them cannot displace the
    // camera's cached outline.
    BorderStamp unused;
    const auto drawPlain = [&](const ProgramFrame& frame, const LayoutSlot& slot) {
        if (picture.fit == FrameFit::fit)
            blitFit(frame, into, width, slot, plain, "", unused, BubbleShape::widescreen, BubbleShape::roundRadius);
        else
            blitFill(frame, into, width, slot, picture.crop, picture.fit == FrameFit::stretch, plain, "", unused,
                BubbleShape::widescreen, std::nullopt, BubbleShape::roundRadius);
    };
    if (slots.screen && slots.screen != whole)
        drawPlain(*display, *slots.screen);

    if (camera && slots.camera) {
        const LayoutSlot& slot = *slots.camera;
        const bool boxed = shape == BubbleShape::square || shape == BubbleShape::roundedSquare || shape == BubbleShape::circle;
        FrameFit mode = picture.fit;
        std::optional<FrameWindow> window;
        if (boxed) {
            // Fitting would leave part of the bubble uncovered, so a boxed shape turns fit into
            // fill. Stretch is kept, unless the zoom window below takes its place in blitFill.
            mode = picture.fit == FrameFit::fit ? FrameFit::fill : picture.fit;
            if (BubbleShapeLook::zooms(paint, /*includeScale=*/true))
                window = BubbleShapeLook::pictureWindow(camera->width, camera->height, slot.width, slot.height,
                    paint.crop, paint.scale, paint.panX, paint.panY);
        } else if (shape == BubbleShape::cutout) {
            // The cutout shape shows the whole camera frame whatever fit the picture asks for.
            mode = FrameFit::fit;
        }
        const double radius = shape == BubbleShape::roundedSquare ? paint.radius : BubbleShape::roundRadius;
        // The shadow has to be painted before the camera, which then covers its middle.
        if (look.shadow && !look.cutout) {
            LayoutSlot shadow = slot;
            if (picture.fit == FrameFit::fit && !boxed && camera->width > 0 && camera->height > 0) {
                const std::int64_t w = slot.width;
                const std::int64_t h = slot.height;
                // For a widescreen camera this repeats the rectangle blitFit will use, so the
                // shadow follows the picture and not the empty bars. A 1280x720 camera in a
                // 640x640 slot gives a shadow 360 high, moved down by 140.
                if (w * camera->height < h * camera->width) {
                    shadow.height = std::max<std::int64_t>(1, w * camera->height / camera->width);
                    shadow.y += std::max<std::int64_t>(0, (h - shadow.height) / 2);
                } else if (h * camera->width < w * camera->height) {
                    shadow.width = std::max<std::int64_t>(1, h * camera->width / camera->height);
                    shadow.x += std::max<std::int64_t>(0, (w - shadow.width) / 2);
                }
            }
            CutoutMath::paintShadow(into, width, shadow.x, shadow.y, shadow.width, shadow.height, shape, radius);
        }
        if (mode == FrameFit::fit)
            blitFit(*camera, into, width, slot, look, borderToken, borders, shape, radius);
        else
            blitFill(*camera, into, width, slot, picture.crop, mode == FrameFit::stretch, look, borderToken, borders,
                shape, window, radius);
    }
    // Drawn last, so it lies over the camera wherever their slots overlap.
    if (secondCamera && slots.secondCamera)
        drawPlain(*secondCamera, *slots.secondCamera);
    return canvas;
}

} // namespace ostrel
