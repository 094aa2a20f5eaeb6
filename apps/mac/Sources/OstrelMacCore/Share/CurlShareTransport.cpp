#include "Share/CurlShareTransport.hpp"

#include "Share/ShareError.hpp"
#include "Support/SecureURL.hpp"
#include "Support/Text.hpp"
#include "Support/URLParts.hpp"

#include "Support/CurlHandles.hpp"

#include <curl/curl.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

namespace ostrel {

namespace {


class BodyFile {
public:
    explicit BodyFile(const std::filesystem::path& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        int problem = m_fd < 0 ? errno : 0;
        struct stat status {};
        if (problem == 0 && ::fstat(m_fd, &status) != 0)
            problem = errno;
        else if (problem == 0 && !S_ISREG(status.st_mode))
            problem = EISDIR;
        if (problem != 0) {
            if (m_fd >= 0)
                ::close(m_fd);
            throw ShareError("transport: could not read " + path.filename().string() + ": "
                + std::system_category().message(problem));
        }
        m_size = static_cast<curl_off_t>(status.st_size);
    }
    ~BodyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    [[nodiscard]] curl_off_t size() const { return m_size; }

    static size_t read(char* buffer, size_t size, size_t count, void* context) noexcept
    {
        auto* file = static_cast<BodyFile*>(context);
        for (;;) {
            const ssize_t got = ::read(file->m_fd, buffer, size * count);
            if (got >= 0)
                return static_cast<size_t>(got);
            if (errno != EINTR)
                return CURL_READFUNC_ABORT;
        }
    }

private:
    int m_fd = -1;
    curl_off_t m_size = 0;
};

std::atomic<bool> stopping {false};

// The answer as it arrives, refused past its cap (libcurl then ends the exchange).
struct Answer {
    std::string bytes;
    std::size_t limit = 0;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* context) noexcept
{
    auto* answer = static_cast<Answer*>(context);
    const std::size_t length = size * count;
    if (length > answer->limit - answer->bytes.size()) {
        answer->tooLarge = true;
        return 0;
    }
    try {
        answer->bytes.append(data, length);
        return length;
    } catch (...) {
        return 0;
    }
}

// Called by libcurl at least once a second, also while nothing moves: a quit ends the exchange.
int checkStop(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept
{
    return stopping.load() ? 1 : 0;
}

std::string megabytes(std::size_t bytes)
{
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

bool names(const ShareRequest& request, std::string_view header)
{
    const auto wanted = asciiLowercased(header);
    for (const auto& entry : request.headers) {
        if (asciiLowercased(entry.first) == wanted)
            return true;
    }
    return false;
}

// libcurl adds headers of its own; an empty "Name:" line removes one, so the request carries
// exactly the fields the share client set (and the Host and length it cannot do without).
CurlHeaderList headerList(const ShareRequest& request)
{
    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (!grown) {
            curl_slist_free_all(list);
            throw ShareError("transport: the request could not be prepared");
        }
        list = grown;
    };
    for (const auto& [name, value] : request.headers)
        append(value.empty() ? name + ";" : name + ": " + value);
    for (const char* added : {"Accept", "Expect", "Content-Type"}) {
        if (!names(request, added))
            append(std::string(added) + ":");
    }
    return CurlHeaderList(list);
}

// The one scheme this request may use; the secure-URL rule decides which.
std::string schemeFor(const std::string& url)
{
    const auto parts = URLParts::parse(url);
    if (!parts)
        throw ShareError("transport: bad url");
    auto scheme = asciiLowercased(parts->scheme);
    if (scheme != "https" && scheme != "http")
        throw ShareError("transport: only https addresses are allowed");
    if (!parts->host || parts->host->empty())
        throw ShareError("transport: bad url");
    if (!SecureURL::allows(url))
        throw ShareError("transport: only https addresses are allowed");
    return scheme;
}

} // namespace

CurlShareTransport::CurlShareTransport() : CurlShareTransport(Options {})
{
}

CurlShareTransport::CurlShareTransport(Options options) : m_options(std::move(options))
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlShareTransport::stopAll()
{
    stopping = true;
}

bool CurlShareTransport::stopped()
{
    return stopping.load();
}

std::chrono::seconds CurlShareTransport::totalLimit(std::uint64_t bodyBytes) const
{
    const auto rate = std::max<std::uint64_t>(m_options.slowestRate, 1);
    return m_options.totalLimit + std::chrono::seconds(bodyBytes / rate);
}

ShareResponse CurlShareTransport::send(const ShareRequest& request)
{
    if (stopped())
        throw ShareError(std::string(stoppedMessage));
    const std::string scheme = schemeFor(request.url);
    CurlEasyHandle handle(curl_easy_init());
    if (!handle)
        throw ShareError("transport: the request could not be prepared");
    CURL* curl = handle.get();
    std::unique_ptr<BodyFile> file;
    if (request.file)
        file = std::make_unique<BodyFile>(*request.file);
    const CurlHeaderList headers = headerList(request);
    Answer received {{}, m_options.answerLimit, false};
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_options.connectLimit.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_options.stallRate));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.idleLimit.count()));
    const std::uint64_t bodyBytes = file ? static_cast<std::uint64_t>(file->size())
                                         : (request.body ? request.body->size() : 0);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(totalLimit(bodyBytes).count()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkStop);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_blob authorities {};
    if (m_options.certificateAuthorities) {
        authorities.data = m_options.certificateAuthorities->data();
        authorities.len = m_options.certificateAuthorities->size();
        authorities.flags = CURL_BLOB_NOCOPY;
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &authorities);
    }

    if (file) {
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, BodyFile::read);
        curl_easy_setopt(curl, CURLOPT_READDATA, file.get());
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, file->size());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_ABORTED_BY_CALLBACK)
        throw ShareError(std::string(stoppedMessage));
    if (received.tooLarge)
        throw ShareError("transport: the answer was larger than " + megabytes(m_options.answerLimit));
    if (result != CURLE_OK)
        throw ShareError("transport: " + std::string(error[0] != '\0' ? error : curl_easy_strerror(result)));
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status <= 0)
        throw ShareError("transport: no response");
    return ShareResponse {status, std::move(received.bytes)};
}

} // namespace ostrel
