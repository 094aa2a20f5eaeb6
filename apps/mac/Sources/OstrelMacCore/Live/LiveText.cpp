/*
 * Steps through bytes one UTF-8 sequence at a time, and trims or punctuates short texts. Both
 * UTF-8 functions advance by the length sequenceLength() reports and differ in what they do on 0:
 * the check stops, the repair writes U+FFFD and goes on.
 */
#include "Live/LiveText.hpp"

namespace ostrel {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there are not one.
static std::size_t sequenceLength(std::string_view bytes, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The second byte's range narrows for four leads: E0 and F0 would otherwise admit overlong
    // forms, ED surrogates, and F4 values above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
    // inside the view.
    if (i + length > bytes.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char c = at(i + k);
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xBF;
        if (c < min || c > max)
            return 0;
    }
    return length;
}

bool LiveText::isValidUTF8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string LiveText::replacingInvalidUTF8(std::string_view bytes)
{
    std::string result;
    result.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = sequenceLength(bytes, i);
        if (length == 0) {
            result += "\xEF\xBF\xBD";
            // Skipping a single byte saves a valid character behind a broken lead: E2 41 gives
            // U+FFFD and "A", while a cut-off E2 82 gives two U+FFFD.
            ++i;
        } else {
            result.append(bytes.substr(i, length));
            i += length;
        }
    }
    return result;
}

// The result points into `text`, so it must not outlive those bytes.
std::string_view LiveText::trimASCII(std::string_view text)
{
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string LiveText::sentence(std::string_view text)
{
    std::string shown(trimASCII(text));
    if (!shown.empty() && shown.back() != '.' && shown.back() != '!' && shown.back() != '?')
        shown += '.';
    return shown;
}

} // namespace ostrel
