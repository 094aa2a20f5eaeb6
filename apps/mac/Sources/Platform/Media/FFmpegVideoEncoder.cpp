#include "Platform/Media/FFmpegVideoEncoder.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/VideoColour.hpp"

extern "C" {
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
}

#include <libyuv/convert.h>
#include <libyuv/planar_functions.h>

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/types.h>

namespace ostrel {

using namespace detail;

namespace {

// Ticks the codec counts presentation times in; 600 and 90,000 are multiples of every rate the
// studio paces at, so paced times convert without rounding.
constexpr AVRational codecTimeBase{1, 90000};
constexpr double keyInterval = 2.0;

// At most four threads an encoder. With as many as the machine has cores (what the codec picks by
// itself), a zero-latency encoder cuts each picture into that many slices and spends more on
// handing them over than it gains: on 16 cores a 1080p take's frame took 41 ms with 16 threads
// and 13 ms with two to four, and three 720p files at once ran at half the speed.
// The processors this process may run on: its affinity (a container's or taskset's limit), not
// every processor the machine has.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1U));
}

// On two processors or fewer the studio runs several encoders at once beside the captures, so
// each encoder works in one thread: the encoders already keep both processors busy between them,
// and slices or a thread pool per encoder only add hand-overs and threads waiting for a processor.
// Work made in the background (a web copy) has no clock to keep up with and keeps the usual
// settings, so it gives the same pictures and profile on every machine.
bool fewProcessors(const VideoEncoderSettings& settings)
{
    return settings.live && usableProcessors() <= 2;
}

// The threads of this process, by id.
std::vector<pid_t> processThreadIDs()
{
    std::vector<pid_t> threads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string name = entry.path().filename().string();
        pid_t thread = 0;
        if (std::from_chars(name.data(), name.data() + name.size(), thread).ec == std::errc())
            threads.push_back(thread);
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

// The threads a codec started while it opened, and the processors of the thread that opened it,
// which they would have inherited. x265's pool and frame threads set their own affinity to every
// processor of the machine's memory node as they start, past a limit the process was given
// (taskset, a reserved set of processors); they are put back within it.
struct CodecThreads {
    std::vector<pid_t> started;
    cpu_set_t allowed {};

    void keepWithinAllowed() const
    {
        for (const pid_t thread : started) {
            cpu_set_t current;
            CPU_ZERO(&current);
            if (sched_getaffinity(thread, sizeof current, &current) != 0 || CPU_EQUAL(&current, &allowed))
                continue; // gone already, or where it belongs
            (void)sched_setaffinity(thread, sizeof allowed, &allowed);
        }
    }
};

struct Backend {
    const AVCodec* codec = nullptr;
    CodecContextPtr context;
    BufferPtr frames; // the hardware frame pool; null in software
    std::optional<CodecThreads> threads;
};

bool settingsUsable(const VideoEncoderSettings& settings)
{
    return settings.width >= 2 && settings.height >= 2 && settings.width <= 8192 && settings.height <= 8192
        && settings.width % 2 == 0 && settings.height % 2 == 0 && settings.averageBitRate >= 1
        && settings.framesPerSecond >= 1;
}

// The settings every backend shares: the size, the bit rate, no B-frames, a key frame every 2 s of
// frames, and the parameter sets in the extradata.
CodecContextPtr baseContext(const AVCodec* codec, const VideoEncoderSettings& settings)
{
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return nullptr;
    context->width = settings.width;
    context->height = settings.height;
    context->time_base = codecTimeBase;
    context->framerate = AVRational{settings.framesPerSecond, 1};
    context->bit_rate = settings.averageBitRate;
    context->max_b_frames = 0;
    context->gop_size = static_cast<int>(keyInterval * settings.framesPerSecond);
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    context->thread_count = FFmpegVideoEncoder::threadCount(settings);
    // Tagged with the matrix the pixels are converted with, so every player decodes the same colours.
    const int colour = VideoColour::codePoint(VideoColour::matrixFor(settings.width, settings.height));
    context->color_primaries = static_cast<AVColorPrimaries>(colour);
    context->color_trc = static_cast<AVColorTransferCharacteristic>(colour);
    context->colorspace = static_cast<AVColorSpace>(colour);
    context->color_range = AVCOL_RANGE_MPEG;
    return context;
}

class Encoder final : public VideoEncoder {
public:
    Encoder(Backend backend, const VideoEncoderSettings& settings, Output output)
        : m_codec(backend.codec), m_context(std::move(backend.context)), m_frames(std::move(backend.frames)),
          m_codecThreads(std::move(backend.threads)), m_settings(settings), m_output(std::move(output))
    {
        auto format = std::make_shared<EncodedVideoFormat>();
        format->codec = settings.codec;
        format->width = settings.width;
        format->height = settings.height;
        if (m_context->extradata && m_context->extradata_size > 0)
            format->parameterSets.assign(m_context->extradata, m_context->extradata + m_context->extradata_size);
        m_format = std::move(format);
        m_thread = std::thread([this] { run(); });
    }

    ~Encoder() override { invalidate(); }

    std::string encoderName() const override { return m_codec->name; }
    std::shared_ptr<const EncodedVideoFormat> format() const override { return m_format; }

    int encode(PixelBufferRef pixels, MediaTime presentation, MediaTime duration) override
    {
        if (!pixels || (pixels->format() != pixelFormatBGRA && pixels->format() != pixelFormat420v)
            || pixels->width() != m_settings.width
            || pixels->height() != m_settings.height || !presentation.isNumeric())
            return statusBadFrame;
        {
            const std::lock_guard lock(m_mutex);
            if (m_ending || m_stopping)
                return statusEnded;
            if (static_cast<int>(m_queue.size()) >= std::max(1, m_settings.queueCapacity))
                return statusQueueFull;
            m_queue.push_back({std::move(pixels), presentation, duration});
        }
        m_wake.notify_one();
        return 0;
    }

    bool hasRoom() const override { return freePlaces() > 0; }

    int freePlaces() const override
    {
        const std::lock_guard lock(m_mutex);
        if (m_ending || m_stopping)
            return 0;
        return std::max(0, std::max(1, m_settings.queueCapacity) - static_cast<int>(m_queue.size()));
    }

    void completeFrames() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_one();
        join();
    }

    void invalidate() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_wake.notify_one();
        join();
    }

private:
    struct Job {
        PixelBufferRef pixels;
        MediaTime presentation;
        MediaTime duration;
    };
    struct Times {
        MediaTime presentation;
        MediaTime duration;
    };

