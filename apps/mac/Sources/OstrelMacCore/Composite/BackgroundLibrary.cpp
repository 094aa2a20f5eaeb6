/*
 * Stores imported background images under names made from their content and turns them into opaque
 * pictures of a requested size. An import checks the name, size and content before it writes, then
 * drops cached pictures of that id. A decode checks the id and the file, tries the cache, and
 * otherwise reads, decodes, scales, crops and flattens the image. The id format ties both halves
 * together: what an import returns is what the lookup accepts.
 */
#include "Composite/BackgroundLibrary.hpp"

#include "Platform/Media/ImageDecoder.hpp"
#include "Platform/VirtualCamera/PixelImage.hpp"
#include "Support/AtomicFile.hpp"
#include "Support/FileManager.hpp"
#include "Support/Text.hpp"

#include <fmt/format.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

constexpr std::array<std::string_view, 5> acceptedExtensions {"png", "jpg", "jpeg", "heic", "tiff"};
// The grey under every picture, 0.12 of white.
constexpr std::uint8_t underGrey = 31;

// Compares exactly, so the caller passes the extension in lower case and without its dot.
bool isAccepted(std::string_view extension)
{
    return std::find(acceptedExtensions.begin(), acceptedExtensions.end(), extension) != acceptedExtensions.end();
}

// Each result is also an accepted extension, so the lookup recognises every id an import makes.
// HEIF shares "heic" with HEIC.
std::string_view extensionFor(ImageDecoder::ImageType type)
{
    switch (type) {
    case ImageDecoder::ImageType::png: return "png";
    case ImageDecoder::ImageType::jpeg: return "jpg";
    case ImageDecoder::ImageType::tiff: return "tiff";
    case ImageDecoder::ImageType::heic:
    case ImageDecoder::ImageType::heif: return "heic";
    }
    return "png";
}

// None when the file cannot be opened or a read fails (the stream's buffer throws on an I/O error,
// and decoding must not throw on the compositor's camera queue).
std::optional<std::vector<std::uint8_t>> readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    try {
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

// A regular file this process may open for reading, asked without opening it.
bool isReadable(const fs::path& file)
{
    // The error code overload keeps a failed query from throwing; it simply reads as not a regular
    // file.
    std::error_code error;
    return fs::is_regular_file(file, error) && ::access(file.c_str(), R_OK) == 0;
}

std::string hexDigest(const std::vector<std::uint8_t>& bytes)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(bytes.data(), bytes.size(), digest.data());
    std::string hex;
    hex.reserve(digest.size() * 2);
    // Two digits per byte keep leading zeros, so byte 10 gives "0a" and the digest is always 64
    // characters, the length the lookup requires.
    for (const unsigned char byte : digest)
        hex += fmt::format("{:02x}", byte);
    return hex;
}

// The decoded image scaled to cover width × height, centred and cropped, over the grey.
std::optional<std::vector<std::uint8_t>> covered(const ImageDecoder::Image& image, std::int64_t width, std::int64_t height)
{
    // The larger ratio fills both sides and leaves the excess to crop. A 1024 × 768 image for 1024
    // × 512 has ratios 1 and 0.67, so it stays 1024 × 768 and loses 128 rows at the top and 128 at
    // the bottom.
    const double scale = std::max(static_cast<double>(width) / static_cast<double>(image.width),
        static_cast<double>(height) / static_cast<double>(image.height));
    // Rounding up and then taking at least the target size keeps the crop from reading outside the
    // scaled image.
    const auto scaledWidth = std::max<std::int64_t>(width, static_cast<std::int64_t>(std::ceil(image.width * scale)));
    const auto scaledHeight = std::max<std::int64_t>(height, static_cast<std::int64_t>(std::ceil(image.height * scale)));
    // Very long or tall images can pass the limit even for a small target: 100 × 2000 covering
    // 1000 × 1000 would need 1000 × 20000, so there is no picture.
    if (scaledWidth > 16384 || scaledHeight > 16384)
        return std::nullopt;
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(scaledWidth * scaledHeight * 4));
    if (!PixelImage::scaleBGRA(image.bgra.data(), static_cast<int>(image.width), static_cast<int>(image.height),
            static_cast<std::size_t>(image.width) * 4, scaled.data(), static_cast<int>(scaledWidth),
            static_cast<int>(scaledHeight), static_cast<std::size_t>(scaledWidth) * 4))
        return std::nullopt;
    const std::int64_t left = (scaledWidth - width) / 2;
    const std::int64_t top = (scaledHeight - height) / 2;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height * 4));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* source = scaled.data() + ((top + y) * scaledWidth + left) * 4;
        std::uint8_t* target = out.data() + y * width * 4;
        for (std::int64_t x = 0; x < width; ++x) {
            const unsigned a = source[x * 4 + 3];
            // Weights the colour by alpha and the grey by the remainder; adding 127 rounds to
            // nearest. A value of 200 at alpha 128 gives (25600 + 3937 + 127) / 255 = 116. Alpha 0
            // gives the plain grey, 31.
            for (int c = 0; c < 3; ++c)
                target[x * 4 + c] = static_cast<std::uint8_t>((source[x * 4 + c] * a + underGrey * (255 - a) + 127) / 255);
            target[x * 4 + 3] = 255;
        }
    }
    return out;
}

} // namespace

BackgroundLibrary::BackgroundLibrary(const fs::path& home) : m_directory(home / ".ostrel" / "backgrounds") {}

