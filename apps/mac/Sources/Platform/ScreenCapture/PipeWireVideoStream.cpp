/*
 * Connects a PipeWire input stream to one node and serves it on a thread loop of its own. The
 * constructor builds loop, context, core, registry and stream in that order and offers two
 * formats. The chosen format comes back through paramChanged, which answers with the buffer types
 * wanted; addBuffer maps DMA-BUFs, and process hands each readable picture to onPicture. Stream
 * errors, connection errors and the node's removal all meet in reportLost. Teardown sets
 * `closing`, stops the thread, and only then destroys the objects.
 */
#include "Platform/ScreenCapture/PipeWireVideoStream.hpp"

#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <linux/dma-buf.h>
#include <sys/ioctl.h>
#include <sys/mman.h>

namespace ostrel {

namespace {

const char* unreachableText = "The screen stream could not be opened.";

// PipeWire has to be initialised before its other calls; call_once also makes a second thread wait
// until the first has finished.
void initialisePipeWire()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// The layouts of a DMA-BUF this process can read through a plain mapping: linear, and the driver's
// implicit one (DRM_FORMAT_MOD_LINEAR and DRM_FORMAT_MOD_INVALID), which is linear wherever a
// producer hands an implicit buffer to a reader without a GPU.
constexpr std::uint64_t linearModifier = 0;
constexpr std::uint64_t implicitModifier = 0x00ffffffffffffffULL;

// What the stream accepts: BGRx or BGRA of any size and rate; with `dmaBuf`, only as DMA-BUFs of a
// readable layout. A producer of shared memory offers no modifier, which the DMA-BUF format
// requires (mandatory), so it meets the second format, without one, as before.
const spa_pod* videoFormats(spa_pod_builder& builder, bool dmaBuf)
{
    spa_pod_frame object {};
    spa_pod_frame choice {};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(&builder, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(&builder, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(&builder, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(&builder, SPA_MEDIA_SUBTYPE_raw);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    // The first entry of an enum choice is its default and the alternatives follow, which is why
    // BGRx stands here twice.
    spa_pod_builder_id(&builder, SPA_VIDEO_FORMAT_BGRx);
    spa_pod_builder_id(&builder, SPA_VIDEO_FORMAT_BGRx);
    spa_pod_builder_id(&builder, SPA_VIDEO_FORMAT_BGRA);
    spa_pod_builder_pop(&builder, &choice);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_size, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    // A range choice is read as default, minimum, maximum.
    spa_pod_builder_rectangle(&builder, 1920, 1080);
    spa_pod_builder_rectangle(&builder, 1, 1);
    spa_pod_builder_rectangle(&builder, 16384, 16384);
    spa_pod_builder_pop(&builder, &choice);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_framerate, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(&builder, 60, 1);
    // A rate of 0/1 stands for a variable rate, so producers that send pictures only on change are
    // accepted too.
    spa_pod_builder_fraction(&builder, 0, 1);
    spa_pod_builder_fraction(&builder, 1000, 1);
    spa_pod_builder_pop(&builder, &choice);
    if (dmaBuf) {
        // DONT_FIXATE keeps the list from being narrowed to its default during negotiation,
        // leaving the choice of layout to the producer.
        spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_modifier,
            SPA_POD_PROP_FLAG_MANDATORY | SPA_POD_PROP_FLAG_DONT_FIXATE);
        spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
        spa_pod_builder_long(&builder, static_cast<std::int64_t>(linearModifier));
        spa_pod_builder_long(&builder, static_cast<std::int64_t>(linearModifier));
        spa_pod_builder_long(&builder, static_cast<std::int64_t>(implicitModifier));
        spa_pod_builder_pop(&builder, &choice);
    }
    // The result points into the builder's own bytes, so these must stay alive until the pod has
    // been passed on.
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

// Buffers in memory this process can read: plain or shared memory, and DMA-BUFs when the format
// has a modifier.
const spa_pod* readableBuffers(spa_pod_builder& builder, bool dmaBuf)
{
    spa_pod_frame object {};
    spa_pod_frame choice {};
    spa_pod_builder_push_object(&builder, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_builder_prop(&builder, SPA_PARAM_BUFFERS_dataType, 0);
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Flags, 0);
    // A mask with one bit for each data type: MemPtr and MemFd give 6, and DmaBuf makes it 14.
    spa_pod_builder_int(&builder,
        (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd) | (dmaBuf ? 1 << SPA_DATA_DmaBuf : 0));
    spa_pod_builder_pop(&builder, &choice);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &object));
}

// A DMA-BUF's own read-only mapping, kept with its buffer while PipeWire has it.
struct DmaBufMapping {
    // mmap reports failure with MAP_FAILED, not null, so that is the value for "no mapping".
    void* address = MAP_FAILED;
    std::size_t length = 0;
};

// Brackets a read of a DMA-BUF so the device's writes are visible to the CPU. Memory that is no
// real DMA-BUF (a shared-memory file) refuses the call and needs none.
void syncDmaBuf(std::int64_t fd, std::uint64_t flags)
{
    dma_buf_sync sync {};
    sync.flags = flags | DMA_BUF_SYNC_READ;
    // Only an interrupted or busy call is repeated; another error ends the loop and the read goes
    // ahead without the bracket.
    while (ioctl(static_cast<int>(fd), DMA_BUF_IOCTL_SYNC, &sync) < 0 && (errno == EINTR || errno == EAGAIN)) {
    }
}

} // namespace

// Its address is the `data` of every callback and its hooks are linked into PipeWire's listener
// lists, so it lives on the heap and must not move while the stream exists.
struct PipeWireVideoStream::State {
    PipeWireVideoHandlers handlers;
    pw_thread_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    pw_registry* registry = nullptr;
    std::uint32_t node = 0;
    spa_hook streamListener {};
    spa_hook coreListener {};
    spa_hook registryListener {};
    spa_video_info_raw format {};
    // Set once and not cleared; used on the loop's thread to tell a lost stream from one that has
    // not started.
    bool streaming = false;
    std::atomic<bool> lost = false;
    // Atomic because the owner's thread sets it while callbacks on the loop's thread read it.
    std::atomic<bool> closing = false;

