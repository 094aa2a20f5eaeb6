#include "Composite/CutoutMath.hpp"

#include "Support/Text.hpp"

#include <charconv>
#include <string>

namespace ostrel {

std::array<std::uint8_t, 3> CutoutMath::outlineRGB(std::string_view text)
{
    const std::string colour = trimmed(text);
    std::string_view digits = colour;
    if (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    const std::array<std::uint8_t, 3> white {255, 255, 255};
    if (digits.size() != 6)
        return white;
    for (const char c : digits) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return white;
    }
    std::uint32_t value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value)};
}

} // namespace ostrel
