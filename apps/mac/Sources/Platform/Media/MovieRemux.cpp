/*
 * Merges one picture track and an optional sound track into an MP4 without decoding them. Each
 * Source opens its own demuxer and holds one packet ahead; copyTracks repeatedly writes the
 * earliest held packet and refills that source. The output streams must be added before the header
 * is written, the header before any packet, and the trailer last.
 */
#include "Platform/Media/MovieRemux.hpp"

#include "Platform/Media/FFmpegDetail.hpp"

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

// One track of one input file, with the packet it read next.
struct Source {
    detail::InputPtr format;
    int index = -1;
    // Stream number in the output, set by addCopy; index is the number in the input.
    int target = -1;
    detail::PacketPtr pending {av_packet_alloc()};
    bool ended = false;

    bool open(const std::filesystem::path& file, AVMediaType type)
    {
        AVFormatContext* opened = nullptr;
        if (detail::openInput(&opened, file) < 0)
            return false;
        format.reset(opened);
        if (avformat_find_stream_info(opened, nullptr) < 0 || !pending)
            return false;
        for (unsigned i = 0; i < opened->nb_streams; ++i) {
            const auto* stream = opened->streams[i];
            // Cover art is stored as a video stream of one picture, so it is passed over.
            if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                index = static_cast<int>(i);
                break;
            }
        }
        return index >= 0;
    }

    [[nodiscard]] AVStream* stream() const { return format->streams[index]; }

    // Reads the next packet of the track into `pending`; false at its end or on a read error.
    bool advance(bool& failed)
    {
        for (;;) {
            const int read = av_read_frame(format.get(), pending.get());
            if (read < 0) {
                // The plain end of the file sets ended but is no failure; any other negative
                // result is.
                failed = read != AVERROR_EOF;
                ended = true;
                return false;
            }
            if (pending->stream_index == index)
                return true;
            // Packets of other tracks are dropped here, which frees their data before the packet
            // is reused.
            av_packet_unref(pending.get());
        }
    }

    // The pending packet's decode time in seconds, for choosing which track goes next.
    [[nodiscard]] double seconds() const
    {
        // Decode time comes first because presentation times can run backwards where frames are
        // reordered. A packet with neither stamp counts as 0 and so goes early.
        const std::int64_t stamp = pending->dts != AV_NOPTS_VALUE ? pending->dts : pending->pts;
        return stamp == AV_NOPTS_VALUE ? 0 : static_cast<double>(stamp) * av_q2d(stream()->time_base);
    }
};

bool addCopy(AVFormatContext* output, Source& source)
{
    const AVStream* input = source.stream();
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, input->codecpar) < 0)
        return false;
    // The source container's tag may mean nothing in MP4; the muxer picks its own.
    stream->codecpar->codec_tag = 0;
    // Only a hint: the muxer may choose another time base when it writes the header.
    stream->time_base = input->time_base;
    // The display rotation travels as stream side data, so without this copy a turned movie would
    // lose it. Each block is allocated by the output stream, which then owns it.
    for (int i = 0; i < input->nb_side_data; ++i) {
        const AVPacketSideData& side = input->side_data[i];
        std::uint8_t* copy = av_stream_new_side_data(stream, side.type, side.size);
        if (!copy)
            return false;
        std::copy(side.data, side.data + side.size, copy);
    }
    // A new stream is appended last, so pictures get 0 and sound gets 1.
    source.target = static_cast<int>(output->nb_streams) - 1;
    return true;
}

} // namespace

bool MovieRemux::copyTracks(const std::filesystem::path& pictures, const std::optional<std::filesystem::path>& sound,
    const std::filesystem::path& output)
{
    std::vector<std::unique_ptr<Source>> sources;
    sources.push_back(std::make_unique<Source>());
    if (!sources.back()->open(pictures, AVMEDIA_TYPE_VIDEO))
        return false;
    if (sound) {
        sources.push_back(std::make_unique<Source>());
        if (!sources.back()->open(*sound, AVMEDIA_TYPE_AUDIO))
            return false;
    }

    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "mp4", output.c_str()) < 0 || !made)
        return false;
    const detail::OutputPtr out(made);
    for (auto& source : sources) {
        if (!addCopy(made, *source))
            return false;
    }
    if (avio_open(&made->pb, output.c_str(), AVIO_FLAG_WRITE) < 0)
        return false;
    AVDictionary* options = nullptr;
    // Makes the trailer step move the index ahead of the samples once all of them are written.
    av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(made, &options);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed
    // whether or not the header succeeded.
    av_dict_free(&options);
    if (header < 0)
        return false;

    bool failed = false;
    for (auto& source : sources)
        source->advance(failed);
    while (!failed) {
        Source* next = nullptr;
        for (auto& source : sources) {
            // On equal times the strict comparison keeps the earlier source, the pictures. With
            // pictures at 0.04 s and sound at 0.02 s, sound is written first.
            if (!source->ended && (!next || source->seconds() < next->seconds()))
                next = source.get();
        }
        if (!next)
            break;
        AVPacket* packet = next->pending.get();
        // Uses the output time base as it stands after the header: a stamp of 500 in 1/1000 s
        // becomes 45000 in 1/90000 s.
        av_packet_rescale_ts(packet, next->stream()->time_base, made->streams[next->target]->time_base);
        packet->stream_index = next->target;
        // The byte position belongs to the input file and means nothing in the output.
        packet->pos = -1;
        // The muxer takes over the packet's data and leaves the packet blank, ready for the next
        // advance().
        if (av_interleaved_write_frame(made, packet) < 0)
            return false;
        next->advance(failed);
    }
    return !failed && av_write_trailer(made) >= 0;
}

} // namespace ostrel
