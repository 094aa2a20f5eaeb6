/*
 * Makes an MP4 copy of a movie for upload, changing as little of it as it can. Picture and sound
 * are judged apart, each to be copied or encoded, and make() combines the two answers into a plain
 * remux, one encoding run, or an encoding run followed by a remux. Encoding pulls decoded pictures
 * and sound on the calling thread and blocks it until the writer has closed the file. Output is
 * reserved in a folder private to the user; a failed attempt yields no path and tries to remove
 * what it reserved, and sweep() empties the folder.
 */
#include "Share/WebCopy.hpp"

#include "Share/ShareConstants.hpp"
#include "Support/FileManager.hpp"
#include "Support/Log.hpp"
#include "Support/UUID.hpp"

#include "Platform/Media/AssetWriter.hpp"
#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/MovieProbe.hpp"
#include "Platform/Media/MovieRemux.hpp"
#include "Platform/Media/MovieTrackReader.hpp"
#include "Platform/Media/PixelBufferPool.hpp"

#include <fmt/format.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

// H.264 with half-size colour planes needs even sides. Rounds down but never below 2: 1081 gives
// 1080, and 1 gives 2.
int even(int side)
{
    return std::max(side - side % 2, 2);
}

// The copies' folder must be this user's own and closed to everyone else; one that is not (planted
// by another user of a shared temporary folder, or a link) is never used.
bool ownedPrivateFolder(const fs::path& folder, FileManager& fileManager)
{
    try {
        fileManager.createDirectories(folder.parent_path());
    } catch (const fs::filesystem_error&) {
        return false;
    }
    // An entry that already exists is not yet a failure; the checks below decide whether it will
    // do. The parent had to be made first, since mkdir creates a single level.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    // lstat looks at the entry itself, so a link to a directory fails the directory test instead
    // of being followed.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    // Ownership is settled before the mode is touched. A folder left at 0755 has 055 in the bits
    // for group and others, so it is narrowed to 0700 and then accepted.
    if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

// Logs a failed removal and carries on, so it cannot replace the result make() is about to return.
void removeQuietly(const fs::path& file, FileManager& fileManager)
{
    try {
        fileManager.removeItem(file);
    } catch (const fs::filesystem_error& error) {
        Log::failure("could not remove a partial web copy", error);
    }
}

enum class AudioLane { none, copy, encode };

// An empty result differs from `none`: `none` is a movie without sound, empty is sound that can be
// neither copied nor encoded, which makes make() give up. Six-channel AAC is copied; six channels
// in another codec give empty.
std::optional<AudioLane> audioLane(const fs::path& source)
{
    const auto audio = MovieProbe::firstAudioTrack(source);
    if (!audio)
        return AudioLane::none;
    if (audio->codec == "aac")
        return AudioLane::copy;
    if ((audio->channels == 1 || audio->channels == 2) && audio->sampleRate > 0)
        return AudioLane::encode;
    return std::nullopt;
}

// A file reserved under a new name in the copies' folder: creation fails when anything, a link
// included, already stands there.
std::optional<fs::path> reserved(const fs::path& folder, FileManager& fileManager)
{
    const auto file = folder / (makeUUID() + ".mp4");
    try {
        fileManager.writeFile(file, {}, fs::perms::owner_read | fs::perms::owner_write);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
    return file;
}

constexpr std::chrono::milliseconds finishStallLimit {30'000};
// Passed to the pool with each request for a buffer. When the pool gives none, nextPicture()
// reports no progress and feed() tries again after a pause.
constexpr int heldPictures = 8;
constexpr std::size_t soundChunkFrames = 1024;

// Decodes the source and encodes it again through the media layer's writer: the picture (when a
// plan is given) upright at the plan's size and rate into an MP4, the sound (when `withSound`) as
// AAC at its own rate and channels, into an M4A when it goes alone.
class Reencoding {
public:
    Reencoding(const fs::path& source, const fs::path& output, const WebCopy::Encode* picture,
        const MovieProbe::VideoTrack& video, bool withSound)
        : m_source(source), m_output(output), m_withPicture(picture != nullptr), m_withSound(withSound)
    {
        if (picture) {
            // The plan's size follows the stored picture, while the output is upright, so a
            // quarter turn swaps the sides: a 1920 by 1080 plan at 90 degrees is written 1080 by
            // 1920. A half turn leaves them.
            const bool sideways = video.rotation % 180 != 0;
            m_width = sideways ? picture->height : picture->width;
            m_height = sideways ? picture->width : picture->height;
            m_bitrate = picture->bitrate;
        }
        // A missing, negative or non-finite rate becomes 30. 29.97 rounds to 30, and 0.3 would
        // round to 0, so the next line lifts it to 1.
        const long rounded = std::isfinite(video.frameRate) && video.frameRate > 0 ? std::lround(video.frameRate) : 30;
        m_fps = static_cast<int>(std::max(1L, rounded));
    }

    bool run()
    {
        // The readers are opened before the writer exists, so these early returns have nothing to
        // cancel; from the writer's creation on, failures go through abandon().
        if (m_withPicture) {
            m_pictures = VideoTrackReader::open(m_source);
            if (!m_pictures)
                return false;
        }
        if (m_withSound) {
            m_sound = AudioTrackReader::open(m_source);
            if (!m_sound)
                return false;
        }
        std::string problem;
        m_writer = standardAssetWriters()(m_output, m_withPicture ? AssetFileType::mp4 : AssetFileType::m4a, problem);
        if (!m_writer || !addInputs() || !m_writer->startWriting())
            return abandon();
        m_writer->startSession(MediaTime::zero());
        if (!feed())
            return abandon();
        return finish();
    }

private:
    bool addInputs()
    {
        if (m_withPicture && !addPictureInput())
            return false;
        if (!m_sound)
            return true;
        AudioInputSettings audio;
        audio.sampleRate = m_sound->sampleRate();
        audio.channels = m_sound->channels();
        audio.bitRate = WebCopy::audioBitrate;
        const auto sound = m_writer->addAudioInput(audio);
        if (!sound)
            return false;
        m_soundInput = *sound;
        return true;
    }

    bool addPictureInput()
    {
        VideoInputSettings video;
        video.codec = VideoCodec::h264;
        video.width = m_width;
        video.height = m_height;
        video.averageBitRate = m_bitrate;
        video.framesPerSecond = m_fps;
        // A web copy is made in the background, not against a live clock: libx264 gives the same
        // H.264 High at the target rate on every machine, where a hardware encoder's profile varies.
        video.allowsHardware = false;
        video.live = false;
        const auto picture = m_writer->addVideoInput(video);
        if (!picture)
            return false;
        m_pictureInput = *picture;
        return true;
    }

    // Hands pictures and sound to the writer as fast as its inputs take them, one of each in turn,
    // so neither track runs far ahead of the other.
    bool feed()
    {
        const auto pool = m_pictures ? m_writer->pixelBufferPool(m_pictureInput) : nullptr;
        if (m_pictures && !pool)
            return false;
        bool picturesDone = !m_pictures;
        bool soundDone = !m_sound;
        while (!picturesDone || !soundDone) {
            // A writer that has failed may never report its inputs ready again, so without this
            // check the loop could wait forever.
            if (m_writer->status() != AssetWriterStatus::writing)
                return false;
            bool moved = false;
            if (!picturesDone && !nextPicture(*pool, picturesDone, moved))
                return false;
            if (!soundDone && !nextSound(soundDone, moved))
                return false;
            // Neither track advanced, because the inputs are full or no buffer was free; the short
            // sleep keeps the loop from spinning at full load.
            if (!moved)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // False ends the whole run. True with `moved` unset means nothing was handed over this time,
    // and the decoded picture stays pending for the next call.
    bool nextPicture(PixelBufferPool& pool, bool& done, bool& moved)
    {
        if (!m_pendingPicture) {
            auto buffer = pool.makeBuffer(heldPictures);
            if (!buffer)
                return true;
            const auto seconds = m_pictures->next(m_width, m_height, buffer->plane(0), buffer->bytesPerRow(0));
            if (!seconds) {
                // The reader gives no time both at the end and on an error. Taking an error for
                // the end would pass a cut-off copy as complete.
                if (m_pictures->failed())
                    return false;
                m_writer->markAsFinished(m_pictureInput);
                done = true;
                return true;
            }
            m_pendingPicture = std::make_pair(std::move(buffer), MediaTime::fromSeconds(*seconds, 90000));
        }
        if (!m_writer->isReadyForMoreMediaData(m_pictureInput))
            return true;
        // A refused picture is fatal only if the writer has left the writing state; otherwise it
        // stays pending and is offered again.
        if (!m_writer->appendPixelBuffer(m_pictureInput, m_pendingPicture->first, m_pendingPicture->second))
            return m_writer->status() == AssetWriterStatus::writing;
        m_pendingPicture.reset();
        moved = true;
        return true;
    }

    // Works like nextPicture(), except that one decoded chunk may fill the pending queue with
    // several pieces, handed over one per call.
    bool nextSound(bool& done, bool& moved)
    {
        const auto channels = static_cast<std::size_t>(m_sound->channels());
        const auto rate = m_sound->sampleRate();
        if (m_pendingSound.empty()) {
            const auto chunk = m_sound->nextChunk();
            if (!chunk) {
                if (m_sound->failed())
                    return false;
                m_writer->markAsFinished(m_soundInput);
                done = true;
                return true;
            }
            // The writer takes at most 1024 samples a channel per chunk.
            const std::int64_t first = std::llround(chunk->seconds * rate);
            // Samples are interleaved, so a frame is one sample from each channel. A stereo chunk
            // of 5000 samples has 2500 frames and is cut into 1024, 1024 and 452; starting at
            // second 1 with 48000 Hz, the pieces are stamped 48000, 49024 and 50048.
            const std::size_t frames = chunk->samples.size() / channels;
            for (std::size_t start = 0; start < frames; start += soundChunkFrames) {
                const std::size_t count = std::min(soundChunkFrames, frames - start);
                const auto begin = chunk->samples.begin() + static_cast<std::ptrdiff_t>(start * channels);
                m_pendingSound.push_back({std::vector<float>(begin, begin + static_cast<std::ptrdiff_t>(count * channels)),
                    MediaTime {first + static_cast<std::int64_t>(start), rate}});
            }
            // A chunk without a whole frame adds nothing; the next call reads on.
            if (m_pendingSound.empty())
                return true;
        }
        if (!m_writer->isReadyForMoreMediaData(m_soundInput))
            return true;
        auto& next = m_pendingSound.front();
        if (!m_writer->appendAudio(m_soundInput, next.first, next.second))
            return m_writer->status() == AssetWriterStatus::writing;
        m_pendingSound.pop_front();
        moved = true;
        return true;
    }

    bool finish()
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        // The callback uses this function's locals, so the function must not return before it has
        // run. It notifies while holding the mutex, which keeps the waiter from destroying the
        // condition variable too early. The mutex is locked here only after the call, so a
        // callback made directly on this thread would not deadlock.
        m_writer->finishWriting(finishStallLimit, [&] {
            const std::scoped_lock lock(mutex);
            done = true;
            finished.notify_all();
        });
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
        // The callback says that writing has ended, not that it succeeded; the status decides.
        if (m_writer->status() == AssetWriterStatus::completed)
            return true;
        return abandon();
    }

    // Returns false so that callers can return it directly. The writer is null when its creation
    // was what failed.
    bool abandon()
    {
        if (m_writer)
            m_writer->cancelWriting();
        return false;
    }

    fs::path m_source;
    fs::path m_output;
    bool m_withPicture = false;
    bool m_withSound = false;
    int m_width = 0;
    int m_height = 0;
    std::int64_t m_bitrate = 0;
    int m_fps = 30;
    std::unique_ptr<VideoTrackReader> m_pictures;
    std::unique_ptr<AudioTrackReader> m_sound;
    std::unique_ptr<AssetWriter> m_writer;
    AssetWriter::Input m_pictureInput = 0;
    AssetWriter::Input m_soundInput = 0;
    std::optional<std::pair<PixelBufferRef, MediaTime>> m_pendingPicture;
    std::deque<std::pair<std::vector<float>, MediaTime>> m_pendingSound;
};

} // namespace

fs::path WebCopy::folder()
{
    std::error_code error;
    auto temporary = fs::temp_directory_path(error);
    if (error)
        temporary = "/tmp";
    // The user id in the name gives each user of a shared temporary folder a separate one.
    return temporary / fmt::format("{}-{}", ShareConstants::webCopyFolderName, ::geteuid());
}

// Replaces the last extension only: "clip.final.mov" becomes "clip.final.mp4". A path without a
// file name becomes "video.mp4".
std::string WebCopy::uploadName(const fs::path& source)
{
    auto stem = source.filename().stem().string();
    if (stem.empty())
        stem = "video";
    return stem + ".mp4";
}

// Never enlarges. With a longEdge of 1920, 3840 by 2160 is halved to 1920 by 1080, while 1279 by
// 719 is merely evened to 1278 by 718.
WebCopy::Size WebCopy::fitted(int width, int height)
{
    const int longest = std::max(width, height);
    if (longest <= longEdge)
        return {even(width), even(height)};
    const double scale = static_cast<double>(longEdge) / longest;
    return {even(static_cast<int>(std::lround(scale * width))), even(static_cast<int>(std::lround(scale * height)))};
}

std::int64_t WebCopy::targetBitrate(int width, int height, double fps)
{
    // Frames beyond 30 a second count half, and slower or unreadable rates count as 30. At 60 the
    // rate is 45, so 1920 by 1080 gives 2073600 * 45 * 0.08 = 7464960 bits a second before the
    // floor and the cap.
    const double rate = std::isfinite(fps) && fps > 30 ? 30 + (fps - 30) * 0.5 : 30;
    const double bits = static_cast<double>(std::max(height, 2)) * std::max(width, 2) * rate * 0.08;
    // Capped while still a double, so a huge size cannot overflow the conversion to an integer.
    const auto truncated = static_cast<std::int64_t>(std::min(bits, static_cast<double>(capBitrate)));
    return std::min(capBitrate, std::max(floorBitrate, truncated));
}

WebCopy::Plan WebCopy::plan(bool h264, int width, int height, double fps, std::int64_t bitrate)
{
    const auto size = fitted(width, height);
    const auto target = targetBitrate(size.width, size.height, fps);
    // The picture is kept when it is H.264, needs no shrinking and has a known rate of at most a
    // quarter above the target. With a target of 4976640 the limit is 6220800, so 6000000 is
    // copied and 7000000 encoded; a rate of 0 is encoded too.
    if (h264 && std::max(width, height) <= longEdge && bitrate >= 1 && bitrate <= target * 5 / 4)
        return Remux {};
    return Encode {size.width, size.height, target};
}

std::optional<fs::path> WebCopy::make(const fs::path& source, const fs::path& in, FileManager& fileManager)
{
    const auto video = MovieProbe::firstVideoTrack(source);
    if (!video)
        return std::nullopt;
    const auto decided = plan(video->codec == "h264", video->width, video->height, video->frameRate, video->bitRate);
    const auto audio = audioLane(source);
    if (!audio)
        return std::nullopt;
    if (!ownedPrivateFolder(in, fileManager))
        return std::nullopt;
    const auto output = reserved(in, fileManager);
    if (!output)
        return std::nullopt;
    // The writer encodes but does not copy sound, and copies no source's pictures: a track that is
    // kept as it is joins the encoded one by a remux, through a second file.
    const auto* picture = std::get_if<Encode>(&decided);
    const bool encodeSound = *audio == AudioLane::encode;
    bool made = false;
    // Nothing needs encoding; a movie without sound passes no sound source to the remux.
    if (!picture && !encodeSound) {
        made = MovieRemux::copyTracks(source, *audio == AudioLane::copy ? std::optional(source) : std::nullopt, *output);
    } else if (picture && *audio != AudioLane::copy) {
        // The picture is encoded and the sound is either encoded too or absent, so one run writes
        // the finished file.
        made = Reencoding(source, *output, picture, *video, encodeSound).run();
    } else if (const auto part = reserved(in, fileManager)) {
        // One track is encoded into the part file and the other comes straight from the source.
        // With AAC sound and a new picture, the remux takes the picture from the part and the
        // sound from the source; with a kept picture it is the other way round. The remux is
        // skipped if the encoding failed.
        made = Reencoding(source, *part, picture, *video, encodeSound).run()
            && MovieRemux::copyTracks(picture ? *part : source, picture ? source : *part, *output);
        removeQuietly(*part, fileManager);
    }
    // The output was reserved as an empty file, so it has to go even when nothing was written to
    // it.
    if (!made) {
        removeQuietly(*output, fileManager);
        return std::nullopt;
    }
    return output;
}

// Deletes everything in the folder, so it must not run while a copy is still needed. The folder
// must be a real directory of this user; a missing one is left missing.
void WebCopy::sweep(const fs::path& in)
{
    struct stat status {};
    if (::lstat(in.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return;
    std::error_code error;
    for (fs::directory_iterator entry(in, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code ignored;
        // Errors on one entry are ignored so that the others are still removed. A link is removed
        // itself, not what it points to.
        fs::remove_all(entry->path(), ignored);
    }
}

} // namespace ostrel
