/*
 * Hops from one top-level box header to the next, starting at byte 0, and remembers the offset up
 * to which the file is whole. whole() only reads and reports; cutToWhole() acts on that report and
 * truncates the file in place. Nothing locks the file, so it must not change between the walk and
 * the cut.
 */
#include "Platform/Media/MovieFragments.hpp"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <fstream>

namespace ostrel {

namespace fs = std::filesystem;

std::optional<MovieFragments::Whole> MovieFragments::whole(const fs::path& file)
{
    std::error_code error;
    const std::uint64_t size = fs::file_size(file, error);
    if (error)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    Whole found {.size = size};
    std::uint64_t at = 0;
    // True from a moof until its mdat. Meanwhile found.length lags behind at, so a walk that ends
    // here leaves the moof out too.
    bool fragmentOpen = false;
    while (at + 8 <= size) {
        std::array<unsigned char, 16> header {};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(header.data()), 8))
            break;
        std::uint64_t length = (std::uint64_t(header[0]) << 24) | (std::uint64_t(header[1]) << 16)
            | (std::uint64_t(header[2]) << 8) | header[3];
        if (length == 1) {
            // A size of 1 means the real one follows in 64 bits; this read continues right after
            // the first 8 bytes.
            if (at + 16 > size || !in.read(reinterpret_cast<char*>(header.data() + 8), 8))
                break;
            length = 0;
            for (std::size_t index = 8; index < 16; ++index)
                length = (length << 8) | header[index];
        }
        // A size of 0 ("to the end of the file") is never written into a recording's fragments,
        // and one below a header's own size is damage: either ends what can be trusted.
        if (length < 8 || length > size - at)
            break;
        const char* type = reinterpret_cast<const char*>(header.data() + 4);
        at += length;
        if (std::memcmp(type, "moof", 4) == 0) {
            fragmentOpen = true;
            continue;
        }
        if (std::memcmp(type, "mdat", 4) == 0) {
            if (fragmentOpen)
                ++found.fragments;
            fragmentOpen = false;
        } else if (fragmentOpen) {
            break; // a fragment's index with something else where its media belongs
        }
        // With 1000 bytes of index, a moof of 200 and an mdat of 5000 this becomes 6200, and a
        // second moof with a cut mdat leaves it there.
        found.length = at;
    }
    return found;
}

std::optional<std::string> MovieFragments::cutToWhole(const fs::path& file)
{
    const auto found = whole(file);
    if (!found)
        return fmt::format("{} cannot be read", file.filename().string());
    // Tested before the length, so an intact movie without fragments is reported too.
    if (found->fragments == 0)
        return fmt::format("{} holds no complete fragment", file.filename().string());
    if (found->length == found->size)
        return std::nullopt;
    std::error_code error;
    fs::resize_file(file, found->length, error);
    if (error)
        return fmt::format("{} cannot be cut back to its last whole fragment: {}", file.filename().string(), error.message());
    return std::nullopt;
}

} // namespace ostrel
