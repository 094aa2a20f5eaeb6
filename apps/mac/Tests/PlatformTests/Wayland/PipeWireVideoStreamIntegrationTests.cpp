// The PipeWire reader against a producer of the test's own on the headless session's PipeWire: the
// session's portal only ever hands shared memory, so this producer hands its pictures as DMA-BUFs
// of the linear layout (shared-memory files flagged as DMA-BUFs, the closest PipeWire allows
// without a GPU), at an offset into the buffer and with padded rows. The reader must map them,
// find the rows where the chunk says, and deliver the known picture whole.
#include "Platform/ScreenCapture/PipeWireVideoStream.hpp"

#include "Wait.hpp"
#include "WaylandSession.hpp"

#include <gtest/gtest.h>

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

constexpr int width = 64;
constexpr int height = 48;
constexpr std::size_t rowBytes = width * 4;
constexpr std::size_t stride = rowBytes + 48; // padded rows
constexpr std::size_t offset = 512;            // the picture starts into the buffer
// 512 bytes before the picture, 48 rows of 304 bytes each (14592) and 64 spare bytes at the end
// make 15168.
constexpr std::size_t bufferSize = offset + stride * height + 64;
// No picture byte can equal this value: 238 is neither a multiple of 4 (blue) nor of 5 (green),
// and the other two bytes are 0x80 and 0xFF. A reader that takes in padding therefore differs at
// that very byte.
constexpr std::uint8_t padding = 0xEE;

// BGRx: blue across, green down, red fixed.
std::vector<std::uint8_t> knownPicture()
{
    std::vector<std::uint8_t> pixels(rowBytes * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = pixels.data() + rowBytes * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4;
            // Neither product wraps within the picture (63 * 4 = 252, 47 * 5 = 235), so each pixel
            // has its own blue and green pair, and a shifted or skewed row cannot pass for the
            // right one. A larger width or height would need other factors.
            pixel[0] = static_cast<std::uint8_t>(x * 4);
            pixel[1] = static_cast<std::uint8_t>(y * 5);
            pixel[2] = 0x80;
            pixel[3] = 0xFF;
        }
    }
    return pixels;
}

UniqueFd connectToPipeWire()
{
    const std::string path = testing::WaylandSession::variable("OSTREL_TEST_WAYLAND_RUNTIME_DIR") + "/pipewire-0";
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below takes along. Each
    // failure here returns a closed descriptor, which the caller tests with isOpen().
    if (!socket.isOpen() || path.size() >= sizeof(address.sun_path))
        return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) < 0)
        return {};
    return socket;
}

