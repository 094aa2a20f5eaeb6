/*
 * Decodes a movie on one background thread, which finds the picture for a requested time and, when
 * streaming, goes on to fill queues of pictures and stereo float sound. start() leaves a target
 * and a generation number; the thread takes the newest request, answers it from its picture cache
 * or by seeking and decoding forward, and publishes the result under that generation. The player
 * pulls pictures with frameAt() and sound with readAudio(), and what they take makes room that
 * wakes the decoder. One lock and one condition variable join the two sides, and work for a
 * superseded generation is dropped.
 */
#include "Platform/Media/PlayerDecoder.hpp"

#include "Platform/Media/FFmpegDetail.hpp"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>

namespace ostrel::detail {
namespace {

struct SwsFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct SwrFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

// NaN makes every ordering comparison false, so a cached picture with an unknown successor fails
// the `at < next` test without a special case. Infinity is kept for a different meaning: nothing
// follows.
constexpr double unknownTime = std::numeric_limits<double>::quiet_NaN();
// A time worked out in floating point can fall a hair short of the picture it means (three steps
// of 1/30 s from 2 s give 2.0999999999999996, not frame 63's 2.1), so a time within a microsecond
// of a picture's start shows that picture.
constexpr double pictureSlop = 1e-6;
// How far a stream runs ahead of the clock before the decoder waits for the player to catch up.
constexpr std::size_t pictureTarget = 12;
// Beyond this the oldest queued picture goes, so that sound keeps flowing while nobody draws.
constexpr std::size_t pictureLimit = 30;
// Both sound limits count sample frames, not floats: half a second is enough to rest on, four
// seconds stops decoding even when pictures are short.
constexpr std::size_t soundTarget = PlayerDecoder::sampleRate / 2;
constexpr std::size_t soundLimit = PlayerDecoder::sampleRate * 4;
// Each of a decoder's threads holds pictures of its own, which stay while the player rests: ffmpeg's
// default of one a core kept some 75 MB more per 1080p take on this machine's 15 cores. A few keep
// up with playback at four times the speed and seek as fast.
constexpr int decoderThreads = 4;

// Takes another reference to the frame's buffers, so no pixels are copied and the decoder may
// reuse its own AVFrame at once. Null when memory fails.
FramePtr referenced(const AVFrame* frame)
{
    FramePtr copy(av_frame_alloc());
    if (copy && av_frame_ref(copy.get(), frame) < 0)
        copy.reset();
    return copy;
}

// Counts what holding the frame keeps in memory, padding included, rather than width times height;
// the cache budget is measured with this.
std::size_t frameBytes(const AVFrame* frame)
{
    std::size_t bytes = 0;
    for (const auto* buffer : frame->buf) {
        if (buffer)
            bytes += buffer->size;
    }
    return bytes;
}

// Clockwise quarter turns that show the track upright, as ffmpeg shows it.
int clockwiseTurns(const AVStream* stream)
{
    const auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    // ffmpeg reports the angle counterclockwise, hence the minus sign, and gives NaN for a matrix
    // it cannot read as a rotation.
    const double degrees = -av_display_rotation_get(matrix);
    if (!std::isfinite(degrees))
        return 0;
    const long turns = std::lround(degrees / 90.0);
    // The second modulo brings negative turns into 0 to 3: a reported angle of 90 becomes -1 turn,
    // then (-1 + 4) % 4 = 3 clockwise turns.
    return static_cast<int>(((turns % 4) + 4) % 4);
}

// Rotates a tightly packed BGRA picture clockwise by 0 to 3 quarter turns, swapping its sides for
// 1 and 3. With one turn, a picture 4 wide and 2 high becomes 2 wide and 4 high, and its top left
// pixel (0, 0) lands at tx = 2 - 1 - 0 = 1, ty = 0, the top right.
void turn(PlayerFrame& frame, int turns)
{
    if (turns == 0)
        return;
    const int width = frame.width;
    const int height = frame.height;
    const int outWidth = turns % 2 == 1 ? height : width;
    const int outHeight = turns % 2 == 1 ? width : height;
    std::vector<std::uint8_t> out(frame.bgra.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int tx = width - 1 - x;
            int ty = height - 1 - y;
            if (turns == 1) {
                tx = height - 1 - y;
                ty = x;
            } else if (turns == 3) {
                tx = y;
                ty = width - 1 - x;
            }
            std::memcpy(&out[(static_cast<std::size_t>(ty) * outWidth + tx) * 4],
                &frame.bgra[(static_cast<std::size_t>(y) * width + x) * 4], 4);
        }
    }
    frame.bgra = std::move(out);
    frame.width = outWidth;
    frame.height = outHeight;
    frame.bytesPerRow = static_cast<std::size_t>(outWidth) * 4;
}

// A picture covers the times from its own pts, the map's key, up to `next`. Until the following
// picture is decoded `next` is unknown, and it becomes infinity for the last picture of the movie.
struct CachedPicture {
    FramePtr frame;
    double next = unknownTime; // the pts of the picture decoded right after it
    std::size_t bytes = 0;
};

// Kept as a decoded frame and converted only when frameAt() shows it, so a picture that is skipped
// costs no conversion.
struct QueuedPicture {
    double pts = 0;
    FramePtr frame;
};

} // namespace

