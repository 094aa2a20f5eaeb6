// The camera bubble's look: how the camera picture is zoomed and panned inside the bubble, how
// round the rounded square's corners are, and how the person cutout is feathered, edged and
// shadowed. Every look passes clamp before it is used or stored.
//
// Pure: nothing fails, no state, any thread.
#pragma once

#include "Studio/FrameWindow.hpp"
#include "Takes/BubbleShape.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::BubbleShapeLook {

struct Paint {
    double crop = 1;
    double scale = 1;
    double panX = 0;
    double panY = 0;
    double radius = 0.22;
    double feather = 0;
    double featherOpacity = 1;
    double edge = 0.35;
    double threshold = 0.45;
    bool shadow = false;

    // Doubles compare as numbers: a NaN equals nothing, 0 equals -0.
    bool operator==(const Paint&) const = default;
};

// The look's fields, by the keys the shape book stores them under.
enum class Field { crop, scale, panX, panY, radius, feather, featherOpacity, edge, threshold, shadow };
[[nodiscard]] std::string_view rawValue(Field field);

inline constexpr std::string_view cropLabel = "Crop";
inline constexpr std::string_view scaleLabel = "Scale";
inline constexpr std::string_view panXLabel = "Pan X";
inline constexpr std::string_view panYLabel = "Pan Y";
inline constexpr std::string_view cornersLabel = "Corners";
inline constexpr std::string_view featherLabel = "Feather";
inline constexpr std::string_view opacityLabel = "Opacity";
inline constexpr std::string_view edgeLabel = "Edge";
inline constexpr std::string_view thresholdLabel = "Threshold";

[[nodiscard]] Paint standard(BubbleShape shape);
// Non-finite values become the defaults, then each value is held to its range.
[[nodiscard]] Paint clamp(const Paint& paint);

[[nodiscard]] bool showsCrop(BubbleShape shape);
[[nodiscard]] bool showsPan(BubbleShape shape);
[[nodiscard]] bool showsCorners(BubbleShape shape);
[[nodiscard]] bool showsCutout(BubbleShape shape);

// Whether the look zooms or pans by 0.001 or more (the scale counted only with includeScale).
[[nodiscard]] bool zooms(const Paint& paint, bool includeScale);

// The part of the camera picture that fills the bubble's box when the look zooms and pans: the
// largest window of the box's aspect, centred, divided by the zoom and never leaving the source;
// a pan of ±1 moves it by half of the free room.
[[nodiscard]] FrameWindow pictureWindow(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t slotWidth,
    std::int64_t slotHeight, double crop, double scale, double panX, double panY);

// The side of the cutout's square canvas as a fraction of the frame's width: the bubble size
// times the look's scale, never taller than the frame.
[[nodiscard]] double cutoutCanvasSize(double size, double scale, std::int64_t frameWidth, std::int64_t frameHeight);

// A JSON number as a double (a Boolean as 1 or 0); anything else none.
[[nodiscard]] std::optional<double> number(const nlohmann::json* value);
// The look stored in an object under the field keys, each missing or unreadable field taken from
// the fallback; clamped.
[[nodiscard]] Paint reading(const nlohmann::json& dictionary, const Paint& fallback);

} // namespace ostrel::BubbleShapeLook