    void join()
    {
        const std::lock_guard lock(m_joinMutex);
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || m_ending || !m_queue.empty(); });
                if (m_stopping)
                    return;
                if (m_queue.empty()) {
                    lock.unlock();
                    send(nullptr);
                    return;
                }
                job = std::move(m_queue.front());
                m_queue.pop_front();
            }
            encodeOne(job);
        }
    }

    void encodeOne(const Job& job)
    {
        FramePtr frame = picture(job.pixels);
        if (!frame) {
            m_output(AVERROR(ENOMEM), std::nullopt);
            return;
        }
        frame->pts = job.presentation.countIn(codecTimeBase);
        m_times[frame->pts] = {job.presentation, job.duration};
        // Key frames by presentation time, so a source that sends few frames still gets one every 2 s.
        const double at = job.presentation.seconds();
        if (!m_lastKey || at - *m_lastKey >= keyInterval) {
            frame->pict_type = AV_PICTURE_TYPE_I;
            m_lastKey = at;
            // By the first frame the codec's threads have started and bound themselves; the check
            // is repeated at each key frame for one that started late.
            if (m_codecThreads)
                m_codecThreads->keepWithinAllowed();
        }
        send(frame.get());
    }

    // The buffer in the codec's pixel format: NV12 for x264 (its own layout, so a '420v' buffer is
    // handed over as it is, without a copy), planar 4:2:0 for x265, NV12 uploaded to a surface of
    // the pool in hardware.
    FramePtr picture(const PixelBufferRef& buffer)
    {
        const PixelBuffer& pixels = *buffer;
        const int width = m_settings.width;
        const int height = m_settings.height;
        const bool nv12 = m_frames || m_context->pix_fmt == AV_PIX_FMT_NV12;
        if (!m_frames && nv12 && pixels.format() == pixelFormat420v)
            return borrowed(buffer);
        FramePtr software(av_frame_alloc());
        if (!software)
            return nullptr;
        software->width = width;
        software->height = height;
        software->format = nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_YUV420P;
        if (av_frame_get_buffer(software.get(), 0) < 0)
            return nullptr;
        const auto* bgra = pixels.plane(0);
        const int stride = static_cast<int>(pixels.bytesPerRow(0));
        if (pixels.format() == pixelFormat420v) {
            // Converted already: the planes are only laid into the codec's frame.
            const int chromaStride = static_cast<int>(pixels.bytesPerRow(1));
            if (m_frames) {
                libyuv::CopyPlane(pixels.plane(0), stride, software->data[0], software->linesize[0], width, height);
                libyuv::CopyPlane(pixels.plane(1), chromaStride, software->data[1], software->linesize[1],
                    (width + 1) / 2 * 2, (height + 1) / 2);
                return upload(std::move(software));
            }
            libyuv::NV12ToI420(pixels.plane(0), stride, pixels.plane(1), chromaStride, software->data[0],
                software->linesize[0], software->data[1], software->linesize[1], software->data[2],
                software->linesize[2], width, height);
            return software;
        }
        const ColourMatrix matrix = VideoColour::matrixFor(width, height);
        if (nv12) {
            VideoColour::toNV12(matrix, bgra, stride, software->data[0], software->linesize[0], software->data[1],
                software->linesize[1], width, height);
            if (m_frames)
                return upload(std::move(software));
            return software;
        }
        VideoColour::toI420(matrix, bgra, stride, software->data[0], software->linesize[0], software->data[1],
            software->linesize[1], software->data[2], software->linesize[2], width, height);
        return software;
    }

    // A frame over the planes of a '420v' buffer, which it keeps alive until the codec lets it go.
    static FramePtr borrowed(const PixelBufferRef& buffer)
    {
        FramePtr frame(av_frame_alloc());
        if (!frame)
            return nullptr;
        auto* keeper = new PixelBufferRef(buffer);
        AVBufferRef* memory = av_buffer_create(buffer->plane(0), buffer->layout().byteCount,
            [](void* opaque, std::uint8_t*) { delete static_cast<PixelBufferRef*>(opaque); }, keeper,
            AV_BUFFER_FLAG_READONLY);
        if (!memory) {
            delete keeper;
            return nullptr;
        }
        frame->buf[0] = memory;
        frame->format = AV_PIX_FMT_NV12;
        frame->width = buffer->width();
        frame->height = buffer->height();
        for (int plane = 0; plane < 2; ++plane) {
            frame->data[plane] = buffer->plane(plane);
            frame->linesize[plane] = static_cast<int>(buffer->bytesPerRow(plane));
        }
        return frame;
    }

    // An NV12 frame on a surface of the hardware pool.
    FramePtr upload(FramePtr software)
    {
        FramePtr surface(av_frame_alloc());
        if (!surface || av_hwframe_get_buffer(m_frames.get(), surface.get(), 0) < 0
            || av_hwframe_transfer_data(surface.get(), software.get(), 0) < 0)
            return nullptr;
        return surface;
    }

    // Sends a frame (null: the end of the stream) and hands on every sample that is ready.
    void send(AVFrame* frame)
    {
        int status = avcodec_send_frame(m_context.get(), frame);
        if (status < 0) {
            m_output(status, std::nullopt);
            if (frame)
                return;
        }
        PacketPtr packet(av_packet_alloc());
        if (!packet)
            return;
        for (;;) {
            status = avcodec_receive_packet(m_context.get(), packet.get());
            if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
                return;
            if (status < 0) {
                m_output(status, std::nullopt);
                return;
            }
            m_output(0, sample(*packet));
            av_packet_unref(packet.get());
        }
    }

    EncodedSample sample(const AVPacket& packet)
    {
        EncodedSample sample;
        sample.format = m_format;
        sample.data.assign(packet.data, packet.data + packet.size);
        const auto found = m_times.find(packet.pts);
        if (found != m_times.end()) {
            sample.presentation = found->second.presentation;
            sample.duration = found->second.duration;
            // Without reordering every earlier frame has come out already.
            m_times.erase(m_times.begin(), std::next(found));
        } else {
            sample.presentation = MediaTime::fromTimeBase(packet.pts, codecTimeBase);
            sample.duration = MediaTime::fromTimeBase(packet.duration, codecTimeBase);
        }
        sample.decode = sample.presentation;
        sample.isKeyFrame = (packet.flags & AV_PKT_FLAG_KEY) != 0;
        if (sample.isKeyFrame)
            m_lastKey = sample.presentation.seconds();
        return sample;
    }

    const AVCodec* m_codec;
    CodecContextPtr m_context;
    BufferPtr m_frames;
    const std::optional<CodecThreads> m_codecThreads;
    const VideoEncoderSettings m_settings;
    const Output m_output;
    std::shared_ptr<const EncodedVideoFormat> m_format;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    bool m_ending = false;
    bool m_stopping = false;
    std::mutex m_joinMutex;
    std::thread m_thread;

    // Encoder thread only.
    std::map<std::int64_t, Times> m_times;
    std::optional<double> m_lastKey;
};

