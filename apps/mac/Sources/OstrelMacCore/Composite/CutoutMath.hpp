// The pixel work behind the person cutout, over tightly packed BGRA byte lists (B, G, R, A, rows
// without gaps, straight alpha): applying a person mask with an edge-aware upsampling, feathering
// the edge, blurring, replacing or removing the background, gating the mask by threshold and edge,
// finding the silhouette's edge for the outline, painting the drop shadow and reading outline
// colours.
//
// Pure: no state, no locks, nothing throws; any thread. Functions defend themselves against bad
// sizes by leaving the pixels unchanged (or answering zeros) as each one says. Rounding is half
// away from zero throughout.
#pragma once

#include "Composite/CutoutLook.hpp"
#include "Composite/CutoutMask.hpp"
#include "Takes/BubbleShape.hpp"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ostrel::CutoutMath {

using Pixels = std::vector<std::uint8_t>;

inline constexpr std::uint8_t borderRed = 255;
inline constexpr std::uint8_t borderGreen = 255;
inline constexpr std::uint8_t borderBlue = 255;

// The camera picture prepared for the look: with the cutout on (and no removal) the mask applied
// and the edge feathered; with a background blurred, replaced by `replacement` (used only when it
// holds exactly width × height × 4 bytes, else a blur of 0.5) or removed; the picture unchanged
// when nothing applies, a size is bad, or the mask is plane while the cutout is off.
[[nodiscard]] Pixels prepareBackground(const Pixels& pixels, std::int64_t width, std::int64_t height,
    const CutoutLook& look, const CutoutMask& mask, const Pixels* replacement);
// With the look's cutout on: the mask applied, then the alpha feathered by the look's feather;
// otherwise the picture unchanged.
[[nodiscard]] Pixels prepare(Pixels pixels, std::int64_t width, std::int64_t height, const CutoutLook& look,
    const CutoutMask& mask);
// Multiplies every alpha by the mask (plane: nothing; absent: all alpha 0; a person mask of a bad
// size: all alpha 0), the mask upsampled by guidedUpsample when it is smaller than the picture in
// either direction, else by resample.
void apply(const CutoutMask& mask, Pixels& pixels, std::int64_t width, std::int64_t height);
// The mask resized bilinearly to width × height; zeros for bad sizes or a short mask.
[[nodiscard]] Pixels resample(const Pixels& mask, std::int64_t maskWidth, std::int64_t maskHeight,
    std::int64_t width, std::int64_t height);
// The mask enlarged to width × height along the edges of the BGRA `guide` (a guided filter on the
// mask's grid, radius 1, epsilon 0.0001); zeros for bad sizes or short inputs.
[[nodiscard]] Pixels guidedUpsample(const Pixels& mask, std::int64_t maskWidth, std::int64_t maskHeight,
    const Pixels& guide, std::int64_t width, std::int64_t height);
// Blurs the alpha channel by round(radius), at most 64; nothing below 0.5 or for bad sizes.
void featherPlane(Pixels& pixels, std::int64_t width, std::int64_t height, double radius);
// Two running-sum box passes (rows, then columns) of 2r + 1 samples, edges clamped, r at least 1.
void feather(Pixels& plane, std::int64_t width, std::int64_t height, std::int64_t radius);
// An opaque, blurred copy: a quarter size each way, two edge-clamped box passes of about 5 % of the
// height times the strength, and back. Strength 0 or less gives the picture back unchanged; not
// finite counts as 0.5, 1 or more as 1.
[[nodiscard]] Pixels blurred(const Pixels& pixels, std::int64_t width, std::int64_t height, double strength);

// The 0 ... 1 ramp of one mask alpha byte around the look's threshold.
[[nodiscard]] double shapeUnit(std::uint8_t alpha, const CutoutLook& look);
[[nodiscard]] std::uint8_t shapedAlpha(std::uint8_t alpha, const CutoutLook& look);
// The ramp times the feather opacity, as a byte.
[[nodiscard]] std::uint8_t gate(std::uint8_t alpha, const CutoutLook& look);
// The 256 values of gate() for one look, for per-pixel loops.
[[nodiscard]] std::array<std::uint8_t, 256> gateTable(const CutoutLook& look);

// The alpha of one pixel; 255 outside the picture or beyond the list.
[[nodiscard]] std::uint8_t alpha(const Pixels& pixels, std::int64_t width, std::int64_t height, std::int64_t x,
    std::int64_t y);
struct Footprint {
    bool edge = false;
    int alpha = 0;
    bool operator==(const Footprint&) const = default;
};
// The silhouette's inner rim: for each pixel whose shaped alpha is at least 128 with a left, right,
// upper or lower neighbour below 128, its shaped alpha; 0 elsewhere (width × height bytes, made in
// one pass). Pixels outside the picture count as 255, so its own border is never rim.
[[nodiscard]] Pixels rimAlphas(const Pixels& pixels, std::int64_t width, std::int64_t height, const CutoutLook& look);
// Whether the box [x0, x1) × [y0, y1) (clamped into the picture) holds rim pixels of rimAlphas(),
// and the largest shaped alpha among them.
[[nodiscard]] Footprint footprintBorder(const Pixels& rim, std::int64_t width, std::int64_t height, std::int64_t x0,
    std::int64_t y0, std::int64_t x1, std::int64_t y1);
// True within 3 pixels of a rectangle's edge.
[[nodiscard]] bool rectangleBorder(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height);

// The outline's thickness: 1 (cutout) or 3 for a width below 1 or not finite, else round(width)
// capped at 32.
[[nodiscard]] std::int64_t outlinePixels(double width, bool cutout);
// "#RRGGBB" (trimmed, one "#" dropped, six hexadecimal digits, a leading "+" taken) as red, green
// and blue; white for anything else.
[[nodiscard]] std::array<std::uint8_t, 3> outlineRGB(std::string_view text);

// Halves B, G and R of the canvas where the bubble's shape moved 6 pixels right and down falls
// outside the bubble itself; alpha untouched, never past the canvas.
void paintShadow(Pixels& canvas, std::int64_t canvasWidth, std::int64_t slotX, std::int64_t slotY,
    std::int64_t slotWidth, std::int64_t slotHeight, BubbleShape shape, double radius);

} // namespace ostrel::CutoutMath
