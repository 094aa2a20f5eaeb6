/*
 * Muxes at most one picture track and one sound track into a fragmented file at the part path,
 * which MovieSalvage finalizes. Append calls shift media to session time under m_mutex; sound and
 * ready-made samples are queued directly, while raw pictures reach the queue through their
 * encoder's handler. One muxing thread empties the queue, encodes sound to AAC and writes packets
 * outside that lock. Inputs must be added before startWriting(), and appends are refused until a
 * session start is set too. Writer checks settings and forwards to Core, which a finish in
 * progress keeps alive after the writer is gone.
 */
#include "Platform/Media/FFmpegAssetWriter.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/FinishWatch.hpp"
#include "Platform/Media/FrameGrid.hpp"
#include "Platform/Media/MovieSalvage.hpp"
#include "Platform/Media/PartRoom.hpp"
#include "Platform/Media/PixelBufferPool.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <variant>

namespace ostrel {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// Common frame rates fall on whole ticks: a picture at 30 a second lasts 3000, at 25 a second
// 3600.
constexpr AVRational videoTimeBase{1, 90000};
// How much may wait for the muxer per input: compressed pictures, and sound chunks of up to 1024
// samples (about a second and a half at 48 kHz).
constexpr int pictureCapacity = 30;
constexpr int soundCapacity = 64;
// Every AAC frame but the last has to carry exactly this many samples per channel.
constexpr int aacFrameSamples = 1024;
// The longest silence a gap between two sound chunks is filled with; a larger jump is a caller's
// clock error, and its sound is placed straight after what came before.
constexpr std::int64_t largestFilledGapSeconds = 600;

enum class InputKind { pixels, passthrough, audio };

// Samples are interleaved by channel, and the time is already relative to the session start when
// the chunk is queued.
struct SoundChunk {
    std::vector<float> samples;
    MediaTime presentation;
};

struct Item {
    int input = 0;
    std::variant<EncodedSample, SoundChunk> media;
};

// A compressed picture held back until the next one tells its duration.
struct HeldPacket {
    PacketPtr packet;
};

// Once writing has started, `finished`, `queued`, `lastPresentation` and `grid` are used under
// m_mutex, while the members from `held` on belong to the muxing thread and need no lock. Keep new
// fields on one side of that line.
struct InputState {
    InputKind kind = InputKind::pixels;
    VideoInputSettings video;
    EncodedVideoFormat hint;
    AudioInputSettings audio;
    bool finished = false;
    // Items of this input in m_queue: raised by enqueueLocked() and lowered when the muxing thread
    // takes one out. readyLocked() compares it with the capacity.
    int queued = 0;
    MediaTime lastPresentation = MediaTime::invalid();
    // Pixel inputs on the slots of their rate; passthrough ones on those of their samples' length.
    std::optional<FrameGrid> grid;
    std::unique_ptr<VideoEncoder> encoder;
    std::shared_ptr<PixelBufferPool> pool;
    int stream = -1;

    // Muxing thread only.
    PacketPtr held;
    // Starts at the lowest value so that a first picture with a negative decode time is still
    // accepted.
    std::int64_t lastDecode = std::numeric_limits<std::int64_t>::min();
    CodecContextPtr aac;
    std::vector<float> fifo;
    // Time of the fifo's first frame, in frames since the session start. It moves on by the frames
    // taken out, so fifoStart plus the frames held is where the next sound belongs.
    std::int64_t fifoStart = 0;
    bool soundStarted = false;
};

class Core : public std::enable_shared_from_this<Core> {
public:
    Core(fs::path output, AssetFileType type, OutputPtr muxer)
        : m_output(std::move(output)), m_part(AssetWriter::partPath(m_output)), m_type(type), m_muxer(std::move(muxer))
    {
    }

    // The encoders' handlers hold a bare pointer to this object, so they are shut off before it
    // goes.
    ~Core()
    {
        for (auto& input : m_inputs)
            if (input->encoder)
                input->encoder->invalidate();
    }

    const fs::path& output() const { return m_output; }
    AssetFileType type() const { return m_type; }

    // Returns the input's index, which later calls use to name it. Refused once writing has been
    // tried, for video in an m4a, and for a second input of the same sort; pixel and passthrough
    // inputs both count as video.
    std::optional<AssetWriter::Input> add(std::unique_ptr<InputState> input)
    {
        const std::lock_guard lock(m_mutex);
        if (m_status != AssetWriterStatus::unknown)
            return std::nullopt;
        const bool isVideo = input->kind != InputKind::audio;
        if (isVideo && m_type == AssetFileType::m4a)
            return std::nullopt;
        for (const auto& existing : m_inputs)
            if ((existing->kind != InputKind::audio) == isVideo)
                return std::nullopt;
        m_inputs.push_back(std::move(input));
        return static_cast<AssetWriter::Input>(m_inputs.size() - 1);
    }

