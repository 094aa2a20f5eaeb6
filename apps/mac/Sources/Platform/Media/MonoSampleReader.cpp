/*
 * Decodes the sound of a media file into mono float samples at a chosen rate, all held in memory.
 * One Decoding object serves one read: open() prepares the container and decoder, run() passes
 * packets to send(), and send() hands each decoded frame to convert(), which appends to m_samples.
 * The resampler is made only when the first frame shows what the decoder really delivers. At the
 * end the decoder is drained before the resampler, because its last frames still have to pass
 * through it. Failures leave as MediaReadError, and the owning pointers release the FFmpeg objects
 * on the way out.
 */
#include "Platform/Media/MonoSampleReader.hpp"

#include "Platform/Media/FFmpegDetail.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <fmt/format.h>

#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace ostrel {

static std::string describe(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return text;
}

namespace {

// The FFmpeg release functions used by these deleters take the address of a pointer and null it;
// here that is the deleter's own parameter.
struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Pulls decoded frames through the resampler into one growing buffer.
class Decoding {
public:
    Decoding(const fs::path& media, int sampleRate) : m_media(media), m_sampleRate(sampleRate) {}

    // Call once per object: the samples are moved out at the end.
    std::vector<float> run()
    {
        open();
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        while (true) {
            const int read = av_read_frame(m_format.get(), packet.get());
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                fail("cannot be read", read);
            // Packets of other streams, such as pictures, are skipped but still unreferenced
            // below, since the one packet is reused for each read.
            if (packet->stream_index == m_stream)
                send(packet.get());
            av_packet_unref(packet.get());
        }
        // A null packet tells the decoder that the input is over, and it gives out the frames it
        // was still holding.
        send(nullptr);
        flushResampler();
        return std::move(m_samples);
    }

private:
    [[noreturn]] void fail(const char* what, int error) const
    {
        throw MediaReadError(fmt::format("{} {}: {}", m_media.string(), what, describe(error)));
    }

    void open()
    {
        AVFormatContext* format = nullptr;
        if (const int opened = detail::openInput(&format, m_media); opened < 0)
            fail("cannot be opened", opened);
        // Owned from here on, so a later failure in this method still closes the file.
        m_format.reset(format);
        if (const int found = avformat_find_stream_info(format, nullptr); found < 0)
            fail("cannot be read", found);
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0)
            throw MediaReadError(fmt::format("{} has no sound", m_media.string()));
        m_codec.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(m_codec.get(), format->streams[m_stream]->codecpar);
        if (const int opened = avcodec_open2(m_codec.get(), codec, nullptr); opened < 0)
            fail("cannot be decoded", opened);
        m_frame.reset(av_frame_alloc());
    }

    void makeResampler(const AVFrame& frame)
    {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        AVChannelLayout input = {};
        // Some streams give a channel count without saying which channel is which. The usual
        // layout for the count is taken then, stereo for 2, and mono when there is no count at
        // all.
        if (frame.ch_layout.nb_channels > 0 && frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_copy(&input, &frame.ch_layout);
        else
            av_channel_layout_default(&input, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : 1);
        SwrContext* resampler = nullptr;
        const int made = swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, m_sampleRate, &input,
            static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        // The resampler keeps its own copy of the layout, so this one is released before the
        // result is checked and neither path leaks it.
        av_channel_layout_uninit(&input);
        if (made < 0)
            fail("cannot be resampled", made);
        m_resampler.reset(resampler);
        if (const int started = swr_init(resampler); started < 0)
            fail("cannot be resampled", started);
    }

    void send(const AVPacket* packet)
    {
        const int sent = avcodec_send_packet(m_codec.get(), packet);
        if (sent < 0 && sent != AVERROR_EOF)
            fail("cannot be decoded", sent);
        // Frames are taken until the decoder asks for more input or ends. One packet may give none
        // or several, and emptying the decoder each time keeps it ready to accept the next packet.
        while (true) {
            const int received = avcodec_receive_frame(m_codec.get(), m_frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return;
            if (received < 0)
                fail("cannot be decoded", received);
            if (!m_resampler)
                makeResampler(*m_frame);
            // extended_data rather than data: planar sound has one pointer per channel, and data
            // has room for only eight.
            convert(const_cast<const std::uint8_t**>(m_frame->extended_data), m_frame->nb_samples);
            av_frame_unref(m_frame.get());
        }
    }

    void convert(const std::uint8_t** input, int inputSamples)
    {
        // An upper bound that includes what the resampler still holds from earlier calls, not the
        // exact count.
        const int room = swr_get_out_samples(m_resampler.get(), inputSamples);
        if (room <= 0)
            return;
        const std::size_t start = m_samples.size();
        m_samples.resize(start + static_cast<std::size_t>(room));
        // Taken after the resize, which may have moved the buffer. Packed mono needs just this one
        // plane.
        auto* output = reinterpret_cast<std::uint8_t*>(m_samples.data() + start);
        const int converted = swr_convert(m_resampler.get(), &output, room, input, inputSamples);
        if (converted < 0)
            fail("cannot be resampled", converted);
        // Cuts off the room that was not used: from 1000 samples with room for 400 and 341
        // converted, the size goes to 1400 and back to 1341.
        m_samples.resize(start + static_cast<std::size_t>(converted));
    }

    void flushResampler()
    {
        // Null input makes the resampler give out its delayed tail. Without a resampler no frame
        // was ever decoded, and the read returns an empty vector.
        if (m_resampler)
            convert(nullptr, 0);
    }

    fs::path m_media;
    int m_sampleRate;
    // Members are destroyed in reverse order: frame, resampler and decoder go before the container
    // they were set up from.
    std::unique_ptr<AVFormatContext, FormatCloser> m_format;
    std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
    std::unique_ptr<SwrContext, ResamplerFreer> m_resampler;
    std::unique_ptr<AVFrame, FrameFreer> m_frame;
    int m_stream = -1;
    std::vector<float> m_samples;
};

} // namespace

std::vector<float> MonoSampleReader::read(const fs::path& media, int sampleRate)
{
    // Each call builds its own Decoding, so no decoder state carries over from one file to the
    // next.
    return Decoding(media, sampleRate).run();
}

} // namespace ostrel
