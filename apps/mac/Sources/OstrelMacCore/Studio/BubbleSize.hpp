// The rules of the camera bubble's size, a fraction of the program picture's width: its range,
// default and legacy value, the size buttons' steps, the label that shows it, and the resize grip
// that the stage preview draws on the bubble.
//
// Pure functions: nothing fails, any thread. SizeError is what BubbleSizeStore throws.
#pragma once

#include "Studio/LayoutSlot.hpp"
#include "Support/UserError.hpp"
#include "Takes/BubbleShape.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::BubbleSize {

inline constexpr double standard = 0.22;
inline constexpr double floor = 0.12;
inline constexpr double ceiling = 0.60;
inline constexpr double step = 0.02;
inline constexpr double legacyFraction = 0.28;
inline constexpr std::string_view smallerLabel = "Smaller";
inline constexpr std::string_view largerLabel = "Larger";
inline constexpr std::string_view finite = "camera size must be a finite number";
inline constexpr std::string_view damaged = "The camera bubble file is damaged. It was left alone.";

class SizeError : public UserError {
public:
    using UserError::UserError;
};

// The side of the bubble's picture on which the resize grip sits.
enum class GripEdge { right, left };

// The size the layout frames place: the legacy 0.28 passes through exactly (and stands for a
// non-finite size); anything else is limited to 0.12 ... 0.60.
[[nodiscard]] double placed(double size);
// Limited to 0.12 ... 0.60; a non-finite size is 0.22.
[[nodiscard]] double clamp(double size);
[[nodiscard]] double stepped(double size, double by);
// "22%": the limited size in whole percent, halves rounded away from zero.
[[nodiscard]] std::string percent(double size);

// The size while the grip is dragged from startViewX to viewX across a view viewWidth wide; a
// left-side grip grows the bubble when dragged leftwards.
[[nodiscard]] double resized(double start, double startViewX, double viewX, double viewWidth, GripEdge edge);

[[nodiscard]] GripEdge gripEdge(const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth,
    std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight);
// The grip's square in canvas pixels; none for a slot narrower or lower than 32 pixels. A cutout's
// grip sits in the corner of its picture nearest the canvas centre, every other in the slot's
// bottom-right corner.
[[nodiscard]] std::optional<LayoutSlot> resizeGrip(const LayoutSlot& slot, BubbleShape shape,
    std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight);
[[nodiscard]] bool resizes(double x, double y, const LayoutSlot& slot, BubbleShape shape, std::int64_t sourceWidth,
    std::int64_t sourceHeight, std::int64_t canvasWidth, std::int64_t canvasHeight);

} // namespace ostrel::BubbleSize