    // The exchange lets only the first of several causes through. onLost runs on the loop's
    // thread, so it must not destroy the PipeWireVideoStream itself: the destructor waits for that
    // very thread.
    void reportLost()
    {
        if (!closing && !lost.exchange(true) && handlers.onLost)
            handlers.onLost();
    }

    static void stateChanged(void* data, pw_stream_state, pw_stream_state state, const char*)
    {
        auto* self = static_cast<State*>(data);
        if (state == PW_STREAM_STATE_STREAMING)
            self->streaming = true;
        // A stream that ran and falls back to unconnected lost its node.
        if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && self->streaming))
            self->reportLost();
    }

    static void paramChanged(void* data, std::uint32_t id, const spa_pod* param)
    {
        auto* self = static_cast<State*>(data);
        // A null param means the format was withdrawn; the last one stays in `format`.
        if (id != SPA_PARAM_Format || !param)
            return;
        // Parsed into a local, so a param that cannot be read leaves the current format whole.
        spa_video_info_raw format {};
        if (spa_format_video_raw_parse(param, &format) < 0)
            return;
        self->format = format;
        std::uint8_t bytes[256];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
        // DMA-BUFs are asked for only when the agreed format carries a modifier, that is, when the
        // first of the two offers was taken.
        const spa_pod* params[] = {readableBuffers(builder, (format.flags & SPA_VIDEO_FLAG_MODIFIER) != 0)};
        pw_stream_update_params(self->stream, params, 1);
    }

    // A DMA-BUF is mapped for reading once, when PipeWire hands the buffer over.
    static void addBuffer(void*, pw_buffer* buffer)
    {
        if (buffer->buffer->n_datas == 0)
            return;
        spa_data& plane = buffer->buffer->datas[0];
        // A plane that already has `data` is mapped elsewhere. Its user_data stays null, which
        // tells removeBuffer to leave it alone.
        if (plane.type != SPA_DATA_DmaBuf || plane.data || plane.fd < 0 || plane.maxsize == 0)
            return;
        auto mapping = std::make_unique<DmaBufMapping>();
        // mmap takes only page-aligned offsets, so the mapping starts at 0 and includes the part
        // before the plane: mapoffset 100 and maxsize 4096 map 4196 bytes, with `data` 100 bytes
        // in.
        mapping->length = static_cast<std::size_t>(plane.mapoffset) + plane.maxsize;
        mapping->address = mmap(nullptr, mapping->length, PROT_READ, MAP_SHARED, static_cast<int>(plane.fd), 0);
        // `data` stays null here, so process passes over the buffer's pictures.
        if (mapping->address == MAP_FAILED)
            return;
        plane.data = static_cast<std::uint8_t*>(mapping->address) + plane.mapoffset;
        // The buffer owns the mapping from here on; removeBuffer takes it back and frees it.
        buffer->user_data = mapping.release();
    }

