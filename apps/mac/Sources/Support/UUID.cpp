/*
 * Writes 16 random bytes as a version 4 UUID and checks text for the 8-4-4-4-12 shape. The check
 * looks only at length, dashes and hex digits, so UUIDs of other versions pass too.
 */
#include "Support/UUID.hpp"

#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <random>
#include <string_view>

namespace ostrel {

std::string makeUUID()
{
    std::array<unsigned char, 16> bytes {};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device device;
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    // Byte 6 gets version 4 in its high half (0xAB becomes 0x4B), and byte 8 gets the variant bits
    // 10, so its first digit is 8, 9, A or B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text.push_back('-');
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

bool isUUID(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes 4, 6, 8 and 10 start at these offsets once earlier dashes are counted.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (text[i] == '-'))
            return false;
        if (!dash && !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

} // namespace ostrel