// Once open() is done, the decoder thread alone uses the demuxer, the codecs, the resampler,
// decoderScaler and the cache. The time bases and `turns` no longer change then, so convert() can
// read them from either side without the lock.
struct PlayerDecoder::Impl {
    std::filesystem::path source;
    std::size_t cacheBytes = 0;
    std::function<void()> onReady;

    InputPtr format;
    int videoIndex = -1;
    int audioIndex = -1;
    CodecContextPtr video;
    CodecContextPtr audio;
    AVRational videoBase{1, 1};
    AVRational audioBase{1, 1};
    int turns = 0;
    SwsPtr decoderScaler;   // the decoder thread's conversions
    SwsPtr presenterScaler; // frameAt()'s conversions, under presentLock
    SwrPtr resampler;

    // The cache belongs to the decoder thread.
    std::map<double, CachedPicture> cache;
    std::size_t cachedBytes = 0;

    // Serialises frameAt() callers, who share presenterScaler. It is taken before `lock`, never
    // while `lock` is held.
    std::mutex presentLock;
    // Guards the fields from `quit` down to `soundEnded`.
    mutable std::mutex lock;
    std::condition_variable changed;
    bool quit = false;
    std::uint64_t requested = 0; // the newest request's generation
    double target = 0;
    bool stream = false;
    // The generation the thread last took up; it sleeps while this equals `requested`, so a new
    // request needs a new number.
    std::uint64_t handled = 0;
    std::uint64_t ready = 0; // the generation whose picture is ready
    std::shared_ptr<const PlayerFrame> current;
    std::deque<QueuedPicture> pictures;
    // Interleaved samples, added and removed in whole sample frames so the channels stay in step.
    std::deque<float> sound;
    // The generation the queued sound belongs to. It trails `requested` until the thread begins
    // decoding that request.
    std::uint64_t soundGeneration = 0;
    bool soundEnded = false;
    std::thread thread;

    bool open(Facts& facts);
    void run() noexcept;
    [[nodiscard]] bool isCurrent(std::uint64_t generation) const;
    bool serveFromCache(double at, std::uint64_t generation);
    void decodeFrom(double at, std::uint64_t generation, bool streaming);
    std::shared_ptr<const PlayerFrame> convert(const AVFrame* frame, SwsPtr& scaler) const;
    void publish(std::shared_ptr<const PlayerFrame> picture, std::uint64_t generation);
    void remember(const AVFrame* frame, double pts, double& previous);
    void resample(const AVFrame* frame, double& clock, double from, std::uint64_t generation);
    void waitForRoom(std::uint64_t generation);
    [[nodiscard]] double seconds(std::int64_t pts, AVRational base) const;
};

