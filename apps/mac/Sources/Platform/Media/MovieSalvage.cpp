#include "Platform/Media/MovieSalvage.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/MovieFragments.hpp"
#include "Support/UUID.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <vector>

namespace ostrel {

using namespace detail;
namespace fs = std::filesystem;

std::optional<fs::path> MovieSalvage::finishedPath(const fs::path& part)
{
    if (part.extension() != ".part" || part.stem().empty())
        return std::nullopt;
    return fs::path(part).replace_extension();
}

namespace {

// Copies every video and audio stream of `input` to `output`; the stream map, -1 for the others.
std::optional<std::string> copyStreams(AVFormatContext* input, AVFormatContext* output, std::vector<int>& map)
{
    map.assign(input->nb_streams, -1);
    for (unsigned index = 0; index < input->nb_streams; ++index) {
        const AVStream* from = input->streams[index];
        const auto type = from->codecpar->codec_type;
        if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO)
            continue;
        AVStream* to = avformat_new_stream(output, nullptr);
        if (!to || avcodec_parameters_copy(to->codecpar, from->codecpar) < 0)
            return "cannot copy a stream";
        // 'hvc1' keeps the parameter sets out of the samples, as players of MP4 expect; every
        // other codec gets the muxer's own tag.
        to->codecpar->codec_tag = to->codecpar->codec_id == AV_CODEC_ID_HEVC ? MKTAG('h', 'v', 'c', '1') : 0;
        to->time_base = from->time_base;
        map[index] = to->index;
    }
    if (output->nb_streams == 0)
        return "the recording holds no media";
    return std::nullopt;
}

// `noRoom` tells a failure for want of space from the others.
std::optional<std::string> remux(const fs::path& part, const fs::path& target, const fs::path& finished,
    const std::function<void()>& progress, bool& noRoom)
{
    AVFormatContext* rawInput = nullptr;
    if (const int status = detail::openInput(&rawInput, part); status < 0)
        return fmt::format("{} cannot be read: {}", part.filename().string(), errorText(status));
    InputPtr input(rawInput);

    // The container comes from the finished name (".m4a", ".mp4"), not from the temporary one.
    const AVOutputFormat* format = av_guess_format(nullptr, finished.c_str(), nullptr);
    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, format, nullptr, target.c_str()) < 0 || !rawOutput)
        return "no MP4 muxer";
    OutputPtr output(rawOutput);
    std::vector<int> map;
    if (auto problem = copyStreams(input.get(), output.get(), map))
        return problem;
    // Named as the movie it becomes: the temporary name beside it means nothing to anyone.
    if (const int status = avio_open(&output->pb, target.c_str(), AVIO_FLAG_WRITE); status < 0) {
        noRoom = status == AVERROR(ENOSPC);
        return fmt::format("{} cannot be written: {}", finished.filename().string(), errorText(status));
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "+faststart", 0);
    // The edit that cuts the sound's priming is written on the movie's clock; in whole
    // milliseconds it ends a fraction of a packet early, and players then drop the last packet.
    // On the sound's own clock it ends where the sound does.
    for (unsigned index = 0; index < output->nb_streams; ++index)
        if (const AVCodecParameters* sound = output->streams[index]->codecpar;
            sound->codec_type == AVMEDIA_TYPE_AUDIO && sound->sample_rate > 0) {
            av_dict_set_int(&options, "movie_timescale", sound->sample_rate, 0);
            break;
        }
    const int header = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (header < 0) {
        noRoom = header == AVERROR(ENOSPC);
        return fmt::format("{} cannot be started: {}", finished.filename().string(), errorText(header));
    }

    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return "out of memory";
    std::int64_t copied = 0;
    for (;;) {
        const int status = av_read_frame(input.get(), packet.get());
        if (status == AVERROR_EOF)
            break;
        // Damage inside a fragment that looked whole: what was read before it is the recording.
        if (status < 0) {
            if (copied > 0)
                break;
            return fmt::format("{} cannot be read: {}", part.filename().string(), errorText(status));
        }
        const int to = packet->stream_index < static_cast<int>(map.size()) ? map[packet->stream_index] : -1;
        if (to < 0 || (packet->flags & AV_PKT_FLAG_CORRUPT)) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVStream* from = input->streams[packet->stream_index];
        // The fragments leave the sound's first packet (the encoder's priming, which the edit cuts)
        // without a length. The muxer would count the track a packet short, end the edit there,
        // and players would drop the last packet of what was kept.
        if (packet->duration <= 0 && from->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && from->codecpar->sample_rate > 0) {
            const int frame = from->codecpar->frame_size > 0 ? from->codecpar->frame_size
                : from->codecpar->codec_id == AV_CODEC_ID_AAC ? 1024 : 0;
            packet->duration = av_rescale_q(frame, AVRational {1, from->codecpar->sample_rate}, from->time_base);
        }
        av_packet_rescale_ts(packet.get(), from->time_base, output->streams[to]->time_base);
        packet->stream_index = to;
        packet->pos = -1;
        const int written = av_interleaved_write_frame(output.get(), packet.get());
        av_packet_unref(packet.get());
        if (written < 0) {
            noRoom = written == AVERROR(ENOSPC);
            return fmt::format("{} cannot be written: {}", finished.filename().string(), errorText(written));
        }
        ++copied;
        if (progress)
            progress();
    }
    if (copied == 0)
        return "the recording holds no media";
    if (const int status = av_write_trailer(output.get()); status < 0) {
        noRoom = status == AVERROR(ENOSPC);
        return fmt::format("{} cannot be finished: {}", finished.filename().string(), errorText(status));
    }
    if (const int status = avio_closep(&output->pb); status < 0) {
        noRoom = status == AVERROR(ENOSPC);
        return fmt::format("{} cannot be finished: {}", finished.filename().string(), errorText(status));
    }
    return std::nullopt;
}