    static void removeBuffer(void*, pw_buffer* buffer)
    {
        std::unique_ptr<DmaBufMapping> mapping(static_cast<DmaBufMapping*>(buffer->user_data));
        if (!mapping)
            return;
        buffer->user_data = nullptr;
        // Cleared so that nothing finds an address that is about to be unmapped.
        buffer->buffer->datas[0].data = nullptr;
        munmap(mapping->address, mapping->length);
    }

    // A DMA-BUF of another layout than the ones offered cannot be read by the CPU in rows.
    [[nodiscard]] bool readableLayout() const
    {
        return (format.flags & SPA_VIDEO_FLAG_MODIFIER) == 0 || format.modifier == linearModifier
            || format.modifier == implicitModifier;
    }

    static void process(void* data)
    {
        auto* self = static_cast<State*>(data);
        // Each buffer taken here has to be queued again on every path, or the producer runs out of
        // buffers to fill.
        pw_buffer* buffer = pw_stream_dequeue_buffer(self->stream);
        if (!buffer)
            return;
        if (buffer->buffer->n_datas == 0) {
            pw_stream_queue_buffer(self->stream, buffer);
            return;
        }
        const spa_data& plane = buffer->buffer->datas[0];
        const int width = static_cast<int>(self->format.size.width);
        const int height = static_cast<int>(self->format.size.height);
        const bool dmaBuf = plane.type == SPA_DATA_DmaBuf;
        // Width and height are 0 until a format has been parsed, and an empty chunk carries no new
        // picture. The test of maxsize also protects the remainder taken below from a division by
        // zero.
        const bool usable = plane.data && plane.chunk && plane.chunk->size > 0 && plane.maxsize > 0
            && (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0 && width > 0 && height > 0
            && (!dmaBuf || self->readableLayout());
        if (usable && self->handlers.onPicture) {
            const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
            // A stride of 0 or less is taken as tightly packed rows: 1920 pixels give 7680 bytes.
            const std::size_t stride = plane.chunk->stride > 0 ? static_cast<std::size_t>(plane.chunk->stride) : rowBytes;
            // The last row needs only its pixels, not its padding: at offset 0, 100 by 2 pixels
            // with a stride of 512 need 512 + 400 = 912 bytes, so a buffer of 912 is accepted.
            const std::size_t offset = plane.chunk->offset % plane.maxsize;
            // Rows that overlap, or a picture that runs past the buffer, are not read.
            if (stride >= rowBytes && offset + stride * static_cast<std::size_t>(height - 1) + rowBytes <= plane.maxsize) {
                if (dmaBuf)
                    syncDmaBuf(plane.fd, DMA_BUF_SYNC_START);
                // The pixels may be read only during this call; afterwards the buffer goes back to
                // the producer, so a handler that needs them longer has to copy them.
                self->handlers.onPicture({static_cast<const std::uint8_t*>(plane.data) + offset, width, height, stride,
                    self->format.format == SPA_VIDEO_FORMAT_BGRA});
                if (dmaBuf)
                    syncDmaBuf(plane.fd, DMA_BUF_SYNC_END);
            }
        }
        pw_stream_queue_buffer(self->stream, buffer);
    }

    static void coreError(void* data, std::uint32_t id, int, int, const char*)
    {
        // Errors on the core object concern the connection itself; those of other objects are not
        // taken as a loss.
        if (id == PW_ID_CORE)
            static_cast<State*>(data)->reportLost();
    }

    // The producer going away (the portal backend ended) takes its node with it, while the stream
    // itself may only pause.
    static void globalRemoved(void* data, std::uint32_t id)
    {
        auto* self = static_cast<State*>(data);
        // The registry reports every object that goes away, so other ids are ignored.
        if (id == self->node)
            self->reportLost();
    }
};

PipeWireVideoStream::PipeWireVideoStream(UniqueFd remote, std::uint32_t node, PipeWireVideoHandlers handlers)
    : m_state(std::make_unique<State>())
{
    initialisePipeWire();
    State& state = *m_state;
    state.handlers = std::move(handlers);
    state.loop = pw_thread_loop_new("ostrel-screen", nullptr);
    if (!state.loop)
        throw ScreenCaptureError(unreachableText);
    state.context = pw_context_new(pw_thread_loop_get_loop(state.loop), nullptr, 0);
    // The context uses the loop, so it is destroyed first. The destructor does not run when a
    // constructor throws, so each failure path releases by hand what exists so far.
    if (!state.context || pw_thread_loop_start(state.loop) < 0) {
        if (state.context)
            pw_context_destroy(state.context);
        pw_thread_loop_destroy(state.loop);
        throw ScreenCaptureError(unreachableText);
    }

    // PipeWire keeps a pointer to an events table instead of copying it, hence the static storage.
    // Events left null are not delivered.
    static const pw_stream_events streamEvents = [] {
        pw_stream_events events {};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = &State::stateChanged;
        events.param_changed = &State::paramChanged;
        events.process = &State::process;
        events.add_buffer = &State::addBuffer;
        events.remove_buffer = &State::removeBuffer;
        return events;
    }();
    static const pw_registry_events registryEvents = [] {
        pw_registry_events events {};
        events.version = PW_VERSION_REGISTRY_EVENTS;
        events.global_remove = &State::globalRemoved;
        return events;
    }();
    static const pw_core_events coreEvents = [] {
        pw_core_events events {};
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = &State::coreError;
        return events;
    }();

    // The loop's thread is already running; the lock holds its callbacks back until the objects
    // they use, such as `stream`, are in place.
    pw_thread_loop_lock(state.loop);
    // The core takes a copy of the descriptor as its own; ours closes with `remote`.
    state.core = pw_context_connect_fd(state.context, fcntl(remote.get(), F_DUPFD_CLOEXEC, 3), nullptr, 0);
    // Stays negative when the core or the stream could not be made, so all these failures end in
    // the one cleanup below.
    int connected = -1;
    if (state.core) {
        pw_core_add_listener(state.core, &state.coreListener, &coreEvents, &state);
        // Set before the registry listener is added, since globalRemoved compares against it.
        state.node = node;
        state.registry = pw_core_get_registry(state.core, PW_VERSION_REGISTRY, 0);
        if (state.registry)
            pw_registry_add_listener(state.registry, &state.registryListener, &registryEvents, &state);
        state.stream = pw_stream_new(state.core, "Ostrel screen",
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    }
    if (state.stream) {
        pw_stream_add_listener(state.stream, &state.streamListener, &streamEvents, &state);
        std::uint8_t bytes[2048];
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(bytes, sizeof(bytes));
        // In order of preference, DMA-BUF first. Both pods lie in the same `bytes`, which has to
        // hold them together.
        const spa_pod* params[] = {videoFormats(builder, /*dmaBuf=*/true), videoFormats(builder, /*dmaBuf=*/false)};
        // Success means only that the request was made; a failure to link comes later, through
        // stateChanged. MAP_BUFFERS has PipeWire map shared memory, while addBuffer sees to
        // DMA-BUFs.
        connected = pw_stream_connect(state.stream, PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params, 2);
    }
    // Released before a possible stop, which waits for the loop's thread and would hang if that
    // thread were waiting for this lock.
    pw_thread_loop_unlock(state.loop);
    if (connected < 0) {
        // Set first, so that state changes caused by the teardown are not reported as a loss.
        state.closing = true;
        pw_thread_loop_stop(state.loop);
        if (state.stream)
            pw_stream_destroy(state.stream);
        if (state.registry)
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(state.registry));
        if (state.core)
            pw_core_disconnect(state.core);
        pw_context_destroy(state.context);
        pw_thread_loop_destroy(state.loop);
        // Last, as `state` refers to this object and PipeWire's callbacks need it until the stream
        // is gone.
        m_state.reset();
        throw ScreenCaptureError(unreachableText);
    }
}

PipeWireVideoStream::~PipeWireVideoStream()
{
    // Reached only after a constructor that succeeded, so loop, context, core and stream exist;
    // the registry alone may be null.
    State& state = *m_state;
    state.closing = true;
    // Waits for the loop's thread to end. From here on no handler runs on it, and the objects can
    // be destroyed without the lock.
    pw_thread_loop_stop(state.loop);
    pw_stream_destroy(state.stream);
    if (state.registry)
        pw_proxy_destroy(reinterpret_cast<pw_proxy*>(state.registry));
    pw_core_disconnect(state.core);
    pw_context_destroy(state.context);
    pw_thread_loop_destroy(state.loop);
}

} // namespace ostrel