// Opens the first real video track and the first audio track, and fills in the facts the player
// sees. A track whose decoder cannot be opened is left out, and the movie still opens with the
// other one.
bool PlayerDecoder::Impl::open(Facts& facts)
{
    AVFormatContext* context = nullptr;
    if (detail::openInput(&context, source) < 0) {
        facts.problem = "The movie could not be opened.";
        return false;
    }
    format.reset(context);
    if (avformat_find_stream_info(context, nullptr) < 0) {
        facts.problem = "The movie could not be read.";
        return false;
    }
    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const auto* stream = context->streams[index];
        const auto type = stream->codecpar->codec_type;
        // An attached picture is cover art stored as a video stream, so it must not be taken for
        // the movie's picture.
        if (type == AVMEDIA_TYPE_VIDEO && videoIndex < 0 && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            videoIndex = static_cast<int>(index);
        else if (type == AVMEDIA_TYPE_AUDIO && audioIndex < 0)
            audioIndex = static_cast<int>(index);
    }
    const auto openCodec = [&](int index) -> CodecContextPtr {
        if (index < 0)
            return nullptr;
        const auto* parameters = context->streams[index]->codecpar;
        const auto* codec = avcodec_find_decoder(parameters->codec_id);
        if (!codec)
            return nullptr;
        CodecContextPtr codecContext(avcodec_alloc_context3(codec));
        if (!codecContext || avcodec_parameters_to_context(codecContext.get(), parameters) < 0)
            return nullptr;
        // The thread count takes effect only if it is set before avcodec_open2().
        codecContext->thread_count = decoderThreads;
        if (avcodec_open2(codecContext.get(), codec, nullptr) < 0)
            return nullptr;
        return codecContext;
    };
    video = openCodec(videoIndex);
    audio = openCodec(audioIndex);
    if (!video)
        videoIndex = -1;
    if (!audio)
        audioIndex = -1;
    if (videoIndex < 0 && audioIndex < 0) {
        facts.problem = "The movie has no picture or sound that can be played.";
        return false;
    }
    if (video) {
        const auto* stream = context->streams[videoIndex];
        videoBase = stream->time_base;
        turns = clockwiseTurns(stream);
        const double width = stream->codecpar->width;
        const double height = stream->codecpar->height;
        // A quarter turn swaps the sides: a track stored as 1920 by 1080 with one turn is shown as
        // 1080 by 1920.
        facts.shownSize = turns % 2 == 1 ? MediaSize{height, width} : MediaSize{width, height};
        const auto rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        facts.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    }
    if (audio) {
        audioBase = context->streams[audioIndex]->time_base;
        SwrContext* swr = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, sampleRate, &audio->ch_layout, audio->sample_fmt,
                audio->sample_rate, 0, nullptr) < 0
            || swr_init(swr) < 0) {
            swr_free(&swr);
            audio.reset();
            audioIndex = -1;
        } else {
            resampler.reset(swr);
        }
    }
    facts.hasVideo = videoIndex >= 0;
    facts.hasAudio = audioIndex >= 0;
    if (context->duration > 0)
        facts.duration = static_cast<double>(context->duration) / AV_TIME_BASE;
    // Some containers give no overall duration, so the first stream that knows its own is used:
    // 90000 ticks of 1/30000 s make 3 s.
    for (unsigned index = 0; index < context->nb_streams && facts.duration <= 0; ++index) {
        const auto* stream = context->streams[index];
        if (stream->duration > 0)
            facts.duration = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
    }
    facts.opened = true;
    return true;
}

double PlayerDecoder::Impl::seconds(std::int64_t pts, AVRational base) const
{
    return pts == AV_NOPTS_VALUE ? unknownTime : static_cast<double>(pts) * av_q2d(base);
}

bool PlayerDecoder::Impl::isCurrent(std::uint64_t generation) const
{
    std::lock_guard held(lock);
    return !quit && requested == generation;
}

