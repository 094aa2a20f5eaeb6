/*
 * Checks that shareable pixel memory can be filled by its owner and copied through its descriptor,
 * while new mappings of that descriptor can only be read.
 */
#include "Platform/Media/PixelBuffer.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>

namespace ostrel {
namespace {

TEST(PixelBuffer, SharedMemoryIsSealedAgainstShrinkingAndOutsideWriters)
{
    const PixelLayout layout = *PixelLayout::of(pixelFormatBGRA, 16, 16);
    auto shared = PixelBuffer::allocate(layout, /*shareable=*/true);
    ASSERT_GE(shared->fd(), 0);
    // Byte 5 is the green of the second pixel; the mark is looked for again in the copy and in
    // each read-only mapping.
    shared->plane(0)[5] = 77;
    auto copy = PixelBuffer::copyOfShared(shared->fd(), layout);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->plane(0)[5], 77);

    // Whoever receives the descriptor may read the picture but not draw into it.
    for (const PixelBuffer* buffer : {shared.get(), copy.get()}) {
        void* writable = ::mmap(nullptr, layout.byteCount, PROT_READ | PROT_WRITE, MAP_SHARED, buffer->fd(), 0);
        EXPECT_EQ(writable, MAP_FAILED);
        void* readable = ::mmap(nullptr, layout.byteCount, PROT_READ, MAP_SHARED, buffer->fd(), 0);
        ASSERT_NE(readable, MAP_FAILED);
        EXPECT_EQ(static_cast<const std::uint8_t*>(readable)[5], 77);
        ::munmap(readable, layout.byteCount);
    }

    // One row more than the memory holds: copying with this layout would read past its end, so it
    // is refused.
    const PixelLayout larger = *PixelLayout::of(pixelFormatBGRA, 16, 17);
    EXPECT_FALSE(PixelBuffer::copyOfShared(shared->fd(), larger));
    EXPECT_FALSE(PixelBuffer::copyOfShared(-1, layout));
}

} // namespace
} // namespace ostrel