std::string BackgroundLibrary::importImage(const fs::path& file, FileManager& fileManager)
{
    std::string extension = lowercased(file.extension().string());
    if (!extension.empty() && extension.front() == '.')
        extension.erase(0, 1);
    if (!isAccepted(extension))
        throw ImportError(std::string(wrongType));
    // Asking the size first avoids loading a huge file. The check is repeated on the bytes read,
    // since the file may grow in between.
    if (fs::file_size(file) > maximumBytes)
        throw ImportError(std::string(tooLarge));
    std::optional<std::vector<std::uint8_t>> bytes = readAll(file);
    if (!bytes)
        throw fs::filesystem_error("The background image could not be read", file,
            std::make_error_code(std::errc::io_error));
    if (bytes->size() > maximumBytes)
        throw ImportError(std::string(tooLarge));
    // Only bytes a decoder turns into a picture count; their type, not the name, gives the id.
    const auto type = ImageDecoder::detect(*bytes);
    // The small trial decode only proves that the bytes make a picture; its result is dropped.
    if (!type || !ImageDecoder::decode(*bytes, 64))
        throw ImportError(std::string(notAnImage));
    const std::string id = hexDigest(*bytes) + "." + std::string(extensionFor(*type));
    // The atomic write makes the folder, through the file manager (never the data folder again
    // once it went away).
    AtomicFile::write(m_directory / id,
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), fileManager);
    // The lock is taken only after the write, so a slow disk doesn't hold up decodes.
    const std::lock_guard lock(m_lock);
    std::erase_if(m_cache, [&](const Entry& entry) { return entry.id == id; });
    return id;
}

std::optional<fs::path> BackgroundLibrary::file(std::string_view id) const
{
    // Exactly one dot, 64 lower-case hex digits and a listed extension are required, so an id
    // can't carry a path separator or lead out of the folder.
    const auto dot = id.find('.');
    if (dot == std::string_view::npos || id.find('.', dot + 1) != std::string_view::npos)
        return std::nullopt;
    const std::string_view digest = id.substr(0, dot);
    const std::string_view extension = id.substr(dot + 1);
    const bool hex = digest.size() == 64
        && std::all_of(digest.begin(), digest.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    if (!hex || !isAccepted(extension))
        return std::nullopt;
    return m_directory / std::string(id);
}

std::optional<std::vector<std::uint8_t>> BackgroundLibrary::decode(std::string_view id, std::int64_t width,
    std::int64_t height)
{
    if (width < 1 || width > 16384 || height < 1 || height > 16384)
        return std::nullopt;
    const auto path = file(id);
    if (!path)
        return std::nullopt;
    const std::lock_guard lock(m_lock);
    // The compositor asks every camera frame under its own lock: a deleted image is noticed by
    // asking the file system, and the file's bytes are read only when no cached picture serves.
    if (!isReadable(*path)) {
        // Drops the pictures of every size for this id, so a deleted image isn't served from
        // memory.
        std::erase_if(m_cache, [&](const Entry& entry) { return entry.id == id; });
        return std::nullopt;
    }
    const auto hit = std::find_if(m_cache.begin(), m_cache.end(),
        [&](const Entry& entry) { return entry.id == id && entry.width == width && entry.height == height; });
    if (hit != m_cache.end()) {
        // The entry is moved out before the erase, which invalidates the iterator, and goes to the
        // back as the most recently used. The caller gets a copy of its bytes.
        Entry entry = std::move(*hit);
        m_cache.erase(hit);
        m_cache.push_back(std::move(entry));
        return m_cache.back().bytes;
    }
    const std::optional<std::vector<std::uint8_t>> bytes = readAll(*path);
    if (!bytes || bytes->empty()) {
        std::erase_if(m_cache, [&](const Entry& entry) { return entry.id == id; });
        return std::nullopt;
    }
    const auto size = ImageDecoder::size(*bytes);
    if (!size || size->width <= 0 || size->height <= 0)
        return std::nullopt;
    // Computes the longest edge that still covers the target, so large images aren't decoded at
    // full size. For 4096 × 3072 into 1024 × 512 the ratio is 0.25 and the edge 1024.
    const double fill = std::max(static_cast<double>(width) / static_cast<double>(size->width),
        static_cast<double>(height) / static_cast<double>(size->height));
    const auto edge = std::clamp<std::int64_t>(
        static_cast<std::int64_t>(std::ceil(static_cast<double>(std::max(size->width, size->height)) * fill)), 1, 16384);
    const auto image = ImageDecoder::decode(*bytes, edge);
    if (!image)
        return std::nullopt;
    auto picture = covered(*image, width, height);
    if (!picture)
        return std::nullopt;
    // Only a finished picture counts; failures above return before this and are not cached, so the
    // next call tries again.
    ++m_decodes;
    // Leaves just the newest entry, making room for this one within the limit of two.
    if (m_cache.size() >= 2)
        m_cache.erase(m_cache.begin(), m_cache.begin() + static_cast<std::ptrdiff_t>(m_cache.size() - 1));
    m_cache.push_back({std::string(id), width, height, *picture});
    return picture;
}

std::int64_t BackgroundLibrary::decodes() const
{
    // Shares the decode lock, so this waits while a picture is being decoded.
    const std::lock_guard lock(m_lock);
    return m_decodes;
}

} // namespace ostrel