    // Opens every input before the header, because the header needs all tracks described. An error
    // leaves the writer failed for good, since only the unknown state may start; the muxing thread
    // is launched last, when nothing else can fail.
    bool startWriting()
    {
        std::unique_lock lock(m_mutex);
        if (m_status != AssetWriterStatus::unknown)
            return false;
        if (m_inputs.empty())
            return failLocked("the writer has no inputs");
        for (int index = 0; index < static_cast<int>(m_inputs.size()); ++index)
            if (auto problem = openInput(index))
                return failLocked(*problem);
        AVDictionary* options = nullptr;
        // Fragments of about a second, the index written with the first one (so it can carry the
        // sound's edit list), each packet flushed to disk: a crash loses at most the last second.
        av_dict_set(&options, "movflags", "+empty_moov+delay_moov+default_base_moof", 0);
        av_dict_set(&options, "frag_duration", "1000000", 0);
        av_dict_set(&options, "flush_packets", "1", 0);
        const int status = avformat_write_header(m_muxer.get(), &options);
        // The muxer leaves options it did not use in the dictionary, so it is freed on success and
        // failure alike.
        av_dict_free(&options);
        if (status < 0)
            return failLocked(fmt::format("{} cannot be started: {}", m_part.filename().string(), errorText(status)));
        if (m_holdsRoom) {
            m_room = PartRoom::open(m_part);
            keepRoomAhead();
        }
        m_status = AssetWriterStatus::writing;
        // The thread holds a shared pointer to the core, so the core outlives a detached thread.
        m_thread = std::thread([core = shared_from_this()] { core->run(); });
        return true;
    }

    // Works only before startWriting(), which looks at the flag once, after the header.
    void holdRoom()
    {
        const std::lock_guard lock(m_mutex);
        m_holdsRoom = m_status == AssetWriterStatus::unknown;
    }

