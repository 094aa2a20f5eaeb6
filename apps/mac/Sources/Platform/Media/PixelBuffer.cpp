/*
 * Works out how a BGRA or 420v picture lies in memory and owns, or borrows, the bytes that hold
 * it. The bytes come from the heap, from a sealed memfd mapping that another process can be given,
 * or from a caller's memory kept alive by a keeper. The destructor tells these apart by m_owned
 * and by whether a descriptor is open, so each way of making a buffer has to set both to match.
 */
#include "Platform/Media/PixelBuffer.hpp"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

// Keeps the sizes small: the largest BGRA picture is 16384 × 4 × 16384 bytes, exactly 1 GiB.
static constexpr int largestSide = 16384;
static constexpr std::size_t rowAlignment = 64;

static std::size_t aligned(std::size_t bytes)
{
    // Rounds up to a multiple of 64: 100 becomes 128, and 128 stays 128.
    return (bytes + rowAlignment - 1) / rowAlignment * rowAlignment;
}

std::optional<PixelLayout> PixelLayout::of(PixelFormat format, int width, int height)
{
    if (width < 1 || width > largestSide || height < 1 || height > largestSide)
        return std::nullopt;
    PixelLayout layout{format, width, height, {}, 0};
    const auto w = static_cast<std::size_t>(width);
    if (format == pixelFormatBGRA) {
        layout.planes.push_back({0, aligned(w * 4), height});
    } else if (format == pixelFormat420v) {
        const std::size_t lumaRow = aligned(w);
        const std::size_t lumaBytes = lumaRow * static_cast<std::size_t>(height);
        layout.planes.push_back({0, lumaRow, height});
        // One two-byte colour pair covers 2 × 2 pixels, with odd sides rounded up. For 101 × 51
        // the luma takes 51 rows of 128 bytes, so this plane starts at 6528 and has 26 rows of
        // 128.
        layout.planes.push_back({lumaBytes, aligned((w + 1) / 2 * 2), (height + 1) / 2});
    } else {
        return std::nullopt;
    }
    // Planes are added in order of offset, so the end of the last one is the size of the whole:
    // 6528 + 26 × 128 = 9856 in that example.
    const PixelPlane& last = layout.planes.back();
    layout.byteCount = last.offset + last.bytesPerRow * static_cast<std::size_t>(last.rows);
    return layout;
}

PixelBuffer::PixelBuffer(PixelLayout layout, std::uint8_t* bytes, UniqueFd fd)
    : m_layout(std::move(layout)), m_bytes(bytes), m_fd(std::move(fd))
{
}

PixelBuffer::~PixelBuffer()
{
    if (!m_owned)
        return;
    if (m_fd.isOpen())
        ::munmap(m_bytes, m_layout.byteCount);
    else
        std::free(m_bytes);
}

std::shared_ptr<PixelBuffer> PixelBuffer::view(const PixelLayout& layout, std::uint8_t* bytes,
    std::shared_ptr<const void> keeper)
{
    if (!bytes || layout.planes.empty())
        return nullptr;
    auto* buffer = new PixelBuffer(layout, bytes, UniqueFd());
    buffer->m_owned = false;
    // The keeper goes after the buffer, so the borrowed bytes outlive the object that points at
    // them.
    return std::shared_ptr<PixelBuffer>(buffer, [keeper = std::move(keeper)](PixelBuffer* gone) mutable {
        delete gone;
        keeper.reset();
    });
}

std::unique_ptr<PixelBuffer> PixelBuffer::allocate(const PixelLayout& layout, bool shareable)
{
    if (!shareable) {
        // aligned_alloc() wants a size that is a multiple of the alignment. These bytes start
        // uninitialised, while a fresh memfd reads as zeros.
        void* bytes = std::aligned_alloc(rowAlignment, aligned(layout.byteCount));
        if (!bytes)
            return nullptr;
        return std::unique_ptr<PixelBuffer>(new PixelBuffer(layout, static_cast<std::uint8_t*>(bytes), UniqueFd()));
    }
    UniqueFd fd(::memfd_create("ostrel-camera-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // The size is set before the seals that fix it; afterwards no holder of the descriptor can
    // resize the file under a mapping.
    if (!fd.isOpen() || ::ftruncate(fd.get(), static_cast<off_t>(layout.byteCount)) != 0
        || ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0)
        return nullptr;
    void* bytes = ::mmap(nullptr, layout.byteCount, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (bytes == MAP_FAILED)
        return nullptr;
    // Built before the last seal, so that the destructor unmaps if sealing fails. That seal must
    // follow mmap(): it refuses new writable mappings but leaves this one writable.
    auto buffer = std::unique_ptr<PixelBuffer>(new PixelBuffer(layout, static_cast<std::uint8_t*>(bytes), std::move(fd)));
    // Only this mapping may write: a process the descriptor is handed to can map it read-only.
    if (::fcntl(buffer->fd(), F_ADD_SEALS, F_SEAL_FUTURE_WRITE) != 0)
        return nullptr;
    return buffer;
}

std::unique_ptr<PixelBuffer> PixelBuffer::copyOfShared(int fd, const PixelLayout& layout)
{
    // Without the shrink seal the other holder could cut the file after the size check, and
    // reading the lost pages would raise SIGBUS. A descriptor that does not support seals fails
    // here too.
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat facts {};
    if (seals < 0 || (seals & F_SEAL_SHRINK) == 0 || ::fstat(fd, &facts) != 0
        || facts.st_size < static_cast<off_t>(layout.byteCount))
        return nullptr;
    void* shared = ::mmap(nullptr, layout.byteCount, PROT_READ, MAP_SHARED, fd, 0);
    if (shared == MAP_FAILED)
        return nullptr;
    // A failed allocation still passes through the unmapping below and is returned as null.
    auto copy = allocate(layout, /*shareable=*/true);
    if (copy)
        std::memcpy(copy->m_bytes, shared, layout.byteCount);
    ::munmap(shared, layout.byteCount);
    return copy;
}

} // namespace ostrel
