#include "Platform/AudioCapture/PulseAudioCapture.hpp"

#include "Platform/AudioCapture/AudioBlockGatherer.hpp"
#include "Platform/AudioCapture/AudioCaptureClock.hpp"
#include "Platform/AudioCapture/PulseOtherPlayback.hpp"
#include "Support/SerialQueue.hpp"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <pulse/thread-mainloop.h>

#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace ostrel {

namespace {

// How long each step of opening (connecting, looking up the device, connecting the stream) may
// take before the server counts as not answering.
constexpr pa_usec_t stepTimeout = 2 * PA_USEC_PER_SEC;
// The block length asked of the server; it is also the recording latency.
constexpr pa_usec_t blockLength = 20 * PA_USEC_PER_MSEC;
// Blocks waiting for a receiver that is held up (ten seconds of them); a receiver that stops
// taking them loses the newest, not the stream.
constexpr int deliveryBacklog = 500;
// How long the blocks go to the delivery thread after a receiver took longer than a block's length.
constexpr auto handOffSpan = std::chrono::seconds(1);

struct DeviceLookup {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    bool missing = false;
    std::string sourceName;
    std::string description;
    std::string defaultSink;
    std::uint32_t sinkIndex = PA_INVALID_INDEX;
    pa_sample_spec spec {};
    pa_channel_map map {};
};

void signalLoop(DeviceLookup& lookup)
{
    lookup.done = true;
    pa_threaded_mainloop_signal(lookup.loop, 0);
}

void onServerInfo(pa_context*, const pa_server_info* info, void* data) noexcept
{
    auto& lookup = *static_cast<DeviceLookup*>(data);
    if (!info)
        lookup.missing = true;
    else
        lookup.sourceName = info->default_source_name ? info->default_source_name : "";
    if (info && info->default_sink_name)
        lookup.defaultSink = info->default_sink_name;
    signalLoop(lookup);
}

void onSourceInfo(pa_context*, const pa_source_info* info, int end, void* data) noexcept
{
    auto& lookup = *static_cast<DeviceLookup*>(data);
    if (info && end == 0) {
        lookup.sourceName = info->name ? info->name : "";
        lookup.description = info->description ? info->description : "";
        lookup.spec = info->sample_spec;
        lookup.map = info->channel_map;
        lookup.missing = false;
        return;
    }
    if (end < 0)
        lookup.missing = true;
    signalLoop(lookup);
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int end, void* data) noexcept
{
    auto& lookup = *static_cast<DeviceLookup*>(data);
    if (info && end == 0) {
        lookup.sourceName = info->monitor_source_name ? info->monitor_source_name : "";
        lookup.sinkIndex = info->index;
        lookup.description = info->description ? info->description : "";
        lookup.spec = info->sample_spec;
        lookup.map = info->channel_map;
        lookup.missing = lookup.sourceName.empty();
        return;
    }
    if (end < 0)
        lookup.missing = true;
    signalLoop(lookup);
}

struct Timer {
    pa_threaded_mainloop* loop = nullptr;
    bool fired = false;
};

void onTimer(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) noexcept
{
    auto& timer = *static_cast<Timer*>(data);
    timer.fired = true;
    pa_threaded_mainloop_signal(timer.loop, 0);
}

class PulseSession final : public AudioCaptureSession {
public:
    explicit PulseSession(AudioCaptureHandlers handlers)
        : m_handlers(std::move(handlers))
        , m_delivery(std::make_unique<SerialQueue>("ostrel.audio"))
    {
    }

    ~PulseSession() override
    {
        stop();
    }

    PulseSession(const PulseSession&) = delete;
    PulseSession& operator=(const PulseSession&) = delete;

    std::optional<AudioCaptureFailure> connect(const std::string& server, const AudioCaptureSource& source,
        const AudioCaptureFormat& format);

    std::string sourceName() const override { return m_sourceName; }
    std::string description() const override { return m_description; }
    int sampleRate() const override { return static_cast<int>(m_spec.rate); }
    int channels() const override { return m_spec.channels; }
    void start() override;
    void stop() override;

private:
    struct LoopLock {
        explicit LoopLock(pa_threaded_mainloop* loop) : m_loop(loop) { pa_threaded_mainloop_lock(m_loop); }
        ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
        LoopLock(const LoopLock&) = delete;
        LoopLock& operator=(const LoopLock&) = delete;
        pa_threaded_mainloop* m_loop;
    };