// Turns a decoded frame into an upright BGRA picture of the same size. Each thread brings its own
// scaler, as a scaler context cannot serve two conversions at once.
std::shared_ptr<const PlayerFrame> PlayerDecoder::Impl::convert(const AVFrame* frame, SwsPtr& scaler) const
{
    const auto width = frame->width;
    const auto height = frame->height;
    // sws_getCachedContext() either returns the context it was given or frees it and makes
    // another, so ownership has to be released to it first.
    scaler.reset(sws_getCachedContext(scaler.release(), width, height, static_cast<AVPixelFormat>(frame->format), width, height,
        AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scaler)
        return nullptr;
    detail::readWithFrameColours(scaler.get(), *frame);
    auto picture = std::make_shared<PlayerFrame>();
    picture->width = width;
    picture->height = height;
    picture->bytesPerRow = static_cast<std::size_t>(width) * 4;
    detail::sizeScalerTarget(picture->bgra, picture->bytesPerRow * static_cast<std::size_t>(height));
    std::uint8_t* planes[4] = {picture->bgra.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(picture->bytesPerRow), 0, 0, 0};
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, height, planes, strides);
    picture->seconds = seconds(frame->best_effort_timestamp, videoBase);
    turn(*picture, turns);
    return picture;
}

// Makes a picture the current one and marks its generation ready. A null picture leaves the
// current one in place but still marks the generation, so a request without a picture does not
// stay pending.
void PlayerDecoder::Impl::publish(std::shared_ptr<const PlayerFrame> picture, std::uint64_t generation)
{
    {
        std::lock_guard held(lock);
        if (requested != generation)
            return;
        if (picture)
            current = std::move(picture);
        ready = generation;
    }
    changed.notify_all();
    // Called with the lock released, so the callback may ask isReady() or frameAt(). It runs on
    // the decoder thread and therefore must not destroy the decoder, whose destructor joins that
    // thread.
    if (onReady)
        onReady();
}

// Caches a picture passed on the way to a target and links the one before it to it. `previous` is
// the caller's running pts; the link is made even if this picture is already cached, since an
// earlier pass may have stopped before learning it.
void PlayerDecoder::Impl::remember(const AVFrame* frame, double pts, double& previous)
{
    if (cacheBytes == 0 || !std::isfinite(pts))
        return;
    if (std::isfinite(previous)) {
        if (const auto before = cache.find(previous); before != cache.end())
            before->second.next = pts;
    }
    previous = pts;
    if (cache.contains(pts))
        return;
    auto copy = referenced(frame);
    if (!copy)
        return;
    const auto bytes = frameBytes(frame);
    cachedBytes += bytes;
    cache.emplace(pts, CachedPicture{std::move(copy), unknownTime, bytes});
    // Keep the pictures nearest the newest one: stepping back from it walks the group backwards.
    while (cachedBytes > cacheBytes && cache.size() > 1) {
        // The newest picture is at distance zero and so is never the one to go. With pictures at
        // 1.0, 1.1 and 2.0 s and 1.1 the newest, the ends are 0.1 and 0.9 away, and 2.0 is
        // dropped.
        const auto farthest = std::abs(cache.begin()->first - pts) > std::abs(std::prev(cache.end())->first - pts)
            ? cache.begin()
            : std::prev(cache.end());
        cachedBytes -= farthest->second.bytes;
        cache.erase(farthest);
    }
}

// Answers a request without decoding if a cached picture is known to cover `at`. With pictures at
// 2.0 and 2.1 s and 2.1's successor unknown, 2.05 finds 2.0 because its `next` is 2.1, whereas
// 2.15 misses and has to be decoded.
bool PlayerDecoder::Impl::serveFromCache(double at, std::uint64_t generation)
{
    if (cache.empty())
        return false;
    // The first picture after `at`; the one before it is the latest that has started by then.
    auto after = cache.upper_bound(at);
    if (after == cache.begin())
        return false;
    const auto& [pts, entry] = *std::prev(after);
    // `at` carries the slop: a picture whose start was sought is still a hit without its successor.
    if (!(at - pts <= 2 * pictureSlop || at < entry.next))
        return false;
    publish(convert(entry.frame.get(), decoderScaler), generation);
    return true;
}

// Sleeps while enough is queued. Both queues must reach their targets, since a file may store one
// track well ahead of the other; too much sound alone also stops decoding. A missing track counts
// as full, and a new request, idle() or quitting ends the wait.
void PlayerDecoder::Impl::waitForRoom(std::uint64_t generation)
{
    std::unique_lock held(lock);
    changed.wait(held, [&] {
        if (quit || requested != generation || !stream)
            return true;
        const bool picturesFull = videoIndex < 0 || pictures.size() >= pictureTarget;
        const bool soundFull = audioIndex < 0 || sound.size() / channels >= soundTarget;
        return !((picturesFull && soundFull) || sound.size() / channels >= soundLimit);
    });
}