// The copy needs about as much space again as the fragmented file.
bool hasRoomForCopy(const fs::path& part)
{
    std::error_code error;
    const auto size = fs::file_size(part, error);
    if (error)
        return true; // the remux says what is wrong with the file
    const fs::space_info space = fs::space(part.parent_path(), error);
    return error || space.available >= size;
}

// Without room for a fast-start copy the fragmented file itself becomes the movie: it plays, only
// its index comes in pieces through the file.
std::optional<std::string> keepFragmented(const fs::path& part, const fs::path& finished)
{
    std::error_code error;
    // A writer a crash cut off leaves the room it held past the end allocated; cutting the file
    // to its own size gives that back.
    if (const auto size = fs::file_size(part, error); !error)
        fs::resize_file(part, size, error);
    fs::rename(part, finished, error);
    if (error)
        return fmt::format("{} cannot be put in place: {}", finished.filename().string(), error.message());
    return std::nullopt;
}

} // namespace

std::optional<std::string> MovieSalvage::finalize(const fs::path& part, const std::function<void()>& progress)
{
    const auto finished = finishedPath(part);
    if (!finished)
        return fmt::format("{} is not a recording in progress", part.filename().string());
    // A write stopped by a full disk or a crash leaves a fragment cut short at the end: what is
    // kept must read and decode whole, so the tail goes before either way of finishing.
    if (auto problem = MovieFragments::cutToWhole(part))
        return problem;
    std::error_code error;
    if (!hasRoomForCopy(part))
        return keepFragmented(part, *finished);
    const fs::path target = finished->parent_path() / fmt::format(".{}.{}.finishing", finished->filename().string(), makeUUID());
    bool noRoom = false;
    auto problem = remux(part, target, *finished, progress, noRoom);
    if (problem) {
        fs::remove(target, error);
        if (noRoom)
            return keepFragmented(part, *finished);
        return problem;
    }
    fs::rename(target, *finished, error);
    if (error) {
        const std::string reason = error.message();
        fs::remove(target, error);
        return fmt::format("{} cannot be put in place: {}", finished->filename().string(), reason);
    }
    fs::remove(part, error);
    return std::nullopt;
}

} // namespace ostrel
