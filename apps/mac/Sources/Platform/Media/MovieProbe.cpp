#include "Platform/Media/MovieProbe.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/MediaRotationDetail.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace ostrel {

namespace {

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};

using Format = std::unique_ptr<AVFormatContext, FormatCloser>;

Format open(const std::filesystem::path& movie)
{
    AVFormatContext* context = nullptr;
    if (detail::openInput(&context, movie) < 0)
        return nullptr;
    Format format(context);
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    return format;
}

// A track that can be played: of pictures or sound, in a codec the header names and, in a movie of
// the takes' format (whose header indexes every sample, a fragment's too), with samples. A movie cut
// inside its header leaves a track of data, of no codec, or of no samples.
bool isPlayable(const AVFormatContext* format, const AVStream* stream)
{
    const auto type = stream->codecpar->codec_type;
    if ((type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) || stream->codecpar->codec_id == AV_CODEC_ID_NONE)
        return false;
    return format->iformat != av_find_input_format("mov") || avformat_index_get_entries_count(stream) > 0;
}

const AVStream* firstStream(const AVFormatContext* format, AVMediaType type)
{
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        const auto* stream = format->streams[index];
        if (stream->codecpar->codec_type == type && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && isPlayable(format, stream))
            return stream;
    }
    return nullptr;
}

double rate(AVRational value)
{
    return value.num > 0 && value.den > 0 ? av_q2d(value) : 0;
}

// The stream's own start and length, else the container's length from the stream's start.
MediaTimeRange timeRange(const AVFormatContext* format, const AVStream* stream)
{
    const auto start = stream->start_time != AV_NOPTS_VALUE ? MediaTime::fromTimeBase(stream->start_time, stream->time_base)
                                                             : MediaTime::zero();
    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0)
        return {start, MediaTime::fromTimeBase(stream->duration, stream->time_base)};
    if (format->duration != AV_NOPTS_VALUE && format->duration >= 0) {
        const auto whole = MediaTime::fromTimeBase(format->duration, AV_TIME_BASE_Q);
        return {start, whole > start ? whole - start : MediaTime::zero()};
    }
    return {MediaTime::invalid(), MediaTime::invalid()};
}

// The movie's header alone. A movie named as the studio names its takes is opened as one, without
// guessing its format from its first bytes; one that is not is opened as any other file.
Format openHeader(const std::filesystem::path& movie)
{
    const auto extension = movie.extension();
    const AVInputFormat* named = extension == ".mp4" || extension == ".mov" || extension == ".m4v" ? av_find_input_format("mov")
                                                                                                 : nullptr;
    AVFormatContext* context = nullptr;
    if ((!named || detail::openInput(&context, movie, named) < 0) && detail::openInput(&context, movie) < 0)
        return nullptr;
    return Format(context);
}

} // namespace

std::optional<double> MovieProbe::durationSeconds(const std::filesystem::path& movie)
{
    // A container whose header says its length (a finished MP4's) is not read further: the probe
    // of the streams decodes pictures, many times the cost, and keeps the header's length anyway.
    const Format format = openHeader(movie);
    if (!format)
        return std::nullopt;
    AVFormatContext* context = format.get();
    if (format->duration == AV_NOPTS_VALUE && avformat_find_stream_info(context, nullptr) < 0)
        return std::nullopt;
    if (format->duration != AV_NOPTS_VALUE)
        return static_cast<double>(format->duration) / AV_TIME_BASE;
    std::optional<double> longest;
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        const auto* stream = format->streams[index];
        if (stream->duration == AV_NOPTS_VALUE)
            continue;
        const double seconds = static_cast<double>(stream->duration) * av_q2d(stream->time_base);
        longest = longest ? std::max(*longest, seconds) : seconds;
    }
    return longest;
}

bool MovieProbe::hasTracks(const std::filesystem::path& movie)
{
    return tracks(movie) != Tracks::none;
}

// Whether the last sample the header indexes for `stream` ends past the end of the file.
static bool endsPastTheFile(AVStream* stream, std::int64_t fileSize)
{
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0 || fileSize <= 0)
        return false;
    std::int64_t end = 0;
    // Samples of interleaved tracks are not in file order at the track's end alone, so every entry counts.
    for (int index = 0; index < count; ++index) {
        const auto* entry = avformat_index_get_entry(stream, index);
        if (entry && entry->pos >= 0)
            end = std::max(end, entry->pos + entry->size);
    }
    return end > fileSize;
}

MovieProbe::Tracks MovieProbe::tracks(const std::filesystem::path& movie)
{
    const Format format = openHeader(movie);
    if (!format)
        return Tracks::none;
    bool playable = false;
    bool cut = false;
    const std::int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    for (unsigned index = 0; index < format->nb_streams; ++index) {
        auto* stream = format->streams[index];
        if (!isPlayable(format.get(), stream))
            continue;
        playable = true;
        cut = cut || endsPastTheFile(stream, fileSize);
    }
    if (!playable)
        return Tracks::none;
    return cut ? Tracks::cutShort : Tracks::whole;
}

MovieProbe::ShownSize MovieProbe::shownSize(const std::filesystem::path& movie)
{
    const auto format = open(movie);
    if (!format)
        return {};
    const auto* stream = firstStream(format.get(), AVMEDIA_TYPE_VIDEO);
    if (!stream)
        return {};
    double width = stream->codecpar->width;
    double height = stream->codecpar->height;
    const auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (matrix) {
        const double rotation = std::fabs(std::fmod(av_display_rotation_get(matrix), 180.0));
        if (std::fabs(rotation - 90.0) < 1.0)
            std::swap(width, height);
    }
    return {width, height};
}

std::optional<MovieProbe::VideoTrack> MovieProbe::firstVideoTrack(const std::filesystem::path& movie)
{
    const auto format = open(movie);
    if (!format)
        return std::nullopt;
    const auto* stream = firstStream(format.get(), AVMEDIA_TYPE_VIDEO);
    if (!stream)
        return std::nullopt;
    VideoTrack track;
    track.codec = avcodec_get_name(stream->codecpar->codec_id);
    track.width = stream->codecpar->width;
    track.height = stream->codecpar->height;
    track.frameRate = rate(stream->avg_frame_rate) > 0 ? rate(stream->avg_frame_rate) : rate(stream->r_frame_rate);
    track.bitRate = stream->codecpar->bit_rate;
    track.rotation = detail::clockwiseQuarterTurns(stream) * 90;
    track.timeRange = timeRange(format.get(), stream);
    const auto nominal = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (nominal.num > 0 && nominal.den > 0)
        track.frameDuration = MediaTime::fromTimeBase(1, av_inv_q(nominal));
    return track;
}

std::optional<MovieProbe::AudioTrack> MovieProbe::firstAudioTrack(const std::filesystem::path& movie)
{
    const auto format = open(movie);
    if (!format)
        return std::nullopt;
    const auto* stream = firstStream(format.get(), AVMEDIA_TYPE_AUDIO);
    if (!stream)
        return std::nullopt;
    return AudioTrack {avcodec_get_name(stream->codecpar->codec_id), stream->codecpar->ch_layout.nb_channels,
        stream->codecpar->sample_rate, timeRange(format.get(), stream)};
}

} // namespace ostrel
