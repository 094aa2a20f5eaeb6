// The model of the floating camera bubble's toolbar: its sixteen buttons with their titles and
// spoken labels, what a press does to the bubble's state, how the buttons wrap into rows, where
// the toolbar sits beside the bubble, when a pointer move is a click or a drag, and the two values
// it keeps per display in camera-bubbles.json ("cutout_quality" and "hidden"). The floating bubble
// and its toolbar are never shown on this system (shows() is false); the cutout quality is still
// restored per display and handed to the compositor.
//
// Pure but for the four file operations, which never throw: loads fall back to accurate and not
// hidden, saves return a message. Main thread for the file operations; the rest any thread.
#pragma once

#include "Studio/BubbleLayouts.hpp"
#include "Studio/BubbleShapeLook.hpp"
#include "Studio/CutoutQuality.hpp"
#include "Studio/StudioLayout.hpp"
#include "Takes/BubbleShape.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

class FileManager;

namespace LiveBubbleToolbar {

// In toolbar order; a control's tag is its position.
enum class Control {
    circle, round, square, cutout, smaller, size, larger, border, flip, hide, quality,
    topLeft, topRight, bottomLeft, bottomRight, reset
};

struct Spec {
    Control control = Control::circle;
    double width = 0; // points
    bool enabled = true; // whether a press does anything
    bool operator==(const Spec&) const = default;
};

// The bubble state the toolbar shows and changes.
struct Chrome {
    BubbleShape shape = BubbleShape::standard;
    double size = 0.22; // fraction of the frame width
    bool border = false;
    bool mirrored = false;
    bool hidden = false;
    CutoutQuality quality = CutoutQuality::standard;
    BubbleLayouts::Point point; // (0, 0) top left, (1, 1) bottom right
    bool operator==(const Chrome&) const = default;
};

struct Placed {
    Spec spec;
    double x = 0;
    double y = 0;
    bool operator==(const Placed&) const = default;
};

struct Layout {
    double width = 0;
    double height = 0;
    std::vector<Placed> placed; // in control order
    bool operator==(const Layout&) const = default;
};

// A corner in screen points, y upwards.
struct Origin {
    double x = 0;
    double y = 0;
    bool operator==(const Origin&) const = default;
};

inline constexpr double clickSlop = 4;
inline constexpr std::string_view title = "Live bubble toolbar";
inline constexpr std::string_view qualityTip =
    "Cutout detail. Fast is quicker. Medium is the default and is saved as balanced. Sharp follows the person more "
    "closely and is saved as accurate.";
inline constexpr std::string_view damaged = "The camera bubble file is damaged. It was left alone.";

// The sixteen buttons in control order; only the size read-out is not enabled.
[[nodiscard]] const std::array<Spec, 16>& specs();

// False for every input: the floating bubble is not shown on this system.
[[nodiscard]] bool shows(bool session, bool enabled, bool cameraOn, bool hidden, bool open, StudioLayout layout,
    bool recording, bool publishing);

// The control with the tag when its button is enabled; none for the size read-out and outside 0 ... 15.
[[nodiscard]] std::optional<Control> control(std::int64_t tag);
[[nodiscard]] Chrome applied(Control control, const Chrome& chrome);
[[nodiscard]] std::string buttonTitle(Control control, const Chrome& chrome);
[[nodiscard]] std::string_view accessibilityLabel(Control control);

// The buttons wrapped into rows for a display this wide (at least 360 points); the first row on top.
[[nodiscard]] Layout layout(double displayWidth);
// The toolbar's lower left corner: on the bubble's top edge, or below the bubble when it would
// pass the display's top; centred on the bubble and kept inside the display.
[[nodiscard]] Origin origin(double bubbleX, double bubbleY, double bubbleWidth, double bubbleHeight,
    double toolbarWidth, double toolbarHeight, double displayX, double displayY, double displayWidth,
    double displayHeight);

// A press that travelled at most clickSlop points is a click; a move of more is a drag.
[[nodiscard]] bool pressIsClick(double distance);
[[nodiscard]] bool reportsDrag(double dx, double dy);

// The paint the bubble takes when its shape changes: the arriving one, clamped.
[[nodiscard]] BubbleShapeLook::Paint adoptedPaint(const BubbleShapeLook::Paint& leaving,
    const BubbleShapeLook::Paint& arriving);

// Display 0 stands for display 1. Missing, damaged or unmatched rows give accurate and false.
[[nodiscard]] CutoutQuality loadQuality(std::uint32_t displayID, const std::filesystem::path& home,
    const FileManager& fileManager);
[[nodiscard]] bool loadHidden(std::uint32_t displayID, const std::filesystem::path& home, const FileManager& fileManager);
// None on success; `damaged` for a file that cannot be read (left as it was), "The camera bubble
// could not be saved." or the system's description otherwise.
[[nodiscard]] std::optional<std::string> saveQuality(CutoutQuality quality, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager);
[[nodiscard]] std::optional<std::string> saveHidden(bool hidden, std::uint32_t displayID,
    const std::filesystem::path& home, FileManager& fileManager);

} // namespace LiveBubbleToolbar
} // namespace ostrel