    // The first numeric time wins and later calls change nothing. All media times are stored
    // relative to it.
    void startSession(MediaTime at)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_sessionStart && at.isNumeric())
            m_sessionStart = at;
    }

    bool isReady(AssetWriter::Input index) const
    {
        const std::lock_guard lock(m_mutex);
        return readyLocked(index);
    }

    // False without a failed status means the picture was not taken and may be offered again; true
    // covers pictures left out on purpose, which must not be retried.
    bool appendPixels(AssetWriter::Input index, PixelBufferRef pixels, MediaTime presentation)
    {
        const std::lock_guard lock(m_mutex);
        if (!readyLocked(index) || m_inputs[index]->kind != InputKind::pixels)
            return false;
        auto& input = *m_inputs[index];
        if (!presentation.isNumeric())
            return false;
        const MediaTime relative = presentation - *m_sessionStart;
        // A picture from before the session start is dropped but reported as taken, so the caller
        // moves on.
        if (relative < MediaTime::zero())
            return true;
        if (input.lastPresentation.isValid() && relative <= input.lastPresentation)
            return failLocked("pictures were appended out of time order");
        const auto placed = input.grid->place(relative);
        if (!placed) {
            input.lastPresentation = relative; // closer to the one before than the rate: left out
            return true;
        }
        // Called with m_mutex held, which encoded() also locks, so the encoder must deliver its
        // samples from another thread.
        const int status = input.encoder->encode(std::move(pixels), *placed, MediaTime{1, input.video.framesPerSecond});
        // Neither the last time nor the grid has been touched yet, so the same picture can be
        // appended again later without counting as out of order.
        if (status == VideoEncoder::statusQueueFull)
            return false;
        if (status != 0)
            return failLocked(fmt::format("the picture cannot be encoded ({})", status));
        input.lastPresentation = relative;
        input.grid->take(relative, *placed);
        return true;
    }

    // Shifts ready-made samples to session time and queues them without encoding. True also covers
    // samples dropped for lying before the session start or finding no slot.
    bool appendSample(AssetWriter::Input index, EncodedSample sample)
    {
        std::unique_lock lock(m_mutex);
        if (!readyLocked(index) || m_inputs[index]->kind != InputKind::passthrough)
            return false;
        if (!sample.presentation.isNumeric())
            return false;
        sample.presentation = sample.presentation - *m_sessionStart;
        // A sample without a decode time is taken to be decoded when it is shown, which also sends
        // it through the grid below.
        sample.decode = sample.decode.isNumeric() ? sample.decode - *m_sessionStart : sample.presentation;
        if (sample.presentation < MediaTime::zero())
            return true;
        // Samples decoded in their order of presentation go on the grid; reordered ones keep the
        // times their encoder gave them.
        if (sample.decode == sample.presentation) {
            auto& input = *m_inputs[index];
            // The slot length is known only from the samples themselves, so the first one decoded
            // in order sets the grid up.
            if (!input.grid)
                input.grid.emplace(sample.duration, FrameGrid::Crowded::placedLater);
            auto& grid = *input.grid;
            const auto placed = grid.place(sample.presentation);
            if (!placed)
                return true;
            grid.take(sample.presentation, *placed);
            sample.presentation = *placed;
            sample.decode = *placed;
        }
        enqueueLocked(index, std::move(sample), lock);
        return true;
    }

    // Only shifts the time and queues. Overlaps, gaps and sound before the session start are
    // settled later by writeSound() on the muxing thread.
    bool appendSound(AssetWriter::Input index, std::vector<float> samples, MediaTime presentation)
    {
        std::unique_lock lock(m_mutex);
        if (!readyLocked(index) || m_inputs[index]->kind != InputKind::audio)
            return false;
        if (samples.empty() || !presentation.isNumeric())
            return false;
        enqueueLocked(index, SoundChunk{std::move(samples), presentation - *m_sessionStart}, lock);
        return true;
    }

    // Null for an unknown index, for inputs that take no raw pictures, and for a pixel input
    // before startWriting() has opened its encoder.
    std::shared_ptr<PixelBufferPool> pool(AssetWriter::Input index) const
    {
        const std::lock_guard lock(m_mutex);
        if (index < 0 || index >= static_cast<int>(m_inputs.size()))
            return nullptr;
        return m_inputs[index]->pool;
    }

    // Only closes the input to further appends. The end of its track is written by finishUp(),
    // once the whole writer finishes.
    void markAsFinished(AssetWriter::Input index)
    {
        const std::lock_guard lock(m_mutex);
        if (index >= 0 && index < static_cast<int>(m_inputs.size()))
            m_inputs[index]->finished = true;
    }

    // Asks for the end and returns without waiting. Only the first call counts; a later one
    // returns at once and drops its completion. From here on readyLocked() refuses every append.
    void finish(std::chrono::milliseconds stallLimit, std::function<void()> completion)
    {
        std::unique_lock lock(m_mutex);
        if (m_finishRequested)
            return;
        m_finishRequested = true;
        for (auto& input : m_inputs)
            input->finished = true;
        // Weak, so that the watch does not keep the core alive; the core itself holds the watch.
        std::weak_ptr<Core> weak = weak_from_this();
        m_watch = FinishWatch::start(stallLimit,
            [weak] {
                const auto core = weak.lock();
                return core ? core->m_progress.load() : 0;
            },
            std::move(completion));
        if (m_status != AssetWriterStatus::writing) {
            // Never started (or already failed before the thread ran): nothing to write.
            auto watch = m_watch;
            if (m_status == AssetWriterStatus::unknown)
                failLocked("the writer was never started");
            // done() is called after unlocking, so nothing it sets off has to wait for a lock held
            // here. If a thread exists although the writer has failed, that thread still runs
            // finishUp() and reports the end itself.
            lock.unlock();
            if (!m_thread.joinable())
                watch->done();
            else
                m_wake.notify_all();
            return;
        }
        lock.unlock();
        m_wake.notify_all();
    }

    // Discards the recording and waits for the muxing thread. A completed writer is left alone, so
    // its movie stays; a failed one is still cleaned up.
    void cancel()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_status == AssetWriterStatus::completed || m_status == AssetWriterStatus::cancelled)
                return;
            m_stopping = true;
            m_status = AssetWriterStatus::cancelled;
            m_error.clear();
            m_queue.clear();
        }
        m_wake.notify_all();
        // Outside the lock, because an encoder's handler may be waiting for m_mutex at this
        // moment.
        for (auto& input : m_inputs)
            if (input->encoder)
                input->encoder->invalidate();
        // The order matters: the thread must have stopped using the muxer before it is closed, and
        // the file is closed before it is removed.
        joinThread();
        closeMuxer();
        std::error_code error;
        fs::remove(m_part, error);
        fs::remove(m_output, error);
        if (m_watch)
            m_watch->done();
    }

    // The writer object goes: an unfinished writer stops and keeps its ".part"; a finish in
    // progress runs on by itself (its thread holds the core).
    void release()
    {
        std::unique_lock lock(m_mutex);
        // Detaching lets the writer's destructor return at once while the thread completes the
        // file; the thread's own shared pointer then ends the core.
        if (m_finishRequested && m_thread.joinable()) {
            m_thread.detach();
            return;
        }
        m_stopping = true;
        lock.unlock();
        m_wake.notify_all();
        for (auto& input : m_inputs)
            if (input->encoder)
                input->encoder->invalidate();
        joinThread();
        closeMuxer();
    }

    AssetWriterStatus status() const
    {
        const std::lock_guard lock(m_mutex);
        return m_status;
    }

    std::string error() const
    {
        const std::lock_guard lock(m_mutex);
        return m_status == AssetWriterStatus::failed ? m_error : std::string();
    }

    bool stalled() const
    {
        const std::lock_guard lock(m_mutex);
        return m_watch && m_watch->stalled();
    }

    std::string outOfRoom() const
    {
        const std::lock_guard lock(m_outOfRoomMutex);
        return m_outOfRoom;
    }

