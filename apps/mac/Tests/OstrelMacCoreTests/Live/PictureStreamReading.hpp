// Reads back what the program encoder session wrote to its child: the timed picture stream, one
// or more of them (a stream per child), as the pictures and the milliseconds each stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::fakes {

struct SentPicture {
    std::int64_t milliseconds = 0;
    std::string bytes;
};

namespace detail {

// One EBML number at `at`: an ID keeps its length marker, a size loses it; all bits set is
// "unknown" (returned as UINT64_MAX).
inline std::uint64_t ebmlNumber(std::string_view bytes, std::size_t& at, bool keepMarker)
{
    const auto lead = std::uint8_t(bytes.at(at));
    int length = 1;
    while (length < 8 && !(lead & (0x80 >> (length - 1))))
        ++length;
    std::uint64_t value = keepMarker ? lead : (lead & (0xFF >> length));
    bool allOnes = value == std::uint64_t(0xFF >> length);
    for (int i = 1; i < length; ++i) {
        const auto byte = std::uint8_t(bytes.at(at + std::size_t(i)));
        value = (value << 8) | byte;
        allOnes = allOnes && byte == 0xFF;
    }
    at += std::size_t(length);
    return !keepMarker && allOnes ? UINT64_MAX : value;
}

} // namespace detail

// Every complete picture in `bytes`, in order; a picture cut off at the end is left out.
inline std::vector<SentPicture> sentPictures(std::string_view bytes)
{
    std::vector<SentPicture> pictures;
    std::size_t at = 0;
    try {
        while (at < bytes.size()) {
            const auto id = detail::ebmlNumber(bytes, at, true);
            const auto size = detail::ebmlNumber(bytes, at, false);
            if (id == 0x18538067 && size == UINT64_MAX)
                continue; // the segment: its children follow
            if (size > bytes.size() - at)
                break;
            if (id == 0x1F43B675) {
                SentPicture picture;
                std::size_t inner = at;
                while (inner < at + size) {
                    const auto childID = detail::ebmlNumber(bytes, inner, true);
                    const auto childSize = detail::ebmlNumber(bytes, inner, false);
                    if (childID == 0xE7)
                        for (std::size_t i = 0; i < childSize; ++i)
                            picture.milliseconds = (picture.milliseconds << 8) | std::uint8_t(bytes[inner + i]);
                    if (childID == 0xA3)
                        picture.bytes = std::string(bytes.substr(inner + 4, childSize - 4));
                    inner += childSize;
                }
                pictures.push_back(std::move(picture));
            }
            at += size;
        }
    } catch (const std::out_of_range&) {
    }
    return pictures;
}

inline std::vector<SentPicture> sentPictures(const std::vector<std::string>& writes)
{
    std::string joined;
    for (const auto& write : writes)
        joined += write;
    return sentPictures(joined);
}

} // namespace ostrel::fakes