// Converts one audio frame to the output format and queues the part from `from` onwards. `clock`
// is the time of the next sample made: it starts at the first frame's timestamp, or at `from` if
// there is none, and then advances by the samples produced.
void PlayerDecoder::Impl::resample(const AVFrame* frame, double& clock, double from, std::uint64_t generation)
{
    if (!std::isfinite(clock))
        clock = seconds(frame->best_effort_timestamp, audioBase);
    if (!std::isfinite(clock))
        clock = from;
    const int capacity = swr_get_out_samples(resampler.get(), frame->nb_samples);
    if (capacity <= 0)
        return;
    std::vector<float> out(static_cast<std::size_t>(capacity) * channels);
    auto* outPlanes = reinterpret_cast<std::uint8_t*>(out.data());
    const int made = swr_convert(resampler.get(), &outPlanes, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
        frame->nb_samples);
    if (made <= 0)
        return;
    std::size_t skip = 0;
    // The seek lands before the target, so earlier sound is cut off. At clock 1.9 and from 2.0 the
    // first tenth of a second is skipped; a frame that lies wholly before `from` is skipped
    // entirely.
    if (clock < from)
        skip = std::min<std::size_t>(static_cast<std::size_t>(std::llround((from - clock) * sampleRate)), static_cast<std::size_t>(made));
    clock += static_cast<double>(made) / sampleRate;
    std::lock_guard held(lock);
    // The conversion ran without the lock, so a request may have arrived meanwhile, and its sound
    // must not be mixed with this.
    if (requested != generation || soundGeneration != generation)
        return;
    sound.insert(sound.end(), out.begin() + static_cast<std::ptrdiff_t>(skip * channels), out.begin() + static_cast<std::ptrdiff_t>(made) * channels);
    changed.notify_all();
}