// A video source node that allocates its own buffers as DMA-BUFs and sends the known picture.
class DmaBufProducer {
public:
    explicit DmaBufProducer(UniqueFd remote)
    {
        pw_init(nullptr, nullptr);
        m_loop = pw_thread_loop_new("dmabuf-producer", nullptr);
        m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
        pw_thread_loop_start(m_loop);
        // The loop's thread is already running, so the core, stream and timer are made under its
        // lock. No callback can then see the object half set up.
        pw_thread_loop_lock(m_loop);
        // The core owns a copy of the descriptor; ours closes with `remote`.
        m_core = pw_context_connect_fd(m_context, fcntl(remote.get(), F_DUPFD_CLOEXEC, 3), nullptr, 0);
        if (m_core) {
            m_stream = pw_stream_new(m_core, "ostrel-dmabuf-producer",
                pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CLASS, "Video/Source", nullptr));
            // Static because the listener keeps a pointer to this table, which must outlive the
            // constructor.
            static const pw_stream_events events = [] {
                pw_stream_events made {};
                made.version = PW_VERSION_STREAM_EVENTS;
                made.param_changed = &DmaBufProducer::paramChanged;
                made.add_buffer = &DmaBufProducer::addBuffer;
                made.remove_buffer = &DmaBufProducer::removeBuffer;
                return made;
            }();
            pw_stream_add_listener(m_stream, &m_listener, &events, this);
            std::uint8_t bytes[512];
            spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
            spa_pod_frame object {};
            // One size and one rate rather than ranges: a reader either takes 64 × 48 at 25 a
            // second or the two sides agree on no format.
            const spa_rectangle size {width, height};
            const spa_fraction rate {25, 1};
            spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
            spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
                SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
                SPA_FORMAT_VIDEO_format, SPA_POD_Id(SPA_VIDEO_FORMAT_BGRx),
                SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
                SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), 0);
            // The modifier is what makes this an offer of DMA-BUFs. Mandatory means that a reader
            // whose own formats name no modifier does not match, instead of settling on the format
            // without it. It is added apart from the others because spa_pod_builder_add sets no
            // property flags.
            spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_modifier, SPA_POD_PROP_FLAG_MANDATORY);
            spa_pod_builder_long(&builder, 0); // linear
            const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object))};
            // As the driver, this node sets the pace itself, from the timer below. ALLOC_BUFFERS
            // leaves the memory to addBuffer, which PipeWire calls for each buffer of the pool.
            // `params` points into `bytes` on this stack, so it has to be used before the block
            // ends.
            pw_stream_connect(m_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_ALLOC_BUFFERS), params, 1);
            m_timer = pw_loop_add_timer(pw_thread_loop_get_loop(m_loop), &DmaBufProducer::tick, this);
            // 40 ms is one frame at the offered 25 a second, for the first tick and each one after
            // it. Ticks start before a reader is linked; they find no buffer to dequeue and
            // return.
            timespec interval {0, 40'000'000};
            pw_loop_update_timer(pw_thread_loop_get_loop(m_loop), m_timer, &interval, &interval, false);
        }
        pw_thread_loop_unlock(m_loop);
    }

    ~DmaBufProducer()
    {
        // Stopping joins the loop's thread, so no callback runs during the teardown, and it must
        // be called without the loop's lock. The rest goes in reverse order of creation, the loop
        // last because the timer and the context hang on it. Timer, stream and core are null when
        // the connection failed.
        pw_thread_loop_stop(m_loop);
        if (m_timer)
            pw_loop_destroy_source(pw_thread_loop_get_loop(m_loop), m_timer);
        if (m_stream)
            pw_stream_destroy(m_stream);
        if (m_core)
            pw_core_disconnect(m_core);
        pw_context_destroy(m_context);
        pw_thread_loop_destroy(m_loop);
    }

    // The stream's listener and the timer both hold `this`, so the object must stay where it was
    // made.
    DmaBufProducer(const DmaBufProducer&) = delete;
    DmaBufProducer& operator=(const DmaBufProducer&) = delete;

    // The node, once PipeWire has made it; SPA_ID_INVALID before.
    std::uint32_t node()
    {
        // Called from the test's thread while the loop's thread may be changing the stream.
        // Without a connection the answer stays SPA_ID_INVALID, so the test's wait for a node runs
        // out.
        pw_thread_loop_lock(m_loop);
        const std::uint32_t id = m_stream ? pw_stream_get_node_id(m_stream) : SPA_ID_INVALID;
        pw_thread_loop_unlock(m_loop);
        return id;
    }
    int dmaBufs() const { return m_dmaBufs; }
    int sent() const { return m_sent; }

private:
    static void paramChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<DmaBufProducer*>(data);
        // A null param means the format was cleared, which leaves nothing to size buffers for.
        if (id != SPA_PARAM_Format || !param)
            return;
        std::uint8_t bytes[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
        // The answer to an agreed format: four buffers of one plane each. `dataType` is a mask
        // with the DMA-BUF bit alone, so there is no falling back to shared memory.
        const spa_pod* params[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(&builder,
            SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_Int(4),
            SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size, SPA_POD_Int(static_cast<int>(bufferSize)),
            SPA_PARAM_BUFFERS_stride, SPA_POD_Int(static_cast<int>(stride)),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_DmaBuf)))};
        pw_stream_update_params(self->m_stream, params, 1);
    }

    static void addBuffer(void* data, pw_buffer* buffer)
    {
        auto* self = static_cast<DmaBufProducer*>(data);
        spa_data& plane = buffer->buffer->datas[0];
        // Here `type` holds the types the two sides agreed on.
        if ((plane.type & (1u << SPA_DATA_DmaBuf)) == 0)
            return;
        const int fd = memfd_create("ostrel-dmabuf-test", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(bufferSize)) < 0)
            return;
        // A shared mapping, so what tick writes here shows in the reader's own mapping of the same
        // file.
        void* mapped = mmap(nullptr, bufferSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED) {
            close(fd);
            return;
        }
        // From here on `type` is a single type, no longer a mask; removeBuffer knows the planes
        // filled here by it.
        plane.type = SPA_DATA_DmaBuf;
        plane.flags = SPA_DATA_FLAG_READWRITE;
        plane.fd = fd;
        // Zero on purpose for the test: the picture's place is given only by the chunk's offset,
        // so a reader that ignores the chunk reads padding.
        plane.mapoffset = 0;
        plane.maxsize = static_cast<std::uint32_t>(bufferSize);
        plane.data = mapped;
        ++self->m_dmaBufs;
    }

    static void removeBuffer(void*, pw_buffer* buffer)
    {
        spa_data& plane = buffer->buffer->datas[0];
        if (plane.type != SPA_DATA_DmaBuf || !plane.data)
            return;
        munmap(plane.data, plane.maxsize);
        close(static_cast<int>(plane.fd));
        // Cleared so that neither tick nor a second removal touches the unmapped memory.
        plane.data = nullptr;
    }

    static void tick(void* data, std::uint64_t)
    {
        auto* self = static_cast<DmaBufProducer*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->m_stream);
        // No buffer is free, or no reader is streaming yet; this tick is skipped and the next one
        // tries again.
        if (!buffer)
            return;
        spa_data& plane = buffer->buffer->datas[0];
        if (plane.data && plane.chunk) {
            auto* bytes = static_cast<std::uint8_t*>(plane.data);
            // The whole buffer is filled first, so every byte outside the rows is recognisably
            // wrong. Row 0 then goes to byte 512, row 1 to 512 + 304 = 816.
            std::memset(bytes, padding, bufferSize);
            const std::vector<std::uint8_t> picture = knownPicture();
            for (int y = 0; y < height; ++y)
                std::memcpy(bytes + offset + stride * static_cast<std::size_t>(y),
                    picture.data() + rowBytes * static_cast<std::size_t>(y), rowBytes);
            plane.chunk->offset = static_cast<std::uint32_t>(offset);
            // Counts the padding of every row, the last included: 304 * 48 = 14592, which from
            // offset 512 ends at 15104, within the buffer.
            plane.chunk->size = static_cast<std::uint32_t>(stride * height);
            plane.chunk->stride = static_cast<std::int32_t>(stride);
            plane.chunk->flags = 0;
            ++self->m_sent;
        }
        // Queued even when nothing was written, since a dequeued buffer that is not given back
        // would be lost to the pool of four.
        pw_stream_queue_buffer(self->m_stream, buffer);
    }

    pw_thread_loop* m_loop = nullptr;
    pw_context* m_context = nullptr;
    pw_core* m_core = nullptr;
    pw_stream* m_stream = nullptr;
    spa_source* m_timer = nullptr;
    spa_hook m_listener {};
    // The loop's thread counts and the test's thread reads without the loop's lock, hence atomics.
    // Buffers removed later are not subtracted.
    std::atomic<int> m_dmaBufs = 0;
    std::atomic<int> m_sent = 0;
};

