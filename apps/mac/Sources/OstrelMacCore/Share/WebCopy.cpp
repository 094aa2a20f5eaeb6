#include "Share/WebCopy.hpp"

#include "Share/ShareConstants.hpp"
#include "Support/FileManager.hpp"
#include "Support/UUID.hpp"

#include "Platform/Media/MovieProbe.hpp"
#include "Platform/Media/MovieRemux.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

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
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    if ((status.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return false;
    return true;
}

void removeQuietly(const fs::path& file, FileManager& fileManager)
{
    try {
        fileManager.removeItem(file);
    } catch (const fs::filesystem_error&) {
    }
}

enum class AudioLane { none, copy, encode };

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

} // namespace

fs::path WebCopy::folder()
{
    std::error_code error;
    auto temporary = fs::temp_directory_path(error);
    if (error)
        temporary = "/tmp";
    return temporary / (std::string(ShareConstants::webCopyFolderName) + "-" + std::to_string(::geteuid()));
}

std::string WebCopy::uploadName(const fs::path& source)
{
    auto stem = source.filename().stem().string();
    if (stem.empty())
        stem = "video";
    return stem + ".mp4";
}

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
    const double rate = std::isfinite(fps) && fps > 30 ? 30 + (fps - 30) * 0.5 : 30;
    const double bits = static_cast<double>(std::max(height, 2)) * std::max(width, 2) * rate * 0.08;
    const auto truncated = static_cast<std::int64_t>(std::min(bits, static_cast<double>(capBitrate)));
    return std::min(capBitrate, std::max(floorBitrate, truncated));
}

WebCopy::Plan WebCopy::plan(bool h264, int width, int height, double fps, std::int64_t bitrate)
{
    const auto size = fitted(width, height);
    const auto target = targetBitrate(size.width, size.height, fps);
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
    const auto output = in / (makeUUID() + ".mp4");
    try {
        // Reserves the name: creation fails when anything, a link included, already stands there.
        fileManager.writeFile(output, {}, fs::perms::owner_read | fs::perms::owner_write);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
    bool made = false;
    if (std::holds_alternative<Remux>(decided) && *audio != AudioLane::encode)
        made = MovieRemux::copyTracks(source, *audio == AudioLane::copy ? std::optional(source) : std::nullopt, output);
    if (!made) {
        removeQuietly(output, fileManager);
        return std::nullopt;
    }
    return output;
}

std::optional<fs::path> WebCopy::makeBlocking(const fs::path& source, const fs::path& in)
{
    return make(source, in, FileManager::standard());
}

} // namespace ostrel