// Carries out one request on the decoder thread: seeks to a keyframe at or before `at`, decodes
// forward to the picture showing then, publishes it and, when streaming, goes on filling the
// queues until superseded, idled or at the end.
void PlayerDecoder::Impl::decodeFrom(double at, std::uint64_t generation, bool streaming)
{
    {
        std::lock_guard held(lock);
        pictures.clear();
        sound.clear();
        soundGeneration = generation;
        soundEnded = audioIndex < 0;
    }
    auto* context = format.get();
    const int seekStream = videoIndex >= 0 ? videoIndex : audioIndex;
    const auto base = context->streams[seekStream]->time_base;
    // Rounded down so that the seek cannot land past the target: 2.100001 s in a base of 1/30000 s
    // gives 63000.03, hence tick 63000.
    const auto timestamp = static_cast<std::int64_t>(std::floor(std::max(at, 0.0) / av_q2d(base)));
    av_seek_frame(context, seekStream, timestamp, AVSEEK_FLAG_BACKWARD);
    // After a seek the codecs still hold pictures and sound from the old position. Flushing also
    // lets a codec that was drained at the end of the movie accept packets again.
    if (video)
        avcodec_flush_buffers(video.get());
    if (audio) {
        avcodec_flush_buffers(audio.get());
        // Closing and initialising again drops the samples the resampler had buffered, which would
        // otherwise sound at the new position.
        swr_close(resampler.get());
        swr_init(resampler.get());
    }
    FramePtr candidate;
    // Set once the sought picture has been published. A movie with sound only has none to find, so
    // its request is ready at once.
    bool exact = videoIndex < 0;
    if (exact)
        publish(nullptr, generation);
    double previous = unknownTime;
    double soundClock = unknownTime;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());

    // Until the sought picture is found, each picture that starts by `at` replaces the candidate,
    // and the first one that starts later proves the candidate right. For 0.05 s with pictures at
    // 0, 0.04 and 0.08 s, 0.08 causes 0.04 to be published.
    const auto takePicture = [&](AVFrame* picture) {
        const double pts = seconds(picture->best_effort_timestamp, videoBase);
        if (exact) {
            // Only the way to a sought picture is cached: pictures played on from it would fill
            // the cache's whole budget in seconds and stay held while the player rests. The last
            // one cached then has no known successor.
            previous = unknownTime;
            std::lock_guard held(lock);
            if (requested == generation) {
                if (pictures.size() >= pictureLimit)
                    pictures.pop_front();
                pictures.push_back({pts, referenced(picture)});
            }
            changed.notify_all();
            return;
        }
        remember(picture, pts, previous);
        if (!std::isfinite(pts) || pts <= at) {
            candidate = referenced(picture);
            return;
        }
        // Without a candidate the target lies before the first decoded picture, which is then
        // shown itself.
        const AVFrame* shown = candidate ? candidate.get() : picture;
        publish(convert(shown, decoderScaler), generation);
        exact = true;
        // The picture that proved the candidate comes next in playback and cannot be decoded again
        // without a seek. If it was itself the one shown, it needs no queueing.
        if (streaming && candidate) {
            std::lock_guard held(lock);
            pictures.push_back({pts, referenced(picture)});
        }
    };
    const auto drain = [&](AVCodecContext* codec, bool isVideo) {
        while (avcodec_receive_frame(codec, frame.get()) >= 0) {
            if (isVideo)
                takePicture(frame.get());
            else if (streaming)
                resample(frame.get(), soundClock, at, generation);
            av_frame_unref(frame.get());
        }
    };

    bool ended = false;
    while (isCurrent(generation)) {
        if (exact && !streaming)
            return;
        if (exact) {
            // The wait also ends for reasons other than room, so the state is checked again before
            // another packet is read. idle() takes effect only here, after the sought picture has
            // been published.
            waitForRoom(generation);
            std::lock_guard held(lock);
            if (!stream || requested != generation || quit)
                return;
        }
        if (av_read_frame(context, packet.get()) < 0) {
            ended = true;
            break;
        }
        if (packet->stream_index == videoIndex) {
            // Audio packets are passed over unless streaming, so a single picture request costs no
            // sound decoding.
            if (avcodec_send_packet(video.get(), packet.get()) >= 0)
                drain(video.get(), true);
        } else if (packet->stream_index == audioIndex && streaming) {
            if (avcodec_send_packet(audio.get(), packet.get()) >= 0)
                drain(audio.get(), false);
        }
        av_packet_unref(packet.get());
    }
    if (!ended)
        return;
    if (video) {
        // A null packet makes the decoder give up the pictures it still holds back for reordering
        // and threading.
        avcodec_send_packet(video.get(), nullptr);
        drain(video.get(), true);
        // `previous` is still finite only if nothing was decoded after the last cached picture, so
        // that picture covers every later time.
        if (const auto last = std::isfinite(previous) ? cache.find(previous) : cache.end(); last != cache.end())
            last->second.next = std::numeric_limits<double>::infinity();
    }
    if (audio && streaming) {
        avcodec_send_packet(audio.get(), nullptr);
        drain(audio.get(), false);
    }
    // The target lies at or beyond the last picture, so none came later to prove the candidate;
    // the last one is shown.
    if (!exact)
        publish(candidate ? convert(candidate.get(), decoderScaler) : nullptr, generation);
    std::lock_guard held(lock);
    if (soundGeneration == generation)
        soundEnded = true;
    changed.notify_all();
}

// Only the newest request is kept, so several start() calls made during a decode lead to one
// further pass, for the last of them.
void PlayerDecoder::Impl::run() noexcept
{
    for (;;) {
        double at = 0;
        std::uint64_t generation = 0;
        bool streaming = false;
        {
            std::unique_lock held(lock);
            changed.wait(held, [&] { return quit || requested != handled; });
            if (quit)
                return;
            at = target + pictureSlop;
            generation = requested;
            streaming = stream;
            handled = generation;
        }
        // Streaming always decodes, because the cache holds no sound and leaves the demuxer where
        // it was.
        if (videoIndex >= 0 && !streaming && serveFromCache(at, generation))
            continue;
        decodeFrom(at, generation, streaming);
    }
}

