#include "Studio/StudioPresetEdit.hpp"

#include "Support/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ostrel {

std::string StudioPresetEdit::deviceID(std::string_view text)
{
    std::string cleaned = trimmed(text);
    if (cleaned.empty() || scalarCount(cleaned) > 256)
        return {};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(cleaned.data());
    const auto length = static_cast<std::int32_t>(cleaned.size());
    for (std::int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0 || u_charType(scalar) == U_CONTROL_CHAR)
            return {};
    }
    return cleaned;
}

} // namespace ostrel
