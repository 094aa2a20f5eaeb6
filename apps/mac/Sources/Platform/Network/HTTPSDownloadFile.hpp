// The new file a download streams into: created owner-only where nothing stands yet (no link is
// followed), written as the bytes arrive, and removed again unless the download finished, so a
// failed or cancelled download leaves nothing behind. `what` names the file in the errors ("update
// archive": "cannot create the update archive"). One thread at a time.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ostrel {

class HTTPSDownloadFile {
public:
    // Throws std::filesystem::filesystem_error "cannot create the <what>" when the file cannot be
    // made (one already stands there included).
    HTTPSDownloadFile(std::filesystem::path path, std::string what);
    // Removes the file unless finish() kept it.
    ~HTTPSDownloadFile();
    HTTPSDownloadFile(const HTTPSDownloadFile&) = delete;
    HTTPSDownloadFile& operator=(const HTTPSDownloadFile&) = delete;

    // Throws std::system_error "cannot write the <what>" with the system's error.
    void write(std::string_view bytes);
    // Closes and keeps the file. Throws std::filesystem::filesystem_error "cannot write the <what>"
    // when the close reports an error; the file is then removed.
    void finish();

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_what;
    int m_fd = -1;
    bool m_kept = false;
};

} // namespace ostrel