PlayerDecoder::PlayerDecoder(std::filesystem::path source, std::size_t cacheBytes, std::function<void()> onReady)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->source = std::move(source);
    m_impl->cacheBytes = cacheBytes;
    m_impl->onReady = std::move(onReady);
    // Started only if the movie opened, after open() has finished writing the members the thread
    // reads without a lock.
    if (m_impl->open(m_facts))
        m_impl->thread = std::thread([impl = m_impl.get()] { impl->run(); });
}

PlayerDecoder::~PlayerDecoder()
{
    {
        std::lock_guard held(m_impl->lock);
        // Set under the lock, so the thread cannot check its wait condition and fall asleep
        // between the change and the notification.
        m_impl->quit = true;
    }
    m_impl->changed.notify_all();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
}

void PlayerDecoder::start(double seconds, std::uint64_t generation, bool stream)
{
    {
        std::lock_guard held(m_impl->lock);
        m_impl->target = seconds;
        m_impl->requested = generation;
        m_impl->stream = stream;
    }
    m_impl->changed.notify_all();
}

// Stops decoding ahead without a new generation. What is already queued stays available, and
// playing on needs a start() with a new number.
void PlayerDecoder::idle()
{
    {
        std::lock_guard held(m_impl->lock);
        m_impl->stream = false;
    }
    m_impl->changed.notify_all();
}

bool PlayerDecoder::isReady(std::uint64_t generation) const
{
    // A movie that did not open will never publish anything, so waiting for it would not end.
    if (!m_facts.opened)
        return true;
    std::lock_guard held(m_impl->lock);
    return m_impl->ready == generation;
}

std::shared_ptr<const PlayerFrame> PlayerDecoder::frameAt(double seconds)
{
    std::lock_guard presenting(m_impl->presentLock);
    FramePtr due;
    {
        std::lock_guard held(m_impl->lock);
        auto& queue = m_impl->pictures;
        // Takes every picture due by now and keeps the last: with 0.04, 0.08 and 0.12 s queued,
        // asking for 0.1 s shows 0.08 and drops 0.04. A picture without a time is due at once, so
        // it cannot block the queue.
        while (!queue.empty() && (queue.front().pts <= seconds + pictureSlop || !std::isfinite(queue.front().pts))) {
            due = std::move(queue.front().frame);
            queue.pop_front();
        }
        if (!due)
            return m_impl->current;
    }
    m_impl->changed.notify_all();
    // Converted without `lock`, so the decoder can go on queueing meanwhile.
    auto picture = m_impl->convert(due.get(), m_impl->presenterScaler);
    std::lock_guard held(m_impl->lock);
    if (picture)
        m_impl->current = std::move(picture);
    return m_impl->current;
}

// Returns how many sample frames were written, which may be fewer than asked for after the wait
// runs out or at the end of the sound; the rest of `out` is left untouched. Another generation
// gives 0 at once, also while the decoder has yet to take up the new request. Without an audio
// track the whole buffer is filled with silence.
std::size_t PlayerDecoder::readAudio(std::uint64_t generation, float* out, std::size_t frames, std::chrono::milliseconds wait)
{
    if (!m_facts.hasAudio) {
        std::fill(out, out + frames * channels, 0.0f);
        return frames;
    }
    std::unique_lock held(m_impl->lock);
    m_impl->changed.wait_for(held, wait, [&] {
        return m_impl->quit || m_impl->soundGeneration != generation || m_impl->sound.size() / channels >= frames || m_impl->soundEnded;
    });
    if (m_impl->soundGeneration != generation)
        return 0;
    const auto count = std::min(frames, m_impl->sound.size() / channels);
    std::copy_n(m_impl->sound.begin(), count * channels, out);
    m_impl->sound.erase(m_impl->sound.begin(), m_impl->sound.begin() + static_cast<std::ptrdiff_t>(count * channels));
    held.unlock();
    m_impl->changed.notify_all();
    return count;
}

// True only when the decoder has finished and the queue has been read empty, so the tail of the
// sound is not cut off. A movie without sound never reports an end here.
bool PlayerDecoder::audioEnded(std::uint64_t generation) const
{
    if (!m_facts.hasAudio)
        return false;
    std::lock_guard held(m_impl->lock);
    return m_impl->soundGeneration == generation && m_impl->soundEnded && m_impl->sound.empty();
}

} // namespace ostrel::detail
