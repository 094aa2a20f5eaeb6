/*
 * Translates layouts to three sets of strings (raw value, catalog name and page title) and turns
 * the first two back into layouts. Both lookups walk allCases and compare with the forward
 * mapping, so a new layout needs an entry in that array as well as in the three switches.
 */
#include "Studio/StudioLayout.hpp"

namespace ostrel {

std::optional<StudioLayout> StudioLayout::fromRawValue(std::string_view text)
{
    for (const Case layout : allCases) {
        if (StudioLayout(layout).rawValue() == text)
            return layout;
    }
    return std::nullopt;
}

std::optional<StudioLayout> StudioLayout::fromCatalogName(std::string_view text)
{
    for (const Case layout : allCases) {
        if (StudioLayout(layout).catalogName() == text)
            return layout;
    }
    // Falling back to the raw value lets "side_by_side" and "sideBySide" both give sideBySide. The
    // order of the two lookups cannot change the result, because a string found in both sets names
    // the same layout in each.
    return fromRawValue(text);
}

std::string_view StudioLayout::rawValue() const
{
    switch (m_case) {
    case pip: return "pip";
    case sideBySide: return "sideBySide";
    case full: return "full";
    case fullCamera: return "fullCamera";
    case threeWay: return "threeWay";
    case grid: return "grid";
    case presenterSlides: return "presenterSlides";
    case smart: return "smart";
    case custom: return "custom";
    }
    return "pip";
}

std::string_view StudioLayout::catalogName() const
{
    // Presets are stored with these strings, so changing one would leave rows already written with
    // a name that no longer matches.
    switch (m_case) {
    case pip: return "pip";
    case sideBySide: return "side_by_side";
    case full: return "full";
    case fullCamera: return "full_camera";
    case threeWay: return "three_way";
    case grid: return "grid";
    case presenterSlides: return "presenter_slides";
    case smart: return "smart";
    case custom: return "custom";
    }
    return "pip";
}

std::string_view StudioLayout::title() const
{
    switch (m_case) {
    case pip: return "Picture in picture";
    case sideBySide: return "Side by side";
    case full: return "Full";
    case fullCamera: return "Full camera";
    case threeWay: return "Three way";
    case grid: return "Grid";
    case presenterSlides: return "Presenter slides";
    case smart: return "Smart";
    case custom: return "Custom";
    }
    return "Picture in picture";
}

} // namespace ostrel