VideoEncoderOpened failed(int status, std::string error)
{
    return {nullptr, status < 0 ? status : AVERROR_UNKNOWN, std::move(error)};
}

VideoEncoderOpened opened(Backend backend, const VideoEncoderSettings& settings, VideoEncoder::Output output)
{
    return {std::make_unique<Encoder>(std::move(backend), settings, std::move(output)), 0, {}};
}

// The first render node under /dev/dri that VA-API opens.
BufferPtr renderDevice()
{
    std::error_code error;
    std::vector<std::filesystem::path> nodes;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error))
        if (entry.path().filename().string().starts_with("renderD"))
            nodes.push_back(entry.path());
    std::sort(nodes.begin(), nodes.end());
    for (const auto& node : nodes) {
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, node.c_str(), nullptr, 0) == 0)
            return BufferPtr(device);
    }
    return nullptr;
}

} // namespace

int FFmpegVideoEncoder::threadCount(const VideoEncoderSettings& settings)
{
    return fewProcessors(settings) ? 1 : std::clamp(usableProcessors(), 1, 4);
}

// On two processors or fewer, veryfast's analysis takes more than the machine has beside the
// capture and the compositing: a 1080p frame of a plain screen costs it 16 ms, ultrafast 7 ms,
// and a program movie with a screen's and a camera's own files at 30 frames a second fell behind
// real time on two processors. The bit rate is the same; the pictures are a little coarser.
const char* FFmpegVideoEncoder::x264Preset(const VideoEncoderSettings& settings)
{
    return fewProcessors(settings) ? "ultrafast" : "veryfast";
}

