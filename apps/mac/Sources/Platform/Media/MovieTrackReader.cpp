/*
 * Demuxes a movie with libavformat and hands out one track at a time, as scaled pictures, as
 * floats or as compressed packets. Both readers sit on a TrackLane, which owns the file, the
 * decoder and a single packet and frame that it reuses. Data is pulled: a request for a frame asks
 * the decoder, which is fed packets from the file only when it runs dry. The lane goes forward
 * only, so whatever one call consumes is gone for the next. An open() must have succeeded before
 * anything else is called, since the other methods use the chosen stream unchecked.
 */
#include "Platform/Media/MovieTrackReader.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/MediaRotationDetail.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace {

struct ScaleFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
// swr_free() wants the pointer's address so that it can null it; here that is the deleter's own
// copy.
struct ResampleFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

// One track of one opened movie, decoding its packets in order.
class TrackLane {
public:
    bool open(const std::filesystem::path& movie, AVMediaType type)
    {
        AVFormatContext* opened = nullptr;
        if (detail::openInput(&opened, movie) < 0)
            return false;
        // Owned from here on, so that each early return below closes the file.
        m_format.reset(opened);
        if (avformat_find_stream_info(opened, nullptr) < 0)
            return false;
        for (unsigned index = 0; index < opened->nb_streams; ++index) {
            const auto* stream = opened->streams[index];
            // Cover art is listed as a video stream too; without the disposition test a still
            // image could be taken for the picture track. The first match wins.
            if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                m_index = static_cast<int>(index);
                break;
            }
        }
        if (m_index < 0)
            return false;
        // Lets the demuxer drop the other tracks' packets early. nextPacket() still compares the
        // index, so the result does not depend on this.
        for (unsigned index = 0; index < opened->nb_streams; ++index) {
            if (static_cast<int>(index) != m_index)
                opened->streams[index]->discard = AVDISCARD_ALL;
        }
        m_packet.reset(av_packet_alloc());
        m_frame.reset(av_frame_alloc());
        return m_packet && m_frame;
    }

    bool openDecoder()
    {
        const AVCodec* codec = avcodec_find_decoder(stream()->codecpar->codec_id);
        if (!codec)
            return false;
        m_decoder.reset(avcodec_alloc_context3(codec));
        if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), stream()->codecpar) < 0)
            return false;
        // Zero lets FFmpeg choose the number of threads. Threaded decoders may hold frames back,
        // which the drain in nextFrame() collects.
        m_decoder->thread_count = 0;
        // The decoder needs the unit of the packets' stamps, for instance to move a sound frame's
        // stamp when it cuts priming samples from it.
        m_decoder->pkt_timebase = stream()->time_base;
        return avcodec_open2(m_decoder.get(), codec, nullptr) >= 0;
    }

    [[nodiscard]] AVStream* stream() const { return m_format->streams[m_index]; }
    [[nodiscard]] AVCodecContext* decoder() const { return m_decoder.get(); }
    [[nodiscard]] bool failed() const { return m_failed; }

    // The next packet of the track, owned by the lane until the next call; null at the end.
    AVPacket* nextPacket()
    {
        // This ends the life of the packet returned last time; on a blank packet it does nothing.
        av_packet_unref(m_packet.get());
        for (;;) {
            const int read = av_read_frame(m_format.get(), m_packet.get());
            if (read == AVERROR_EOF)
                return nullptr;
            // The end and a read error both return null; only this flag tells them apart.
            if (read < 0) {
                m_failed = true;
                return nullptr;
            }
            if (m_packet->stream_index == m_index)
                return m_packet.get();
            // A packet of another track must be let go before the next read fills the same struct,
            // or its data would leak.
            av_packet_unref(m_packet.get());
        }
    }

    // The next decoded frame; null at the end or on a failure.
    AVFrame* nextFrame()
    {
        for (;;) {
            // The decoder is asked before it is fed, because one packet can give several frames or
            // none. Receiving also releases the previous frame, so a returned frame is valid only
            // until the next call.
            const int received = avcodec_receive_frame(m_decoder.get(), m_frame.get());
            if (received == 0)
                return m_frame.get();
            if (received == AVERROR_EOF)
                return nullptr;
            if (received != AVERROR(EAGAIN)) {
                m_failed = true;
                return nullptr;
            }
            if (m_drained)
                return nullptr;
            AVPacket* packet = nextPacket();
            // Must be checked before the null packet is taken for the end: after a read error the
            // decoder is not drained, and frames it still holds are not returned.
            if (m_failed)
                return nullptr;
            if (!packet)
                m_drained = true;
            // A null packet starts the drain: the decoder gives out the frames it held for
            // reordering, then AVERROR_EOF. Only a refused real packet counts as a failure; a
            // refused null one is left to the next receive to report.
            if (avcodec_send_packet(m_decoder.get(), packet) < 0 && packet) {
                m_failed = true;
                return nullptr;
            }
        }
    }

    // Seconds of a time stamp of the track, counted from its start.
    [[nodiscard]] double seconds(std::int64_t stamp) const
    {
        // The "no stamp" mark is the smallest 64-bit value, so subtracting a start from it could
        // overflow.
        if (stamp == AV_NOPTS_VALUE)
            return 0;
        const std::int64_t start = stream()->start_time == AV_NOPTS_VALUE ? 0 : stream()->start_time;
        // With a time base of 1/90000 and a start of 3000, stamp 93000 gives 90000 / 90000 = 1
        // second.
        return static_cast<double>(stamp - start) * av_q2d(stream()->time_base);
    }

