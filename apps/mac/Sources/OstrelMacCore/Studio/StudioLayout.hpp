// The layouts a studio can show, with the names presets and the catalog store them by and the
// titles the pages list. Pure values; nothing throws; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

class StudioLayout {
public:
    enum Case : std::uint8_t { pip, sideBySide, full, fullCamera, threeWay, grid, presenterSlides, smart, custom };

    constexpr StudioLayout(Case value) : m_case(value) {}
    constexpr operator Case() const { return m_case; }

    static constexpr std::array<Case, 9> allCases {
        pip, sideBySide, full, fullCamera, threeWay, grid, presenterSlides, smart, custom};

    // The raw values exactly ("sideBySide", ...); none for anything else.
    [[nodiscard]] static std::optional<StudioLayout> fromRawValue(std::string_view text);
    // The catalog name or the raw value of a layout, exactly and case-sensitively.
    [[nodiscard]] static std::optional<StudioLayout> fromCatalogName(std::string_view text);

    [[nodiscard]] std::string_view rawValue() const;
    [[nodiscard]] std::string_view id() const { return rawValue(); }
    [[nodiscard]] std::string_view catalogName() const;
    [[nodiscard]] std::string_view title() const;

private:
    Case m_case;
};

} // namespace ostrel
