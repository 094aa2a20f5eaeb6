/*
 * Converts the quality levels to stored texts and titles, and reads them back. parse normalises
 * its input and passes it to fromRawValue, which compares it with rawValue of each case, so the
 * stored spelling lives in one switch.
 */
#include "Studio/CutoutQuality.hpp"

#include "Support/Text.hpp"

#include <string>

namespace ostrel {

std::optional<CutoutQuality> CutoutQuality::fromRawValue(std::string_view text)
{
    for (const Case quality : allCases) {
        if (CutoutQuality(quality).rawValue() == text)
            return quality;
    }
    return std::nullopt;
}

std::optional<CutoutQuality> CutoutQuality::parse(std::string_view text)
{
    return fromRawValue(lowercased(trimmed(text)));
}

std::string_view CutoutQuality::rawValue() const
{
    switch (m_case) {
    case fast: return "fast";
    case balanced: return "balanced";
    case accurate: return "accurate";
    }
    // Reached only by a value outside the enum; it falls back to the standard level.
    return "accurate";
}

std::string_view CutoutQuality::title() const
{
    switch (m_case) {
    case fast: return "Fast cutout";
    case balanced: return "Medium cutout";
    case accurate: return "Sharp cutout";
    }
    return "Sharp cutout";
}

CutoutQuality CutoutQuality::next() const
{
    switch (m_case) {
    case fast: return balanced;
    case balanced: return accurate;
    case accurate: return fast;
    }
    return fast;
}

} // namespace ostrel
