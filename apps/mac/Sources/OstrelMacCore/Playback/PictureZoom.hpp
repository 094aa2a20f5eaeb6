// The geometry of the click zoom during playback: which recorded event's zoom is in force at a
// millisecond and how strong it is, the crop of the picture it shows (even sizes, kept inside the
// picture), that crop as a punch (scale and shift, independent of any view), and the affine that
// applies a punch to a drawing plane, for y-down and y-up planes. Exported movies draw the same
// curve through their own filter. Pure and allocation-free; any thread.
#pragma once

#include "Takes/ClickEvent.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ostrel {

// A crop as scale and shift: scaleX = full width ÷ crop width, shiftX = −crop left ÷ full width
// (never positive), the same for y from the top.
struct PicturePunch {
    double scaleX = 1;
    double scaleY = 1;
    double shiftX = 0;
    double shiftY = 0;

    [[nodiscard]] static PicturePunch identity() { return {}; }
    [[nodiscard]] bool showsFullFrame() const;

    bool operator==(const PicturePunch&) const = default;
};

// Where the whole picture is shown, in the surface's own coordinates.
struct PicturePlane {
    double minX = 0;
    double minY = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] double maxY() const { return minY + height; }
    bool operator==(const PicturePlane&) const = default;
};

// x' = x·scaleX + tx, y' = y·scaleY + ty.
struct PictureAffine {
    double scaleX = 1;
    double scaleY = 1;
    double tx = 0;
    double ty = 0;

    [[nodiscard]] std::pair<double, double> applied(double x, double y) const { return {x * scaleX + tx, y * scaleY + ty}; }
    bool operator==(const PictureAffine&) const = default;
};

namespace PictureZoom {

// A crop in pixels of the picture.
struct Crop {
    double x = 0;
    double y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Crop&) const = default;
};

// The winning event's position and its zoom amount (0 < amount ≤ 1).
struct Aim {
    double x = 0;
    double y = 0;
    double amount = 0;
    bool operator==(const Aim&) const = default;
};

// "linear" x, "ease-in" x², "ease-out" 1 − (1 − x)², any other text x²(3 − 2x); exact names.
[[nodiscard]] double eased(std::string_view easing, double x);

// The strongest zoom at `timeMs` (the earlier event keeps a tie); none below 0.001.
[[nodiscard]] std::optional<Aim> active(const std::vector<ClickEvent>& events, std::uint64_t timeMs);
// The zoom crop at `timeMs`, or none when no zoom is in force or the picture is under 2 × 2.
[[nodiscard]] std::optional<Crop> crop(const std::vector<ClickEvent>& events, std::uint64_t timeMs, int width, int height);
// The punch in force at `timeMs` for a picture of width × height pixels.
[[nodiscard]] PicturePunch punch(const std::vector<ClickEvent>& events, std::uint64_t timeMs, int width, int height);
// A crop as a punch against the real size; a crop of the whole picture from its corner is identity.
[[nodiscard]] PicturePunch punch(const Crop& rect, int width, int height);
// 2 × ⌊fraction × length ÷ 2⌋, at least 2 and at most `length`.
[[nodiscard]] int evenSpan(int length, double fraction);

// Where a point given as fractions of the full picture shows in the punched-in view.
[[nodiscard]] std::pair<double, double> placed(double x, double y, const PicturePunch& punch);
// The transform that makes the punch's crop fill `plane`; identity for a plane of 1 point or less.
[[nodiscard]] PictureAffine affine(const PicturePunch& punch, const PicturePlane& plane, bool yDown);

} // namespace PictureZoom
} // namespace ostrel