TEST(PipeWireVideoStreamTest, ReadsAPictureHandedAsALinearDmaBufAtItsOffsetAndStride)
{
    const std::string missing = testing::WaylandSession::missing();
    ASSERT_TRUE(missing.empty()) << missing;
    UniqueFd producerRemote = connectToPipeWire();
    ASSERT_TRUE(producerRemote.isOpen()) << "the session's PipeWire";
    DmaBufProducer producer(std::move(producerRemote));
    ASSERT_TRUE(testing::until([&] { return producer.node() != SPA_ID_INVALID; }, 5s)) << "no producer node";

    // Declared before the reader, so they outlive it: its handler writes to them by reference
    // until it is destroyed.
    std::mutex mutex;
    std::vector<std::uint8_t> received;
    int receivedWidth = 0;
    int receivedHeight = 0;
    PipeWireVideoHandlers handlers;
    handlers.onPicture = [&](const PipeWirePicture& picture) {
        const std::lock_guard lock(mutex);
        receivedWidth = picture.width;
        receivedHeight = picture.height;
        received.clear();
        for (int y = 0; y < picture.height; ++y) {
            const std::uint8_t* row = picture.pixels + picture.bytesPerRow * static_cast<std::size_t>(y);
            // Only the pixels of each row are kept, so the comparison does not depend on the row
            // length the reader delivers.
            received.insert(received.end(), row, row + static_cast<std::size_t>(picture.width) * 4);
        }
    };
    UniqueFd readerRemote = connectToPipeWire();
    ASSERT_TRUE(readerRemote.isOpen());
    PipeWireVideoStream reader(std::move(readerRemote), producer.node(), std::move(handlers));

    const bool arrived = testing::until([&] {
        const std::lock_guard lock(mutex);
        return !received.empty();
    }, 10s);
    // Checked before the arrival, so that a failed agreement on DMA-BUFs is reported too when no
    // picture came.
    EXPECT_GT(producer.dmaBufs(), 0) << "PipeWire agreed on DMA-BUFs";
    ASSERT_TRUE(arrived) << "no picture after " << producer.sent() << " sent";
    // Declared after the reader and so released before its destructor runs; a handler waiting for
    // the mutex can then finish.
    const std::lock_guard lock(mutex);
    EXPECT_EQ(receivedWidth, width);
    EXPECT_EQ(receivedHeight, height);
    const std::vector<std::uint8_t> expected = knownPicture();
    // Equal sizes keep the scan below within both vectors.
    ASSERT_EQ(received.size(), expected.size());
    std::size_t firstMiss = 0;
    while (firstMiss < expected.size() && received[firstMiss] == expected[firstMiss])
        ++firstMiss;
    // The scan reaches the end only if all bytes match. Otherwise the message names the row: a
    // first miss at byte 300 is in row 300 / 256 = 1.
    EXPECT_EQ(firstMiss, expected.size()) << "the picture differs first at byte " << firstMiss << " (row "
                                          << firstMiss / rowBytes << ")";
}

} // namespace
} // namespace ostrel