private:
    detail::InputPtr m_format;
    detail::CodecContextPtr m_decoder;
    detail::PacketPtr m_packet;
    detail::FramePtr m_frame;
    int m_index = -1;
    // Set once and not cleared, as the lane does not seek back; a second reading takes a new
    // reader.
    bool m_drained = false;
    bool m_failed = false;
};

class FFmpegVideoTrackReader final : public VideoTrackReader {
public:
    bool open(const std::filesystem::path& movie)
    {
        if (!m_lane.open(movie, AVMEDIA_TYPE_VIDEO) || !m_lane.openDecoder())
            return false;
        m_turns = detail::clockwiseQuarterTurns(m_lane.stream());
        const auto* parameters = m_lane.stream()->codecpar;
        // Rejects a track whose header gives no size, so the shown sides are positive once open()
        // has succeeded.
        return parameters->width > 0 && parameters->height > 0;
    }

    // An odd number of quarter turns swaps the sides: 1920 × 1080 stored with one turn is shown
    // 1080 wide and 1920 high.
    int shownWidth() const override { return sideOf(m_turns % 2 == 1 ? Side::height : Side::width); }
    int shownHeight() const override { return sideOf(m_turns % 2 == 1 ? Side::width : Side::height); }
    bool failed() const override { return m_lane.failed(); }

    std::optional<double> next(int width, int height, std::uint8_t* bgra, std::size_t bytesPerRow) override
    {
        // Checked before decoding, so a call refused here does not use up a picture.
        if (width < 1 || height < 1 || !bgra || bytesPerRow < static_cast<std::size_t>(width) * 4)
            return std::nullopt;
        AVFrame* frame = m_lane.nextFrame();
        if (!frame)
            return std::nullopt;
        // The picture is scaled at its stored orientation, then turned upright.
        const int scaledWidth = m_turns % 2 == 1 ? height : width;
        // For 540 × 960 asked with one quarter turn, the scaler makes 960 × 540 and the turn
        // brings it to 540 × 960.
        const int scaledHeight = m_turns % 2 == 1 ? width : height;
        // sws_getCachedContext() returns the same context while the parameters match, and
        // otherwise frees it and makes another. It therefore has to be given ownership through
        // release(), or the old context would be freed twice. Asking for each frame also follows a
        // change of size or format in mid-track.
        m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
            static_cast<AVPixelFormat>(frame->format), scaledWidth, scaledHeight, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr,
            nullptr, nullptr));
        if (!m_scaler)
            return std::nullopt;
        // Repeated for each frame, after the call above, which may have put a new context in
        // place.
        detail::readWithFrameColours(m_scaler.get(), *frame);
        detail::sizeScalerTarget(m_scaled, static_cast<std::size_t>(scaledWidth) * scaledHeight * 4);
        // Taken after the sizing, which may move the vector's storage.
        std::uint8_t* planes[1] = {m_scaled.data()};
        const int strides[1] = {scaledWidth * 4};
        if (sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) != scaledHeight)
            return std::nullopt;
        const auto upright = detail::turnedBGRA(m_scaled, scaledWidth, scaledHeight, m_turns);
        // Copied row by row because the caller's rows may be longer: at width 100 and 448 bytes
        // per row, 400 are written and the last 48 left alone.
        for (int row = 0; row < height; ++row)
            std::memcpy(bgra + row * bytesPerRow, upright.data() + static_cast<std::size_t>(row) * width * 4,
                static_cast<std::size_t>(width) * 4);
        return m_lane.seconds(frame->best_effort_timestamp);
    }

private:
    enum class Side { width, height };
    [[nodiscard]] int sideOf(Side side) const
    {
        const auto* parameters = m_lane.stream()->codecpar;
        return side == Side::width ? parameters->width : parameters->height;
    }

    TrackLane m_lane;
    int m_turns = 0;
    std::unique_ptr<SwsContext, ScaleFree> m_scaler;
    std::vector<std::uint8_t> m_scaled;
};