VideoEncoderOpened FFmpegVideoEncoder::openHardware(const VideoEncoderSettings& settings, VideoEncoder::Output output)
{
    if (!settingsUsable(settings))
        return failed(AVERROR(EINVAL), "the picture size or bit rate cannot be encoded");
    const char* name = settings.codec == VideoCodec::hevc ? "hevc_vaapi" : "h264_vaapi";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return failed(AVERROR_ENCODER_NOT_FOUND, fmt::format("{} is not available", name));
    BufferPtr device = renderDevice();
    if (!device)
        return failed(AVERROR(ENODEV), "no VA-API render node opens");

    BufferPtr frames(av_hwframe_ctx_alloc(device.get()));
    if (!frames)
        return failed(AVERROR(ENOMEM), "no VA-API surfaces");
    auto* pool = reinterpret_cast<AVHWFramesContext*>(frames->data);
    pool->format = AV_PIX_FMT_VAAPI;
    pool->sw_format = AV_PIX_FMT_NV12;
    pool->width = settings.width;
    pool->height = settings.height;
    pool->initial_pool_size = 8 + settings.queueCapacity;
    if (const int status = av_hwframe_ctx_init(frames.get()); status < 0)
        return failed(status, fmt::format("VA-API surfaces: {}", errorText(status)));

    Backend backend{codec, baseContext(codec, settings), nullptr};
    if (!backend.context)
        return failed(AVERROR(ENOMEM), "no encoder context");
    backend.context->pix_fmt = AV_PIX_FMT_VAAPI;
    backend.context->hw_frames_ctx = av_buffer_ref(frames.get());
    if (const int status = avcodec_open2(backend.context.get(), codec, nullptr); status < 0)
        return failed(status, fmt::format("{}: {}", name, errorText(status)));
    backend.frames = std::move(frames);
    return opened(std::move(backend), settings, std::move(output));
}