private:
    // The common gate of all appends; m_mutex must be held. The limits on waiting items stop a
    // fast caller from filling memory. A pixel input also needs room in its encoder, whose
    // pictures are not in the queue yet.
    bool readyLocked(AssetWriter::Input index) const
    {
        if (index < 0 || index >= static_cast<int>(m_inputs.size()))
            return false;
        const auto& input = *m_inputs[index];
        if (m_status != AssetWriterStatus::writing || !m_sessionStart || input.finished || m_finishRequested)
            return false;
        switch (input.kind) {
        case InputKind::pixels:
            return input.queued < pictureCapacity && input.encoder->hasRoom();
        case InputKind::passthrough:
            return input.queued < pictureCapacity;
        case InputKind::audio:
            return input.queued < soundCapacity;
        }
        return false;
    }

    // Keeps the first reason and never overrides a cancel. It returns false so that callers can
    // fail and return in one statement. Needs m_mutex held; fail() is the form that locks for
    // itself.
    bool failLocked(std::string reason)
    {
        if (m_status != AssetWriterStatus::failed && m_status != AssetWriterStatus::cancelled) {
            m_status = AssetWriterStatus::failed;
            m_error = std::move(reason);
        }
        return false;
    }

    void fail(std::string reason)
    {
        const std::lock_guard lock(m_mutex);
        failLocked(std::move(reason));
    }

    // Gives up the caller's lock before waking the thread, so that it does not wake only to wait
    // for the mutex. Callers must not touch guarded state afterwards.
    void enqueueLocked(int index, std::variant<EncodedSample, SoundChunk> media, std::unique_lock<std::mutex>& lock)
    {
        m_queue.push_back({index, std::move(media)});
        ++m_inputs[index]->queued;
        lock.unlock();
        m_wake.notify_all();
    }

    // The encoder's handler: its samples join the queue (the readiness of the input keeps it short).
    void encoded(int index, int status, std::optional<EncodedSample> sample)
    {
        std::unique_lock lock(m_mutex);
        // After a cancel or release nobody reads the queue any more, so late samples are dropped.
        if (m_stopping)
            return;
        if (status != 0 || !sample) {
            failLocked(fmt::format("the video encoder failed: {}", errorText(status)));
            return;
        }
        enqueueLocked(index, std::move(*sample), lock);
    }

    // Opens the input's encoder and its stream of the muxer; the problem when that fails.
    std::optional<std::string> openInput(int index)
    {
        auto& input = *m_inputs[index];
        // Streams are made in the order of the inputs, but the index the muxer gives is stored and
        // used from then on.
        AVStream* stream = avformat_new_stream(m_muxer.get(), nullptr);
        if (!stream)
            return "the file cannot take another track";
        input.stream = stream->index;
        switch (input.kind) {
        case InputKind::pixels: {
            VideoEncoderSettings settings{input.video.codec, input.video.width, input.video.height,
                input.video.averageBitRate, input.video.framesPerSecond, 4, input.video.allowsHardware,
                input.video.live};
            // The handler takes a bare `this`: a shared pointer would form a cycle, as the core
            // owns the encoder that owns the handler. Invalidating the encoders before the core
            // goes keeps the pointer valid.
            auto opened = openVideoEncoder(settings, [this, index](int status, std::optional<EncodedSample> sample) {
                encoded(index, status, std::move(sample));
            });
            if (!opened.encoder)
                return fmt::format("no video encoder opens: {}", opened.error);
            input.encoder = std::move(opened.encoder);
            input.pool = PixelBufferPool::create(pixelFormatBGRA, input.video.width, input.video.height, false);
            describeVideo(stream, *input.encoder->format());
            return std::nullopt;
        }
        case InputKind::passthrough:
            describeVideo(stream, input.hint);
            return std::nullopt;
        case InputKind::audio:
            return openSound(input, stream);
        }
        return std::nullopt;
    }

    static void describeVideo(AVStream* stream, const EncodedVideoFormat& format)
    {
        AVCodecParameters* parameters = stream->codecpar;
        parameters->codec_type = AVMEDIA_TYPE_VIDEO;
        parameters->codec_id = format.codec == VideoCodec::hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
        // Marks HEVC whose parameter sets stand in the track's description, the form Apple's
        // players expect. For H.264 the 0 leaves the choice to the muxer.
        parameters->codec_tag = format.codec == VideoCodec::hevc ? MKTAG('h', 'v', 'c', '1') : 0;
        parameters->width = format.width;
        parameters->height = format.height;
        parameters->format = AV_PIX_FMT_YUV420P;
        if (!format.parameterSets.empty()) {
            // FFmpeg frees this block itself, so it must come from its own allocator, and it
            // requires zeroed padding behind the data.
            parameters->extradata = static_cast<std::uint8_t*>(
                av_mallocz(format.parameterSets.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (parameters->extradata) {
                std::memcpy(parameters->extradata, format.parameterSets.data(), format.parameterSets.size());
                parameters->extradata_size = static_cast<int>(format.parameterSets.size());
            }
        }
        stream->time_base = videoTimeBase;
    }

    // The encoder is opened before the stream is described, because opening it produces the
    // configuration bytes copied into the track.
    static std::optional<std::string> openSound(InputState& input, AVStream* stream)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!codec)
            return "no AAC encoder";
        input.aac.reset(avcodec_alloc_context3(codec));
        if (!input.aac)
            return "no AAC encoder";
        AVCodecContext* aac = input.aac.get();
        aac->sample_fmt = AV_SAMPLE_FMT_FLTP;
        aac->sample_rate = input.audio.sampleRate;
        av_channel_layout_default(&aac->ch_layout, std::max(1, input.audio.channels));
        aac->bit_rate = input.audio.bitRate;
        aac->time_base = AVRational{1, input.audio.sampleRate};
        // Puts the AAC configuration in the track header, where MP4 keeps it. It has to be set
        // before the encoder is opened.
        aac->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int status = avcodec_open2(aac, codec, nullptr); status < 0)
            return fmt::format("the AAC encoder refuses the settings: {}", errorText(status));
        if (avcodec_parameters_from_context(stream->codecpar, aac) < 0)
            return "the AAC track cannot be described";
        stream->time_base = aac->time_base;
        return std::nullopt;
    }

    void joinThread()
    {
        // A thread cannot join itself, hence the comparison of ids.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

    // May be called again after a finish or failure: closing clears the handle, so a second call
    // skips it. Closing also writes out what FFmpeg still buffers.
    void closeMuxer()
    {
        if (m_muxer && m_muxer->pb)
            avio_closep(&m_muxer->pb);
        if (m_room)
            m_room->release();
    }

    // Called where the file may have grown: notes once that the volume has no room left beyond
    // what the finish needs.
    void keepRoomAhead()
    {
        if (!m_room || m_room->keepAhead())
            return;
        // Has no need of m_mutex. startWriting() gets here with m_mutex held, so the two locks are
        // taken in that order and m_mutex must never be requested under this one.
        const std::lock_guard lock(m_outOfRoomMutex);
        if (m_outOfRoom.empty())
            m_outOfRoom = fmt::format("{} cannot be written: {}", m_part.filename().string(), errorText(AVERROR(ENOSPC)));
    }

    // The muxing thread: queued samples in arrival order, then, once finishing is asked for, the end.
    void run()
    {
        for (;;) {
            Item item;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty() || m_finishRequested; });
                if (m_stopping)
                    return;
                // Awake with an empty queue and no stop means that a finish was asked for; queued
                // items come first, so a finish never cuts them off.
                if (m_queue.empty())
                    break;
                item = std::move(m_queue.front());
                m_queue.pop_front();
                --m_inputs[item.input]->queued;
            }
            // Runs without the lock, so slow encoding or disk writes do not block the threads that
            // append.
            write(item);
        }
        finishUp();
    }

    // True for any status but writing, so a cancel stops the work as well. It locks m_mutex and
    // must not be called with that held.
    bool failed() const { return status() != AssetWriterStatus::writing; }

    void write(Item& item)
    {
        // Counted before the check, so that emptying the queue of a failed writer still shows as
        // progress to the finish watch.
        ++m_progress;
        if (failed())
            return;
        auto& input = *m_inputs[item.input];
        if (auto* sample = std::get_if<EncodedSample>(&item.media))
            writePicture(input, *sample);
        else
            writeSound(input, std::get<SoundChunk>(item.media));
    }

    // Writes each picture one step late: the new packet is kept and the one before it goes out,
    // now that its length is known.
    void writePicture(InputState& input, const EncodedSample& sample)
    {
        AVStream* stream = m_muxer->streams[input.stream];
        PacketPtr packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), static_cast<int>(sample.data.size())) < 0) {
            fail("out of memory");
            return;
        }
        std::memcpy(packet->data, sample.data.data(), sample.data.size());
        packet->stream_index = input.stream;
        // The stream's own time base is read each time, since writing the header may have replaced
        // the one set in describeVideo().
        packet->pts = sample.presentation.countIn(stream->time_base);
        packet->dts = sample.decode.isNumeric() ? sample.decode.countIn(stream->time_base) : packet->pts;
        if (packet->dts <= input.lastDecode)
            return; // a sample out of order cannot go into the track
        input.lastDecode = packet->dts;
        packet->duration = sample.duration.isNumeric() ? sample.duration.countIn(stream->time_base) : 0;
        if (sample.isKeyFrame)
            packet->flags |= AV_PKT_FLAG_KEY;
        if (input.held) {
            // A held picture at 3000 followed by one at 9000 lasts 6000 ticks, so a missing
            // picture stretches the one before it and leaves no hole.
            input.held->duration = packet->dts - input.held->dts;
            if (!writePacket(input.held.get()))
                return;
        }
        input.held = std::move(packet);
    }

    // The last picture has no successor to measure against. It keeps the duration its sample
    // carried or, without one, gets one picture at the input's rate: 3000 ticks of 1/90000 at 30 a
    // second.
    void flushHeldPicture(InputState& input)
    {
        if (!input.held)
            return;
        if (input.held->duration <= 0) {
            const int rate = std::max(1, input.video.framesPerSecond);
            input.held->duration = MediaTime{1, rate}.countIn(m_muxer->streams[input.stream]->time_base);
        }
        writePacket(input.held.get());
        input.held.reset();
    }

    // Interleaved by time across the tracks: the pictures come from their encoder later than the
    // sound that goes with them, and written as they come every fragment would hold sound a second
    // or so ahead of its pictures, which is what a full disk would leave at the end of the movie.
    bool writePacket(AVPacket* packet)
    {
        // The muxer takes over the packet's data and leaves the packet blank, even on error. It
        // may hold packets back to order the tracks, so an error can concern an earlier one.
        const int status = av_interleaved_write_frame(m_muxer.get(), packet);
        ++m_progress;
        if (status < 0) {
            fail(fmt::format("{} cannot be written: {}", m_part.filename().string(), errorText(status)));
            // Sets a refused write apart from encoding errors, because finishUp() finalizes the
            // part only after the former.
            m_writeFailed = true;
            return false;
        }
        keepRoomAhead();
        return true;
    }

    // The fifo holds interleaved samples, one per channel for each instant (a "frame" of sound);
    // times and lengths below count frames.
    void writeSound(InputState& input, SoundChunk& chunk)
    {
        const auto channels = static_cast<std::size_t>(std::max(1, input.audio.channels));
        const AVRational rate{1, input.audio.sampleRate};
        std::int64_t start = chunk.presentation.countIn(rate);
        std::size_t skip = 0;
        // The first chunk sets where the track begins. One starting at -100 loses its first 100
        // frames and begins at 0; one starting at 500 begins the track at 500, without silence in
        // front.
        if (!input.soundStarted) {
            if (start < 0) {
                skip = static_cast<std::size_t>(-start);
                start = 0;
            }
            input.fifoStart = start;
            input.soundStarted = true;
        }
        // Where the fifo ends is where new sound has to start. With fifoStart 1024 and 200 frames
        // held this is 1224: a chunk at 1200 loses its first 24 frames, and one at 1300 gets 76
        // frames of silence before it.
        const std::int64_t next = input.fifoStart + static_cast<std::int64_t>(input.fifo.size() / channels);
        if (start < next) {
            skip = std::max<std::size_t>(skip, static_cast<std::size_t>(next - start));
        } else if (start > next) {
            const std::int64_t gap = start - next;
            // At 48 kHz the limit is 28800000 frames. The silence is one zero per channel and
            // frame, so 76 stereo frames add 152 values.
            if (gap <= largestFilledGapSeconds * input.audio.sampleRate)
                input.fifo.insert(input.fifo.end(), static_cast<std::size_t>(gap) * channels, 0.0F);
        }
        // The chunk lies wholly in time already covered. Returning here also keeps the iterator
        // below from passing the end.
        if (skip >= chunk.samples.size() / channels)
            return;
        input.fifo.insert(input.fifo.end(), chunk.samples.begin() + static_cast<std::ptrdiff_t>(skip * channels),
            chunk.samples.end());
        // 2500 frames give two AAC frames and leave 452 in the fifo for the next chunk or the
        // finish.
        while (input.fifo.size() / channels >= aacFrameSamples)
            if (!encodeSound(input, aacFrameSamples))
                return;
    }

    // Encodes the first `count` frames of the fifo as one AAC frame and writes what comes out.
    bool encodeSound(InputState& input, std::size_t count)
    {
        FramePtr frame(av_frame_alloc());
        if (!frame) {
            fail("out of memory");
            return false;
        }
        frame->nb_samples = static_cast<int>(count);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = input.audio.sampleRate;
        av_channel_layout_copy(&frame->ch_layout, &input.aac->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            fail("out of memory");
            return false;
        }
        const auto channels = static_cast<std::size_t>(frame->ch_layout.nb_channels);
        for (std::size_t channel = 0; channel < channels; ++channel) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[channel]);
            // The encoder wants one plane per channel, the fifo is interleaved: in stereo, frame 5
            // of channel 1 is fifo[5 × 2 + 1], the value at 11.
            for (std::size_t i = 0; i < count; ++i)
                plane[i] = input.fifo[i * channels + channel];
        }
        // Stamped before fifoStart moves on, so the frame carries the time of its own first
        // sample.
        frame->pts = input.fifoStart;
        input.fifo.erase(input.fifo.begin(), input.fifo.begin() + static_cast<std::ptrdiff_t>(count * channels));
        input.fifoStart += static_cast<std::int64_t>(count);
        return sendSound(input, frame.get());
    }

    // Hands the encoder one frame, or null to make it give up what it still holds, and writes
    // every packet that is ready. One frame may yield no packet at all or several.
    bool sendSound(InputState& input, AVFrame* frame)
    {
        if (const int status = avcodec_send_frame(input.aac.get(), frame); status < 0) {
            fail(fmt::format("the sound cannot be encoded: {}", errorText(status)));
            return false;
        }
        PacketPtr packet(av_packet_alloc());
        if (!packet)
            return false;
        for (;;) {
            const int status = avcodec_receive_packet(input.aac.get(), packet.get());
            // The encoder wants more input, or is empty after the final null frame; both are
            // normal ends.
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return true;
            if (status < 0) {
                fail(fmt::format("the sound cannot be encoded: {}", errorText(status)));
                return false;
            }
            packet->stream_index = input.stream;
            av_packet_rescale_ts(packet.get(), input.aac->time_base, m_muxer->streams[input.stream]->time_base);
            const bool written = writePacket(packet.get());
            av_packet_unref(packet.get());
            if (!written)
                return false;
        }
    }

    // Runs on the muxing thread once everything queued before the finish has been written.
    void finishUp()
    {
        // The queue is empty now, but the encoders may still hold pictures. Those arrive through
        // encoded(), which locks m_mutex, so it must not be held here.
        for (auto& input : m_inputs)
            if (input->encoder)
                input->encoder->completeFrames();
        // The loop in run() has ended, so the encoders' last pictures are written from here,
        // before the held one is flushed.
        drainQueue();
        for (auto& input : m_inputs) {
            if (failed())
                break;
            if (input->kind != InputKind::audio) {
                flushHeldPicture(*input);
                continue;
            }
            // Fewer than 1024 frames are left, and the AAC encoder takes a short frame only as its
            // last, so this has to come right before the closing null frame.
            if (!input->fifo.empty())
                encodeSound(*input, input->fifo.size() / static_cast<std::size_t>(std::max(1, input->audio.channels)));
            // An encoder that never received sound has nothing to flush.
            if (input->soundStarted && !failed())
                sendSound(*input, nullptr);
        }
        if (!failed()) {
            if (const int status = av_write_trailer(m_muxer.get()); status < 0) {
                fail(fmt::format("{} cannot be finished: {}", m_part.filename().string(), errorText(status)));
                m_writeFailed = true;
            }
        }
        // The file must be closed before it is finalized by path, so that all its bytes are on
        // disk and the room held for the finish is released.
        closeMuxer();
        ++m_progress;
        if (!failed()) {
            auto problem = MovieSalvage::finalize(m_part, [this] { ++m_progress; });
            // failLocked() is used below because fail() would lock this mutex a second time. The
            // status becomes completed only from writing, so a cancel that came meanwhile stands.
            const std::lock_guard lock(m_mutex);
            if (problem)
                failLocked(*problem);
            else if (m_status == AssetWriterStatus::writing)
                m_status = AssetWriterStatus::completed;
        } else if (m_writeFailed) {
            // A write refused (a full disk) leaves the fragments before it readable: they become
            // the movie, and the writer still reports the failure.
            (void)MovieSalvage::finalize(m_part, [this] { ++m_progress; });
        }
        std::shared_ptr<FinishWatch> watch;
        {
            const std::lock_guard lock(m_mutex);
            // Copied under the lock and called outside it, after the status is final, so whoever
            // is told of the end can read the result.
            watch = m_watch;
        }
        if (watch)
            watch->done();
    }

    // Like the loop in run(), but returns on an empty queue and does not wait.
    void drainQueue()
    {
        for (;;) {
            Item item;
            {
                const std::lock_guard lock(m_mutex);
                if (m_stopping || m_queue.empty())
                    return;
                item = std::move(m_queue.front());
                m_queue.pop_front();
                --m_inputs[item.input]->queued;
            }
            write(item);
        }
    }

    const fs::path m_output;
    const fs::path m_part;
    const AssetFileType m_type;
    OutputPtr m_muxer;

    // Guards the status, the error, the queue, the session start and the flags set by callers.
    // m_inputs stops growing once writing starts, which is why the muxing thread may index it
    // without the lock.
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    AssetWriterStatus m_status = AssetWriterStatus::unknown;
    std::string m_error;
    std::vector<std::unique_ptr<InputState>> m_inputs;
    std::deque<Item> m_queue;
    std::optional<MediaTime> m_sessionStart;
    bool m_finishRequested = false;
    // Ends the muxing thread without finishing: what is queued is abandoned and no trailer is
    // written.
    bool m_stopping = false;
    bool m_holdsRoom = false;
    // Set on the muxing thread only.
    bool m_writeFailed = false;
    std::unique_ptr<PartRoom> m_room;
    // Its own lock: set on the muxing thread while it may hold nothing else.
    mutable std::mutex m_outOfRoomMutex;
    std::string m_outOfRoom;
    std::shared_ptr<FinishWatch> m_watch;
    // Raised for each item, each packet and each step of finalizing; atomic because the finish
    // watch reads it without a lock.
    std::atomic<std::uint64_t> m_progress = 0;
    // Must be joined or detached before the core is destroyed, as destroying a joinable thread
    // ends the program; cancel() and release() see to that.
    std::thread m_thread;
};

