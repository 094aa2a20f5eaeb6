/*
 * Wraps mono float samples as uncompressed PCM packets and has an FFmpeg muxer write them in one
 * call. The container is set up, opened, given a header, fed packets and closed with a trailer, in
 * that order. A negative FFmpeg result becomes a MediaWriteError through fail(), and the smart
 * pointers close and free what was open by then.
 */
#include "Platform/Media/AudioFileWriter.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include <fmt/format.h>

#include <cstring>
#include <memory>
#include <string>

namespace ostrel {
namespace {

// The context does not own its I/O handle, so the handle is flushed and closed first, while the
// context that points to it still exists.
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

std::string describe(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return text;
}

[[noreturn]] void fail(const std::filesystem::path& file, const char* what, int error)
{
    throw MediaWriteError(fmt::format("{} {}: {}", file.string(), what, describe(error)));
}

// Packets of 1024 samples, as an audio muxer expects them.
constexpr std::size_t packetSamples = 1024;

} // namespace

void AudioFileWriter::writeMonoFloat(const std::filesystem::path& file, std::span<const float> samples, int sampleRate)
{
    AVFormatContext* raw = nullptr;
    int result = avformat_alloc_output_context2(&raw, nullptr, nullptr, file.c_str());
    // A call that reports success but gives no context has no error code of its own, so one is
    // supplied for the message.
    if (result < 0 || !raw)
        fail(file, "has no audio container", result < 0 ? result : AVERROR_MUXER_NOT_FOUND);
    std::unique_ptr<AVFormatContext, OutputCloser> output(raw);

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!stream)
        fail(file, "cannot hold an audio stream", AVERROR(ENOMEM));
    AVCodecParameters* parameters = stream->codecpar;
    parameters->codec_type = AVMEDIA_TYPE_AUDIO;
    parameters->codec_id = AV_CODEC_ID_PCM_F32LE;
    parameters->codec_tag = 0;
    parameters->sample_rate = sampleRate;
    parameters->bits_per_coded_sample = 32;
    // One channel of 32 bits makes 4 bytes a sample; at 48000 Hz the bit rate below is 48000 × 32
    // = 1536000.
    parameters->block_align = 4;
    parameters->bit_rate = std::int64_t(sampleRate) * 32;
    av_channel_layout_default(&parameters->ch_layout, 1);
    stream->time_base = AVRational{1, sampleRate};

    if ((result = avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE)) < 0)
        fail(file, "cannot be opened for writing", result);
    if ((result = avformat_write_header(output.get(), nullptr)) < 0)
        fail(file, "cannot start", result);

    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    if (!packet)
        fail(file, "cannot be written", AVERROR(ENOMEM));
    // 2500 samples go out as packets of 1024, 1024 and 452, starting at 0, 1024 and 2048. With no
    // samples the loop is skipped and only header and trailer are written.
    for (std::size_t at = 0; at < samples.size(); at += packetSamples) {
        const std::size_t count = std::min(packetSamples, samples.size() - at);
        if ((result = av_new_packet(packet.get(), int(count * sizeof(float)))) < 0)
            fail(file, "cannot be written", result);
        // The floats are copied as they lie in memory, so the codec id above has to match the
        // host's byte order.
        std::memcpy(packet->data, samples.data() + at, count * sizeof(float));
        packet->stream_index = stream->index;
        packet->pts = packet->dts = std::int64_t(at);
        packet->duration = std::int64_t(count);
        // Writing the header may have changed the stream's time base, so times counted in samples
        // are converted to whatever it is now.
        av_packet_rescale_ts(packet.get(), AVRational{1, sampleRate}, stream->time_base);
        result = av_interleaved_write_frame(output.get(), packet.get());
        av_packet_unref(packet.get());
        if (result < 0)
            fail(file, "cannot be written", result);
    }
    if ((result = av_write_trailer(output.get())) < 0)
        fail(file, "cannot be finished", result);
}

} // namespace ostrel
