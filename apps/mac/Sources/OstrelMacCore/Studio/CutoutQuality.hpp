// The level of detail of the person cutout: fast, balanced or accurate. The studio restores it per
// display from the camera bubble file and hands it to the compositor, whose person segmentation
// runs at the level of the same name. Plain values; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

class CutoutQuality {
public:
    enum Case : std::uint8_t { fast, balanced, accurate };

    constexpr CutoutQuality(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static constexpr std::array<Case, 3> allCases {fast, balanced, accurate};
    // A display without a stored quality, and the start value of the studio and the compositor.
    static constexpr Case standard = accurate;

    // The stored texts "fast", "balanced" and "accurate" exactly.
    [[nodiscard]] static std::optional<CutoutQuality> fromRawValue(std::string_view text);
    // Trimmed and lower-cased first, then the stored texts; the titles' words are not accepted.
    [[nodiscard]] static std::optional<CutoutQuality> parse(std::string_view text);

    [[nodiscard]] std::string_view rawValue() const;
    // "Fast cutout", "Medium cutout", "Sharp cutout".
    [[nodiscard]] std::string_view title() const;
    // The quality one press of the toolbar's quality button moves to, round the three.
    [[nodiscard]] CutoutQuality next() const;

private:
    Case m_case;
};

} // namespace ostrel