// Checks the settings of new inputs before they reach the core. Its destructor calls release(), so
// dropping the writer without a finish stops it but keeps the part file.
class Writer final : public AssetWriter {
public:
    explicit Writer(std::shared_ptr<Core> core) : m_core(std::move(core)) {}
    ~Writer() override { m_core->release(); }

    const fs::path& outputURL() const override { return m_core->output(); }
    AssetFileType fileType() const override { return m_core->type(); }

    std::optional<Input> addVideoInput(const VideoInputSettings& settings) override
    {
        // Odd sides are refused because the pictures are encoded as 4:2:0, with one chroma sample
        // for 2 × 2 pixels.
        if (settings.width < 2 || settings.height < 2 || settings.width % 2 != 0 || settings.height % 2 != 0
            || settings.width > 8192 || settings.height > 8192 || settings.averageBitRate < 1 || settings.framesPerSecond < 1)
            return std::nullopt;
        auto input = std::make_unique<InputState>();
        input->kind = InputKind::pixels;
        input->video = settings;
        input->grid.emplace(MediaTime {1, settings.framesPerSecond}, FrameGrid::Crowded::leftOut);
        return m_core->add(std::move(input));
    }

    std::optional<Input> addVideoPassthroughInput(const EncodedVideoFormat& formatHint) override
    {
        if (formatHint.width < 2 || formatHint.height < 2)
            return std::nullopt;
        auto input = std::make_unique<InputState>();
        input->kind = InputKind::passthrough;
        input->hint = formatHint;
        return m_core->add(std::move(input));
    }

