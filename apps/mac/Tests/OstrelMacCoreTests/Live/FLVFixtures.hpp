// Hand-built FLV elements for the relay and forwarder tests.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::flv {

// Emits the low bytes of value with the most significant first, so be(0x0102, 3) gives 00 01 02. A
// count of 0 gives an empty string.
inline std::string be(std::uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

inline std::string header(std::uint32_t offset = 9)
{
    std::string bytes = "FLV";
    bytes += char(1);
    bytes += char(0x05);
    bytes += be(offset, 4);
    // Pads up to the declared data offset, so a header with a larger offset stays consistent with
    // its own length field.
    bytes.resize(offset, '\0');
    return bytes + be(0, 4);
}

inline std::string tag(std::uint8_t type, std::uint32_t timestamp, const std::string& payload, std::uint32_t trailer = 0)
{
    std::string bytes;
    bytes += char(type);
    bytes += be(std::uint32_t(payload.size()), 3);
    // The low 24 bits go first and the top 8 follow: 0x01020304 is stored as 02 03 04 01.
    bytes += be(timestamp & 0xFFFFFF, 3);
    bytes += char(timestamp >> 24);
    bytes += be(0, 3);
    bytes += payload;
    // A trailer of 0 selects the correct size, payload plus the 11 header bytes; another value
    // forges a wrong one.
    return bytes + be(trailer ? trailer : std::uint32_t(payload.size() + 11), 4);
}

// The explicit lengths here and below keep the zero bytes, where a plain literal would end at the
// first one.
inline std::string metadata() { return tag(18, 0, std::string("\x02\x00\x0AonMetaData", 13).append("rest")); }
inline std::string videoSequence() { return tag(9, 0, std::string("\x17\x00\x00\x00\x00", 5) + "avcC"); }
inline std::string audioSequence() { return tag(8, 0, std::string("\xAF\x00\x12\x10", 4)); }
inline std::string keyframe(std::uint32_t ts) { return tag(9, ts, std::string("\x17\x01\x00\x00\x00", 5) + "IDR"); }
inline std::string interframe(std::uint32_t ts) { return tag(9, ts, std::string("\x27\x01\x00\x00\x00", 5) + "P"); }
inline std::string audio(std::uint32_t ts) { return tag(8, ts, std::string("\xAF\x01", 2) + "aac"); }

} // namespace ostrel::flv
