/*
 * Takes a file's identity and times from a single stat call, so the fields belong to one look, and
 * tells whether those times are old enough to rely on.
 */
#include "Support/FileStamp.hpp"

#include <sys/stat.h>

namespace ostrel {

std::optional<FileStamp> FileStamp::of(const std::filesystem::path& path)
{
    return of(path.c_str());
}

std::optional<FileStamp> FileStamp::of(const char* path)
{
    struct stat status {};
    if (::stat(path, &status) != 0)
        return std::nullopt;
    const auto nanoseconds = [](const struct timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

bool FileStamp::isSettled() const
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    constexpr std::int64_t second = 1'000'000'000;
    // Both times must lie more than a second back, so a time in the future is not settled either.
    return modified < now - second && changed < now - second;
}

} // namespace ostrel