    std::optional<Input> addAudioInput(const AudioInputSettings& settings) override
    {
        if (settings.sampleRate < 8000 || settings.channels < 1 || settings.channels > 2 || settings.bitRate < 1)
            return std::nullopt;
        auto input = std::make_unique<InputState>();
        input->kind = InputKind::audio;
        input->audio = settings;
        return m_core->add(std::move(input));
    }

    void holdRoomForFinish() override { m_core->holdRoom(); }
    bool startWriting() override { return m_core->startWriting(); }
    void startSession(MediaTime sourceTime) override { m_core->startSession(sourceTime); }
    bool isReadyForMoreMediaData(Input input) const override { return m_core->isReady(input); }
    bool appendPixelBuffer(Input input, PixelBufferRef pixels, MediaTime presentation) override
    {
        return m_core->appendPixels(input, std::move(pixels), presentation);
    }
    bool appendSample(Input input, EncodedSample sample) override { return m_core->appendSample(input, std::move(sample)); }
    bool appendAudio(Input input, std::vector<float> samples, MediaTime presentation) override
    {
        return m_core->appendSound(input, std::move(samples), presentation);
    }
    std::shared_ptr<PixelBufferPool> pixelBufferPool(Input input) const override { return m_core->pool(input); }
    void markAsFinished(Input input) override { m_core->markAsFinished(input); }
    void finishWriting(std::chrono::milliseconds stallLimit, std::function<void()> completion) override
    {
        m_core->finish(stallLimit, std::move(completion));
    }
    void cancelWriting() override { m_core->cancel(); }
    AssetWriterStatus status() const override { return m_core->status(); }
    std::string errorDescription() const override { return m_core->error(); }
    bool finishStalled() const override { return m_core->stalled(); }
    std::string outOfRoom() const override { return m_core->outOfRoom(); }

private:
    std::shared_ptr<Core> m_core;
};

} // namespace

// Creates the part file at once, so a path that cannot be written shows up here and not in
// startWriting(). On failure it sets `error` and returns null.
std::unique_ptr<AssetWriter> FFmpegAssetWriter::make(const fs::path& output, AssetFileType type, std::string& error)
{
    const fs::path part = AssetWriter::partPath(output);
    AVFormatContext* raw = nullptr;
    // The muxer is chosen by name, so the extension of the part path plays no role.
    const char* format = type == AssetFileType::m4a ? "ipod" : "mp4";
    if (avformat_alloc_output_context2(&raw, nullptr, format, part.c_str()) < 0 || !raw) {
        error = "no MP4 muxer";
        return nullptr;
    }
    OutputPtr muxer(raw);
    if (const int status = avio_open(&muxer->pb, part.c_str(), AVIO_FLAG_WRITE); status < 0) {
        error = fmt::format("{} cannot be created: {}", part.string(), errorText(status));
        return nullptr;
    }
    return std::make_unique<Writer>(std::make_shared<Core>(output, type, std::move(muxer)));
}

} // namespace ostrel
