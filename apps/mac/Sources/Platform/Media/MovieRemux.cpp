#include "Platform/Media/MovieRemux.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrel {

namespace {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

int firstStream(const AVFormatContext* format, AVMediaType type)
{
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        const auto* stream = format->streams[index];
        if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return static_cast<int>(index);
    }
    return -1;
}

bool addCopy(AVFormatContext* output, const AVStream* input)
{
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, input->codecpar) < 0)
        return false;
    // The source container's tag may mean nothing in MP4; the muxer picks its own.
    stream->codecpar->codec_tag = 0;
    stream->time_base = input->time_base;
    for (int i = 0; i < input->nb_side_data; ++i) {
        const AVPacketSideData& side = input->side_data[i];
        std::uint8_t* copy = av_stream_new_side_data(stream, side.type, side.size);
        if (!copy)
            return false;
        std::copy(side.data, side.data + side.size, copy);
    }
    return true;
}

} // namespace

bool MovieRemux::copyTracks(const std::filesystem::path& source, const std::filesystem::path& output,
    bool includeAudio)
{
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, source.c_str(), nullptr, nullptr) < 0)
        return false;
    const std::unique_ptr<AVFormatContext, InputCloser> input(opened);
    if (avformat_find_stream_info(opened, nullptr) < 0)
        return false;
    const int video = firstStream(opened, AVMEDIA_TYPE_VIDEO);
    const int audio = includeAudio ? firstStream(opened, AVMEDIA_TYPE_AUDIO) : -1;
    if (video < 0 || (includeAudio && audio < 0))
        return false;

    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", output.c_str()) < 0 || !made)
        return false;
    const std::unique_ptr<AVFormatContext, OutputCloser> out(made);
    std::vector<int> mapping(opened->nb_streams, -1);
    for (const int index : {video, audio}) {
        if (index < 0)
            continue;
        if (!addCopy(made, opened->streams[index]))
            return false;
        mapping[static_cast<std::size_t>(index)] = static_cast<int>(made->nb_streams) - 1;
    }
    if (avio_open(&made->pb, output.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(made, &options);
    av_dict_free(&options);
    if (header < 0)
        return false;

    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        return false;
    int read = 0;
    while ((read = av_read_frame(opened, packet.get())) >= 0) {
        const int target = packet->stream_index < static_cast<int>(mapping.size())
            ? mapping[static_cast<std::size_t>(packet->stream_index)] : -1;
        if (target < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        av_packet_rescale_ts(packet.get(), opened->streams[packet->stream_index]->time_base, made->streams[target]->time_base);
        packet->stream_index = target;
        packet->pos = -1;
        if (av_interleaved_write_frame(made, packet.get()) < 0)
            return false;
    }
    if (read != AVERROR_EOF)
        return false;
    return av_write_trailer(made) >= 0;
}

} // namespace ostrel
