#include "Platform/Media/MovieFile.hpp"

#include "Platform/Media/FFmpegDetail.hpp"
#include "Platform/Media/MovieProbe.hpp"
#include "Support/StoredFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel {

MovieFile::Kind MovieFile::kind(const std::filesystem::path& movie)
{
    struct stat info {};
    if (::stat(movie.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Kind::missing : Kind::plain;
    return S_ISREG(info.st_mode) ? Kind::plain : Kind::notPlainFile;
}

int MovieFile::openPlain(const std::filesystem::path& movie, Kind* kind)
{
    const auto say = [kind](Kind said) {
        if (kind)
            *kind = said;
        return -1;
    };
    // A look first, so that a device is never opened at all.
    if (const Kind looked = MovieFile::kind(movie); looked != Kind::plain)
        return say(looked);
    // Without blocking, for a pipe put in place since the look; a socket cannot be opened at all.
    const int fd = ::open(movie.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return say(errno == ENXIO ? Kind::notPlainFile : errno == ENOENT ? Kind::missing : Kind::plain);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool plain = S_ISREG(info.st_mode);
        ::close(fd);
        return say(plain ? Kind::plain : Kind::notPlainFile);
    }
    if (kind)
        *kind = Kind::plain;
    return fd;
}

std::optional<std::string> MovieFile::problem(const std::filesystem::path& movie)
{
    switch (kind(movie)) {
    case Kind::missing:
        return std::nullopt;
    case Kind::notPlainFile:
        return StoredFile::notPlainFile(movie);
    case Kind::plain:
        break;
    }
    switch (MovieProbe::tracks(movie)) {
    case MovieProbe::Tracks::whole:
        return std::nullopt;
    case MovieProbe::Tracks::cutShort:
        return StoredFile::named(movie).append(cutShortWords);
    case MovieProbe::Tracks::none:
        break;
    }
    return StoredFile::named(movie).append(unreadableWords);
}

int detail::openInput(AVFormatContext** context, const std::filesystem::path& movie, const AVInputFormat* format)
{
    MovieFile::Kind kind = MovieFile::Kind::plain;
    const int fd = MovieFile::openPlain(movie, &kind);
    if (fd < 0)
        return AVERROR(kind == MovieFile::Kind::missing ? ENOENT : EINVAL);
    // FFmpeg opens by name; this name is the very file just looked at, whatever now stands at the
    // movie's own name, so its open is of a plain file too. The movie's format is told by its
    // bytes, as it is under its own name.
    const std::string looked = "file:/proc/self/fd/" + std::to_string(fd);
    const int status = avformat_open_input(context, looked.c_str(), format, nullptr);
    ::close(fd);
    return status;
}

} // namespace ostrel
