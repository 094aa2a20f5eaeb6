// The rules of the floating desktop bubble. The camera is shown in the recording, the live stream
// and the studio's own stage, never as a window on the user's screens, so the window rule answers
// no for every state. Also the pixel crop the compositor uses when it copies the camera picture
// out for a bubble view, and how such a copy is drawn.
//
// Pure: nothing fails, any thread.
#pragma once

#include "Studio/BubbleShapeLook.hpp"
#include "Studio/FramePicture.hpp"
#include "Studio/FrameWindow.hpp"
#include "Studio/StudioLayout.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel::LiveBubble {

// How a copied camera image is drawn into its frame: covering it (cropped), whole inside it with
// bars, or scaled to its shape.
enum class Draw { fill, letterbox, stretch };
// Where such an image sits in its frame.
enum class PictureSeat { center, bottom };

inline constexpr bool drawsOnPhysicalDisplays = false;
inline constexpr std::string_view screenNote =
    "The camera is in the recording and the stream. It is not drawn on your screens.";

[[nodiscard]] bool showsWindow(bool enabled, bool cameraOn, bool bubbleHidden, StudioLayout layout, bool recording,
    bool publishing, bool hideWhileRecording);

struct Copy {
    std::vector<std::uint8_t> bytes;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const Copy&) const = default;
};

// The sample's rows of a BGRA picture; none when the sample leaves the picture or the byte count
// is not width × height × 4.
[[nodiscard]] std::optional<Copy> crop(const std::vector<std::uint8_t>& bgra, std::int64_t width, std::int64_t height,
    const FrameWindow& sample);

struct Sample {
    FrameWindow window;
    Draw draw = Draw::fill;
    bool operator==(const Sample&) const = default;
};

// The part of the camera picture to show in a bubble of slotWidth × slotHeight, and how to draw
// it: the whole picture for a cutout (letterboxed), for a fitted or stretched widescreen or
// portrait bubble and for a stretched round or square one; the zoomed and panned window of the
// look for the other round and square shapes; the fill crop otherwise.
[[nodiscard]] Sample cameraSample(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t slotWidth,
    std::int64_t slotHeight, FrameFit fit, FillCrop crop, BubbleShape shape, const BubbleShapeLook::Paint& paint);

[[nodiscard]] PictureSeat pictureSeat(BubbleShape shape, Draw draw);

// The size to draw an image of pixelWidth × pixelHeight at in a frame of the given size.
[[nodiscard]] std::pair<double, double> imagePointSize(std::int64_t pixelWidth, std::int64_t pixelHeight, Draw draw,
    std::pair<double, double> frame);

} // namespace ostrel::LiveBubble