// Serves two uses from one lane. nextChunk() opens the decoder on its first call, so a caller that
// only copies packets never starts one. Both calls advance the same file position, so mixing them
// would leave gaps in each.
class FFmpegAudioTrackReader final : public AudioTrackReader {
public:
    bool open(const std::filesystem::path& movie)
    {
        if (!m_lane.open(movie, AVMEDIA_TYPE_AUDIO))
            return false;
        // Only looks the decoder up; opening it can still fail later, in nextChunk().
        const auto* parameters = m_lane.stream()->codecpar;
        return parameters->ch_layout.nb_channels > 0 && parameters->sample_rate > 0
            && avcodec_find_decoder(parameters->codec_id) != nullptr;
    }

    std::string codec() const override { return avcodec_get_name(m_lane.stream()->codecpar->codec_id); }
    int channels() const override { return m_lane.stream()->codecpar->ch_layout.nb_channels; }
    int sampleRate() const override { return m_lane.stream()->codecpar->sample_rate; }
    bool failed() const override { return m_lane.failed() || m_failed; }

    std::vector<std::uint8_t> setupBytes() const override
    {
        const auto* parameters = m_lane.stream()->codecpar;
        if (!parameters->extradata || parameters->extradata_size <= 0)
            return {};
        return {parameters->extradata, parameters->extradata + parameters->extradata_size};
    }

    std::optional<SoundChunk> nextChunk() override
    {
        if (!m_lane.decoder() && !m_lane.openDecoder()) {
            m_failed = true;
            return std::nullopt;
        }
        AVFrame* frame = m_lane.nextFrame();
        if (!frame)
            return std::nullopt;
        // Made from the first frame, when the decoder's real output format is known. Rate and
        // channel layout are the same on both sides, so only the sample format changes, planar to
        // interleaved for example.
        if (!m_resampler) {
            SwrContext* made = nullptr;
            if (swr_alloc_set_opts2(&made, &frame->ch_layout, AV_SAMPLE_FMT_FLT, frame->sample_rate, &frame->ch_layout,
                    static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr) < 0
                || swr_init(made) < 0) {
                // Not yet held by m_resampler, so it has to be freed by hand.
                swr_free(&made);
                m_failed = true;
                return std::nullopt;
            }
            m_resampler.reset(made);
        }
        SoundChunk chunk;
        chunk.seconds = m_lane.seconds(frame->best_effort_timestamp);
        // Room for one float per channel and sample: 1024 stereo samples take 2048.
        chunk.samples.resize(static_cast<std::size_t>(frame->nb_samples) * frame->ch_layout.nb_channels);
        auto* out = reinterpret_cast<std::uint8_t*>(chunk.samples.data());
        // Interleaved output needs a single pointer, and equal rates mean the frame's own sample
        // count is room enough. extended_data reaches all planes even when there are more channels
        // than the frame's data array can hold.
        const int converted = swr_convert(m_resampler.get(), &out, frame->nb_samples,
            const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        if (converted < 0) {
            m_failed = true;
            return std::nullopt;
        }
        chunk.samples.resize(static_cast<std::size_t>(converted) * frame->ch_layout.nb_channels);
        return chunk;
    }

    std::optional<SoundPacket> nextPacket() override
    {
        AVPacket* packet = m_lane.nextPacket();
        if (!packet)
            return std::nullopt;
        const AVRational samples {1, sampleRate()};
        const auto* stream = m_lane.stream();
        const std::int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        SoundPacket made;
        // Copied, because the lane releases its packet on the next call.
        made.data.assign(packet->data, packet->data + packet->size);
        // From the track's time base to samples: at 1/1000 and 48000 Hz, a stamp of 120 with a
        // start of 100 is 20 ms, or 960 samples. A packet without a stamp gets 0.
        made.presentation = packet->pts == AV_NOPTS_VALUE ? 0 : av_rescale_q(packet->pts - start, stream->time_base, samples);
        made.duration = av_rescale_q(packet->duration, stream->time_base, samples);
        return made;
    }

private:
    TrackLane m_lane;
    std::unique_ptr<SwrContext, ResampleFree> m_resampler;
    bool m_failed = false;
};

} // namespace

// Defined here rather than in the header, which gives the vtable one home.
VideoTrackReader::~VideoTrackReader() = default;
AudioTrackReader::~AudioTrackReader() = default;

std::unique_ptr<VideoTrackReader> VideoTrackReader::open(const std::filesystem::path& movie)
{
    auto reader = std::make_unique<FFmpegVideoTrackReader>();
    if (!reader->open(movie))
        return nullptr;
    return reader;
}

std::unique_ptr<AudioTrackReader> AudioTrackReader::open(const std::filesystem::path& movie)
{
    auto reader = std::make_unique<FFmpegAudioTrackReader>();
    if (!reader->open(movie))
        return nullptr;
    return reader;
}

} // namespace ostrel
