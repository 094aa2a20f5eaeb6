// The six shapes of the camera bubble: their stored names, labels, the lenient parser for names
// typed or stored elsewhere, and the per-pixel mask of the bubble's box with its outline band.
//
// Pure value code: nothing throws, no state, any thread (the compositor calls the mask on its
// capture queues for every row of every program frame).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ostrel {

class BubbleShape {
public:
    enum Case : std::uint8_t { widescreen, square, roundedSquare, portrait, circle, cutout };

    constexpr BubbleShape(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static constexpr std::array<Case, 6> allCases {widescreen, square, roundedSquare, portrait, circle, cutout};
    static constexpr Case standard = widescreen; // the shape of a display with no stored shape
    static constexpr double roundRadius = 0.22;
    static constexpr std::string_view circleLabel = "Circle";
    static constexpr std::string_view roundLabel = "Round";
    static constexpr std::string_view squareLabel = "Square";
    static constexpr std::string_view cutoutLabel = "Cutout";
    static constexpr std::string_view unknown = "unknown camera shape";

    // Trimmed and lower-cased first, then the stored names and their aliases ("wide", "16:9",
    // "round", "rounded square", "1:1", "9:16", ...); none for anything else.
    [[nodiscard]] static std::optional<BubbleShape> parse(std::string_view text);
    // The six stored names exactly, with no trimming and no change of case.
    [[nodiscard]] static std::optional<BubbleShape> fromRawValue(std::string_view text);

    [[nodiscard]] std::string_view rawValue() const;
    [[nodiscard]] std::string_view label() const;
    // The shapes whose box is a square; exactly these remember their size and look.
    [[nodiscard]] bool occupiesSquare() const;
    [[nodiscard]] bool remembersItsSize() const { return occupiesSquare(); }

    // Whether the shape covers pixel (x, y) of a width × height box, tested at the pixel's centre.
    // Box shapes cover every pixel, inside the box or not; `radius` is the corner fraction of the
    // rounded square (non-finite: 0.22; capped at one half; positive gives at least one pixel).
    [[nodiscard]] static bool covers(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
        BubbleShape shape, double radius);
    // Whether a pixel lies in the outline band `inset` pixels wide (below 1 counts as 1) along the
    // shape's edge, measured along rows and columns; the box's edges always belong to it.
    [[nodiscard]] static bool onBorder(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
        BubbleShape shape, double radius, std::int64_t inset);
    // The closed range of columns of row y that covers() accepts, or none; agrees with covers()
    // pixel for pixel with O(log width) tests.
    [[nodiscard]] static std::optional<std::pair<std::int64_t, std::int64_t>> coveredColumns(std::int64_t y,
        std::int64_t width, std::int64_t height, BubbleShape shape, double radius);

private:
    Case m_case;
};

} // namespace ostrel