    std::optional<AudioCaptureFailure> connectContext(const std::string& server);
    std::optional<AudioCaptureFailure> findDevice(const AudioCaptureSource& source, DeviceLookup& lookup);
    std::optional<AudioCaptureFailure> connectStream(const DeviceLookup& lookup, const AudioCaptureFormat& format);
    // With the loop locked: waits until `done` holds; false when a step took too long.
    bool waitUntil(const std::function<bool()>& done);
    bool runLookup(pa_operation* operation, DeviceLookup& lookup);
    // Reads what the server sent, and hands on every whole block of it.
    void readBlocks();
    // One block to the receiver.
    void deliver(AudioBlock&& block);
    // Runs a handler here while the receiver keeps up, else behind what waits on the delivery
    // thread.
    void handOn(std::function<void()> work);
    // True while what is handed on goes to the delivery thread.
    bool handsOff() const;
    void fail(AudioCaptureFailure failure);

    static void onContextState(pa_context* context, void* data) noexcept;
    static void onStreamState(pa_stream* stream, void* data) noexcept;
    static void onReadable(pa_stream* stream, size_t bytes, void* data) noexcept;

    const AudioCaptureHandlers m_handlers;
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    pa_sample_spec m_spec {};
    // Made when the stream's format is known; used on the loop's thread only.
    std::optional<AudioCaptureClock> m_clock;
    // The server hands over pieces of its own cycle's length; they are handed on in blocks of
    // the length asked for, one wake of the handlers' thread each.
    std::optional<AudioBlockGatherer> m_gatherer;
    // For system sound without this process's playback: what the blocks carry in place of the
    // monitor's, which then only paces and stamps them. Used with the loop locked.
    std::unique_ptr<PulseOtherPlayback> m_others;
    std::string m_sourceName;
    std::string m_description;
    // Guarded by the loop lock: set once the session is open, so that later state changes count
    // as losses; set on stop, so that no handler runs any more.
    bool m_open = false;
    bool m_started = false;
    bool m_stopping = false;
    bool m_failed = false;

    std::mutex m_teardownLock;
    bool m_tornDown = false;

    // The handlers run on the loop's thread while they keep up, so that a block wakes one thread.
    // A receiver that takes longer than a block (held up by the compositor's lock, a busy writer)
    // gets the next ones here for a while instead: it must not hold back the reading of the next
    // ones, whose arrival times bound the clock.
    std::unique_ptr<SerialQueue> m_delivery;
    std::atomic<bool> m_delivering = true;
    // Handed to the delivery thread and not yet finished; only the loop's thread adds to it.
    std::atomic<int> m_waiting = 0;
    // Used on the loop's thread only: until when the blocks go to the delivery thread.
    std::chrono::steady_clock::time_point m_handOffUntil {};
};

std::optional<AudioCaptureFailure> PulseSession::connect(const std::string& server, const AudioCaptureSource& source,
    const AudioCaptureFormat& format)
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop)
        return AudioCaptureFailure::serverUnavailable;
    if (const auto failure = connectContext(server))
        return failure;
    LoopLock lock(m_loop);
    DeviceLookup lookup;
    lookup.loop = m_loop;
    if (const auto failure = findDevice(source, lookup))
        return failure;
    if (const auto failure = connectStream(lookup, format))
        return failure;
    if (source.kind == AudioCaptureKind::systemSound && source.excludesCurrentProcessAudio) {
        m_others = std::make_unique<PulseOtherPlayback>(m_context,
            PulseOtherPlayback::Output {lookup.sinkIndex, lookup.sourceName, static_cast<int>(m_spec.rate),
                m_spec.channels});
    }
    m_sourceName = lookup.sourceName;
    m_description = lookup.description;
    m_open = true;
    return std::nullopt;
}