VideoEncoderOpened FFmpegVideoEncoder::openSoftware(const VideoEncoderSettings& settings, VideoEncoder::Output output)
{
    if (!settingsUsable(settings))
        return failed(AVERROR(EINVAL), "the picture size or bit rate cannot be encoded");
    const bool hevc = settings.codec == VideoCodec::hevc;
    const char* name = hevc ? "libx265" : "libx264";
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        return failed(AVERROR_ENCODER_NOT_FOUND, fmt::format("{} is not available", name));
    Backend backend{codec, baseContext(codec, settings), nullptr};
    if (!backend.context)
        return failed(AVERROR(ENOMEM), "no encoder context");
    // x264 keeps its pictures as NV12, so it takes that layout without converting it; x265 takes
    // planar 4:2:0 only.
    backend.context->pix_fmt = hevc ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_NV12;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", hevc ? "ultrafast" : FFmpegVideoEncoder::x264Preset(settings), 0);
    av_dict_set(&options, "tune", "zerolatency", 0);
    // A forced key frame starts a closed group, so a player can seek to it.
    av_dict_set(&options, "forced-idr", "1", 0);
    // x265 keeps its own thread pool instead of the codec context's count. On few processors it
    // runs without a pool, in one frame thread, and analyses less: even at ultrafast a 720p
    // picture costs it about 14 ms, so a screen's, a window's and a camera's own files at 30
    // frames a second wanted more than two processors by themselves. Coding units of 32 and 64
    // pixels, the simplest decision level, one merge candidate and a short motion search take
    // about a third off; the bit rate is the same, the deblocking stays.
    if (hevc)
        av_dict_set(&options, "x265-params",
            (fewProcessors(settings) ? std::string("log-level=error:pools=none:frame-threads=1:ctu=64:min-cu-size=32:rd=1:max-merge=1:"
                                           "merange=8")
                             : fmt::format("log-level=error:pools={}", FFmpegVideoEncoder::threadCount(settings)))
                .c_str(),
            0);
    const bool pooled = hevc && !fewProcessors(settings);
    CodecThreads threads;
    CPU_ZERO(&threads.allowed);
    const bool limited = pooled && sched_getaffinity(0, sizeof threads.allowed, &threads.allowed) == 0;
    const auto before = limited ? processThreadIDs() : std::vector<pid_t>();
    const int status = avcodec_open2(backend.context.get(), codec, &options);
    av_dict_free(&options);
    if (status < 0)
        return failed(status, fmt::format("{}: {}", name, errorText(status)));
    if (limited) {
        const auto after = processThreadIDs();
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(threads.started));
        threads.keepWithinAllowed();
        backend.threads = std::move(threads);
    }
    return opened(std::move(backend), settings, std::move(output));
}

} // namespace ostrel
