// The drawing of one program canvas: the screen, the camera and the second camera placed in the
// slots of the studio layout, each scaled by fit, fill or stretch (nearest neighbour, integer
// index arithmetic), the camera cut to its bubble shape with its outline, drop shadow, removed
// background or person cutout, and the cached outline mask of the cutout.
//
// Pictures are tightly packed BGRA (4 bytes a pixel, rows without gaps, top row first). Nothing
// here keeps state except the BorderStamp passed in; nothing throws; pixels outside the canvas
// are never written. The compositor calls these on its capture queues under its own lock.
#pragma once

#include "Composite/CutoutLook.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/FrameWindow.hpp"
#include "Studio/LayoutSlot.hpp"
#include "Studio/StudioLayout.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

// One picture of the frame path. Producers keep bytes.size() == width × height × 4.
struct ProgramFrame {
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;
};
using ProgramFrameRef = std::shared_ptr<const ProgramFrame>;

// The cutout outline mask of the last camera draw, one alpha a pixel of its drawn rectangle,
// with the description of what it was built for.
struct BorderStamp {
    std::string key;
    std::vector<std::uint8_t> alphas;
    std::int64_t builds = 0;
};

namespace ProgramCanvas {

// The program canvas at the display's size, opaque black where no source lies. With no camera,
// no second camera and a screen slot covering the whole canvas, the display itself comes back.
[[nodiscard]] ProgramFrameRef compose(const ProgramFrameRef& display, const ProgramFrame* camera,
    const ProgramFrame* secondCamera, StudioLayout layout, const FramePicture& picture, const CutoutLook& look,
    const std::string& borderToken, BorderStamp& borders, double bubbleX, double bubbleY, double bubbleSize,
    BubbleShape bubbleShape, const BubbleShapeLook::Paint& paint, bool keepFraction,
    std::optional<std::int64_t> bubbleSpan);

// Draws the whole frame into the slot, aspect kept: centred, or for the cutout shape resting on
// the slot's bottom. Nothing for a side under 1.
void blitFit(const ProgramFrame& frame, std::vector<std::uint8_t>& into, std::int64_t canvasWidth,
    const LayoutSlot& slot, const CutoutLook& look, const std::string& borderToken, BorderStamp& borders,
    BubbleShape shape, double radius);
// Covers the slot: with the given sample window, the whole frame stretched, or the largest window
// of the slot's aspect at the anchor. Nothing for a side under 1.
void blitFill(const ProgramFrame& frame, std::vector<std::uint8_t>& into, std::int64_t canvasWidth,
    const LayoutSlot& slot, FillCrop anchor, bool stretch, const CutoutLook& look, const std::string& borderToken,
    BorderStamp& borders, BubbleShape shape, const std::optional<FrameWindow>& sampleWindow, double radius);
// Copies the source window into the destination rectangle, whole pixels, block rows when the
// sizes match, else nearest neighbour; clipped to the canvas.
void copyPlain(const ProgramFrame& frame, std::vector<std::uint8_t>& into, std::int64_t canvasWidth,
    std::int64_t destX, std::int64_t destY, std::int64_t destWidth, std::int64_t destHeight, std::int64_t cropX,
    std::int64_t cropY, std::int64_t sampleWidth, std::int64_t sampleHeight);

// The window cut out; the frame itself for an empty window, one leaving the frame, or the whole.
[[nodiscard]] ProgramFrameRef crop(const ProgramFrameRef& frame, const FrameWindow& window);
// Opaque black.
[[nodiscard]] ProgramFrame blank(std::int64_t width, std::int64_t height);
// The frame cut to the fill aspect window of the picture (fill with a fixed aspect), else itself.
[[nodiscard]] ProgramFrameRef framed(const ProgramFrameRef& frame, const FramePicture& picture);
// A running maximum over 2·band − 1 pixels along rows, then columns; unchanged for a band under 2.
[[nodiscard]] std::vector<std::uint8_t> thicken(const std::vector<std::uint8_t>& alphas, std::int64_t width,
    std::int64_t height, std::int64_t band);

} // namespace ProgramCanvas
} // namespace ostrel
