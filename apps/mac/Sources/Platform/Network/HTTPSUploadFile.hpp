// A regular file sent as a request body: opened once, its length taken when it is opened, and read
// in pieces as libcurl asks, so a long movie is never held in memory. Throws std::system_error with
// the system's error when the file cannot be opened or is not a regular file (EISDIR). One exchange
// at a time; the thread that sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace ostrel {

class HTTPSUploadFile {
public:
    explicit HTTPSUploadFile(const std::filesystem::path& path);
    ~HTTPSUploadFile();
    HTTPSUploadFile(const HTTPSUploadFile&) = delete;
    HTTPSUploadFile& operator=(const HTTPSUploadFile&) = delete;

    [[nodiscard]] std::uint64_t size() const { return m_size; }
    // The next bytes into `buffer`: how many, 0 at the end, none on a read error.
    [[nodiscard]] std::ptrdiff_t read(char* buffer, std::size_t capacity);

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace ostrel
