// One picture in memory, as the media layer passes it around (captured frames, encoder input, the
// virtual camera's frames): a pixel format, a size and one plane per component group ('BGRA': one
// plane; '420v': luma, then interleaved chroma at half size). Rows are padded to 64 bytes so every
// producer and consumer agrees on the layout from the format and the size alone.
//
// A shareable buffer lives in a sealed memfd (it can never shrink or grow, and only its own mapping
// can write) so its descriptor can be handed to another process; other buffers live on the heap.
// A PixelBuffer is not synchronised: whoever holds it serialises its own access.
#pragma once

#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

using PixelFormat = std::uint32_t;

// The four-character code of a pixel format, first character in the high byte.
[[nodiscard]] constexpr PixelFormat fourCharCode(const char (&code)[5])
{
    return (static_cast<PixelFormat>(static_cast<unsigned char>(code[0])) << 24)
        | (static_cast<PixelFormat>(static_cast<unsigned char>(code[1])) << 16)
        | (static_cast<PixelFormat>(static_cast<unsigned char>(code[2])) << 8)
        | static_cast<PixelFormat>(static_cast<unsigned char>(code[3]));
}

// 8-bit 4:2:0 luma plane plus interleaved Cb/Cr plane, video range.
inline constexpr PixelFormat pixelFormat420v = fourCharCode("420v");
// 32-bit blue, green, red, alpha in that byte order.
inline constexpr PixelFormat pixelFormatBGRA = fourCharCode("BGRA");

struct PixelPlane {
    std::size_t offset = 0;
    std::size_t bytesPerRow = 0;
    int rows = 0;
    bool operator==(const PixelPlane&) const = default;
};

struct PixelLayout {
    PixelFormat format = 0;
    int width = 0;
    int height = 0;
    std::vector<PixelPlane> planes;
    std::size_t byteCount = 0;
    bool operator==(const PixelLayout&) const = default;

    // None for a format other than '420v' and 'BGRA' or a side outside 1 to 16384.
    [[nodiscard]] static std::optional<PixelLayout> of(PixelFormat format, int width, int height);
};

class PixelBuffer {
public:
    // A buffer of `layout`; null when the memory cannot be had.
    [[nodiscard]] static std::unique_ptr<PixelBuffer> allocate(const PixelLayout& layout, bool shareable);
    // A private, shareable copy of a picture another process shared through `fd`. Null unless the
    // memory is sealed against shrinking (so it cannot vanish under the reader) and holds the whole
    // layout.
    [[nodiscard]] static std::unique_ptr<PixelBuffer> copyOfShared(int fd, const PixelLayout& layout);

    // A buffer over memory someone else owns (a capture's shared-memory segment, another buffer's
    // pixels), which `keeper` holds until the buffer goes. Null when the layout is empty.
    [[nodiscard]] static std::shared_ptr<PixelBuffer> view(const PixelLayout& layout, std::uint8_t* bytes,
        std::shared_ptr<const void> keeper);

    ~PixelBuffer();
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    [[nodiscard]] const PixelLayout& layout() const { return m_layout; }
    [[nodiscard]] PixelFormat format() const { return m_layout.format; }
    [[nodiscard]] int width() const { return m_layout.width; }
    [[nodiscard]] int height() const { return m_layout.height; }
    [[nodiscard]] int planeCount() const { return static_cast<int>(m_layout.planes.size()); }
    [[nodiscard]] std::size_t bytesPerRow(int plane) const { return m_layout.planes.at(plane).bytesPerRow; }
    [[nodiscard]] std::uint8_t* plane(int index) { return m_bytes + m_layout.planes.at(index).offset; }
    [[nodiscard]] const std::uint8_t* plane(int index) const { return m_bytes + m_layout.planes.at(index).offset; }
    // The memfd of a shareable buffer; -1 for heap memory.
    [[nodiscard]] int fd() const { return m_fd.get(); }
    // When the picture in it was taken, on the monotonic clock, as the capture that filled it
    // says; none when no capture said.
    [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> capturedAt() const { return m_capturedAt; }
    void setCapturedAt(std::optional<std::chrono::steady_clock::time_point> time) { m_capturedAt = time; }
    // A BGRA picture whose fourth bytes hold no alpha (an X server's read leaves them undefined):
    // whoever copies it takes it as opaque and writes 255 there.
    [[nodiscard]] bool alphaUndefined() const { return m_alphaUndefined; }
    void setAlphaUndefined(bool undefined) { m_alphaUndefined = undefined; }

private:
    PixelBuffer(PixelLayout layout, std::uint8_t* bytes, UniqueFd fd);

    PixelLayout m_layout;
    std::uint8_t* m_bytes = nullptr;
    UniqueFd m_fd;
    std::optional<std::chrono::steady_clock::time_point> m_capturedAt;
    bool m_alphaUndefined = false;
    bool m_owned = true; // false for a view: the memory is its keeper's
};

using PixelBufferRef = std::shared_ptr<PixelBuffer>;

} // namespace ostrel
