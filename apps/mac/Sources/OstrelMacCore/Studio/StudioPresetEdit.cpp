#include "Studio/StudioPresetEdit.hpp"

#include "Support/Text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace ostrel {

static bool hasControlCharacter(std::string_view text)
{
    std::int32_t index = 0;
    const auto size = static_cast<std::int32_t>(text.size());
    while (index < size) {
        UChar32 codePoint = 0;
        U8_NEXT(text.data(), index, size, codePoint);
        if (codePoint < 0 || u_charType(codePoint) == U_CONTROL_CHAR)
            return true;
    }
    return false;
}

std::string StudioPresetEdit::deviceID(std::string_view id)
{
    std::string cleaned = trimmed(id);
    if (cleaned.empty() || scalarCount(cleaned) > 256 || hasControlCharacter(cleaned))
        return {};
    return cleaned;
}

} // namespace ostrel