std::optional<AudioCaptureFailure> PulseSession::connectContext(const std::string& server)
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "OstrelMac");
    if (!m_context)
        return AudioCaptureFailure::serverUnavailable;
    pa_context_set_state_callback(m_context, onContextState, this);
    if (pa_context_connect(m_context, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return pa_context_errno(m_context) == PA_ERR_ACCESS ? AudioCaptureFailure::accessDenied
                                                            : AudioCaptureFailure::serverUnavailable;
    if (pa_threaded_mainloop_start(m_loop) < 0)
        return AudioCaptureFailure::serverUnavailable;
    LoopLock lock(m_loop);
    const bool settled = waitUntil([this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (settled && pa_context_get_state(m_context) == PA_CONTEXT_READY)
        return std::nullopt;
    const int error = pa_context_errno(m_context);
    return error == PA_ERR_ACCESS || error == PA_ERR_AUTHKEY ? AudioCaptureFailure::accessDenied
                                                             : AudioCaptureFailure::serverUnavailable;
}

std::optional<AudioCaptureFailure> PulseSession::findDevice(const AudioCaptureSource& source, DeviceLookup& lookup)
{
    std::string sourceName = source.name;
    if (source.kind == AudioCaptureKind::systemSound || sourceName.empty()) {
        if (!runLookup(pa_context_get_server_info(m_context, onServerInfo, &lookup), lookup))
            return AudioCaptureFailure::serverUnavailable;
        if (source.kind == AudioCaptureKind::systemSound) {
            const std::string sink = lookup.defaultSink;
            if (sink.empty())
                return AudioCaptureFailure::sourceMissing;
            lookup = DeviceLookup {.loop = m_loop};
            if (!runLookup(pa_context_get_sink_info_by_name(m_context, sink.c_str(), onSinkInfo, &lookup), lookup))
                return AudioCaptureFailure::serverUnavailable;
            return lookup.missing ? std::optional(AudioCaptureFailure::sourceMissing) : std::nullopt;
        }
        sourceName = lookup.sourceName;
        if (sourceName.empty())
            return AudioCaptureFailure::sourceMissing;
    }
    lookup = DeviceLookup {.loop = m_loop};
    if (!runLookup(pa_context_get_source_info_by_name(m_context, sourceName.c_str(), onSourceInfo, &lookup), lookup))
        return AudioCaptureFailure::serverUnavailable;
    return lookup.missing ? std::optional(AudioCaptureFailure::sourceMissing) : std::nullopt;
}

std::optional<AudioCaptureFailure> PulseSession::connectStream(const DeviceLookup& lookup, const AudioCaptureFormat& format)
{
    m_spec.format = PA_SAMPLE_FLOAT32NE;
    m_spec.rate = format.sampleRate > 0 ? static_cast<std::uint32_t>(format.sampleRate) : lookup.spec.rate;
    m_spec.channels = format.channels > 0 ? static_cast<std::uint8_t>(format.channels) : lookup.spec.channels;
    if (!pa_sample_spec_valid(&m_spec))
        return AudioCaptureFailure::streamFailed;
    pa_channel_map map = lookup.map;
    if (m_spec.channels != lookup.spec.channels || !pa_channel_map_valid(&map))
        pa_channel_map_init_extend(&map, m_spec.channels, PA_CHANNEL_MAP_DEFAULT);
    m_clock.emplace(static_cast<int>(m_spec.rate));
    m_gatherer.emplace(m_spec.channels, static_cast<int>(m_spec.rate),
        pa_usec_to_bytes(blockLength, &m_spec) / pa_frame_size(&m_spec));
    m_stream = pa_stream_new(m_context, "OstrelMac capture", &m_spec, &map);
    if (!m_stream)
        return AudioCaptureFailure::streamFailed;
    pa_stream_set_state_callback(m_stream, onStreamState, this);
    pa_stream_set_read_callback(m_stream, onReadable, this);
    pa_buffer_attr attributes {};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(blockLength, &m_spec));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE
        | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_record(m_stream, lookup.sourceName.c_str(), &attributes, flags) < 0)
        return AudioCaptureFailure::streamFailed;
    const bool settled = waitUntil([this] {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    });
    if (!settled)
        return AudioCaptureFailure::serverUnavailable;
    if (pa_stream_get_state(m_stream) == PA_STREAM_READY)
        return std::nullopt;
    // The device can vanish between the look-up and the stream.
    return pa_context_errno(m_context) == PA_ERR_NOENTITY ? AudioCaptureFailure::sourceMissing
                                                           : AudioCaptureFailure::streamFailed;
}

bool PulseSession::waitUntil(const std::function<bool()>& done)
{
    Timer timer {m_loop};
    pa_time_event* event = pa_context_rttime_new(m_context, pa_rtclock_now() + stepTimeout, onTimer, &timer);
    while (!done() && !timer.fired)
        pa_threaded_mainloop_wait(m_loop);
    if (event)
        pa_threaded_mainloop_get_api(m_loop)->time_free(event);
    return done();
}

bool PulseSession::runLookup(pa_operation* operation, DeviceLookup& lookup)
{
    if (!operation)
        return false;
    const bool done = waitUntil([&lookup] { return lookup.done; });
    if (!done)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

void PulseSession::start()
{
    LoopLock lock(m_loop);
    if (m_started || m_stopping || !m_stream)
        return;
    m_started = true;
    if (pa_operation* operation = pa_stream_cork(m_stream, 0, nullptr, nullptr))
        pa_operation_unref(operation);
}

void PulseSession::stop()
{
    if (!m_loop)
        return;
    if (m_delivery->isCurrent() || pa_threaded_mainloop_in_thread(m_loop)) {
        // A handler stopping its own session: stop delivery and leave the teardown to the owner's
        // thread. On the loop's thread the loop lock is held already.
        assert(false && "an audio capture handler stopped its own session");
        if (!m_delivery->isCurrent())
            m_stopping = true;
        m_delivering = false;
        return;
    }
    std::lock_guard teardown(m_teardownLock);
    if (m_tornDown)
        return;
    m_tornDown = true;
    {
        LoopLock lock(m_loop);
        m_stopping = true;
        m_others.reset();
        if (m_stream) {
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
            m_stream = nullptr;
        }
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
            m_context = nullptr;
        }
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    m_loop = nullptr;
    // What still waits is dropped; a handler that runs now ends before the queue is gone.
    m_delivering = false;
    m_delivery.reset();
}

void PulseSession::readBlocks()
{
    while (!m_stopping && !m_failed && pa_stream_readable_size(m_stream) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const auto arrival = std::chrono::steady_clock::now();
        const std::size_t frameBytes = pa_frame_size(&m_spec);
        const std::size_t frames = bytes / frameBytes;
        if (!data) {
            // A hole: the server lost that much audio; the block before it ends there, and the
            // next one's capture time shows the gap.
            m_clock->skip(frames);
            if (m_others)
                (void)m_others->mix(frames); // the others' streams lost it too
            pa_stream_drop(m_stream);
            if (std::optional<AudioBlock> cut = m_gatherer->flush())
                deliver(std::move(*cut));
            continue;
        }
        std::vector<float> mixed;
        if (m_others)
            mixed = m_others->mix(frames);
        // Stamped before the piece is dropped: what still waits behind it bounds the clock.
        const std::size_t queued = [&] {
            const std::size_t readable = pa_stream_readable_size(m_stream);
            return readable == static_cast<std::size_t>(-1) || readable < bytes ? 0 : (readable - bytes) / frameBytes;
        }();
        auto capturedAt = m_clock->stamp(frames, queued, arrival);
        if (m_others) {
            // The mix holds each stream back by its lag behind the output it paces on.
            capturedAt -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(m_others->lagSeconds()));
        }
        std::vector<AudioBlock> blocks
            = m_gatherer->add(m_others ? mixed.data() : static_cast<const float*>(data), frames, capturedAt);
        pa_stream_drop(m_stream);
        for (AudioBlock& block : blocks)
            deliver(std::move(block));
    }
}

bool PulseSession::handsOff() const
{
    return m_waiting > 0 || std::chrono::steady_clock::now() < m_handOffUntil;
}

void PulseSession::handOn(std::function<void()> work)
{
    if (!handsOff()) {
        const auto began = std::chrono::steady_clock::now();
        work();
        const auto finished = std::chrono::steady_clock::now();
        if (finished - began > std::chrono::microseconds(blockLength))
            m_handOffUntil = finished + handOffSpan;
        return;
    }
    ++m_waiting;
    m_delivery->post([this, work = std::move(work)] {
        if (m_delivering)
            work();
        --m_waiting;
    });
}

void PulseSession::deliver(AudioBlock&& block)
{
    if (!m_handlers.onBlock || m_waiting >= deliveryBacklog)
        return;
    handOn([this, block = std::move(block)]() mutable {
        try {
            m_handlers.onBlock(std::move(block));
        } catch (const std::exception&) {
            // A block its receiver could not take is dropped; the recording goes on.
        }
    });
}

void PulseSession::fail(AudioCaptureFailure failure)
{
    if (m_failed || m_stopping)
        return;
    m_failed = true;
    if (!m_handlers.onFailure)
        return;
    // After the blocks read before it.
    handOn([this, failure] {
        try {
            m_handlers.onFailure(failure);
        } catch (const std::exception&) {
            // Nothing is left to tell: the session is over either way.
        }
    });
}

void PulseSession::onContextState(pa_context* context, void* data) noexcept
{
    auto& session = *static_cast<PulseSession*>(data);
    pa_threaded_mainloop_signal(session.m_loop, 0);
    // The context fails before its streams do, so a server that went away is told as such.
    if (session.m_open && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        session.fail(AudioCaptureFailure::serverLost);
}

void PulseSession::onStreamState(pa_stream* stream, void* data) noexcept
{
    auto& session = *static_cast<PulseSession*>(data);
    pa_threaded_mainloop_signal(session.m_loop, 0);
    if (session.m_open && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        session.fail(AudioCaptureFailure::sourceLost);
}

void PulseSession::onReadable(pa_stream*, size_t, void* data) noexcept
{
    static_cast<PulseSession*>(data)->readBlocks();
}

} // namespace

PulseAudioCapture::PulseAudioCapture(std::string server)
    : m_server(std::move(server))
{
}

AudioCaptureOpened PulseAudioCapture::open(const AudioCaptureSource& source, const AudioCaptureFormat& format,
    AudioCaptureHandlers handlers)
{
    auto session = std::make_unique<PulseSession>(std::move(handlers));
    if (const auto failure = session->connect(m_server, source, format))
        return {nullptr, failure};
    return {std::move(session), std::nullopt};
}

} // namespace ostrel
