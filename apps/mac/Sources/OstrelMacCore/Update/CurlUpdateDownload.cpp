#include "Update/CurlUpdateDownload.hpp"

#include "Update/UpdateError.hpp"
#include "Update/UpdateHTTPSDetail.hpp"

#include <openssl/evp.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel {

namespace {

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Everything one transfer shares with its libcurl callbacks, which run on the downloading thread.
struct Transfer {
    CURL* curl = nullptr;
    int fd = -1;
    std::uint64_t limit = 0;
    const CurlUpdateDownload::Progress* progress = nullptr;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> expected;
    bool statusChecked = false;
    std::optional<std::string> refusal; // the sentence that stopped the transfer
    std::exception_ptr writeFailure;
    std::unique_ptr<EVP_MD_CTX, DigestFree> sha256 {EVP_MD_CTX_new()};
    UpdateBlake2b::Stream blake2b;
};

// The first chunk of the final response (redirects are behind it) decides on its status and its
// announced length before any byte is kept.
bool acceptResponse(Transfer& transfer)
{
    long status = 0;
    curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        transfer.refusal = "http " + std::to_string(status);
        return false;
    }
    curl_off_t length = -1;
    curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length >= 1)
        transfer.expected = static_cast<std::uint64_t>(length);
    if (transfer.expected && *transfer.expected > transfer.limit) {
        transfer.refusal = "The update archive is too large.";
        return false;
    }
    transfer.statusChecked = true;
    return true;
}

void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            throw std::system_error(errno, std::generic_category(), "cannot write the update archive");
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Exceptions never leave a libcurl callback: returning short stops the transfer instead.
size_t receive(char* data, size_t size, size_t count, void* context) noexcept
{
    auto& transfer = *static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (!transfer.statusChecked && !acceptResponse(transfer))
        return 0;
    if (bytes > transfer.limit - transfer.received) {
        transfer.refusal = "The update archive is too large.";
        return 0;
    }
    try {
        writeAll(transfer.fd, data, bytes);
        EVP_DigestUpdate(transfer.sha256.get(), data, bytes);
        transfer.blake2b.add(std::string_view(data, bytes));
        transfer.received += bytes;
        (*transfer.progress)(transfer.received, transfer.expected);
        return bytes;
    } catch (...) {
        transfer.writeFailure = std::current_exception();
        return 0;
    }
}

std::string hexadecimal(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Runs the transfer into the open file and gives the archive it wrote, or throws.
UpdateArchiveFile transferInto(Transfer& transfer, const std::string& address, const std::filesystem::path& target,
    char* errorText)
{
    if (!transfer.sha256 || EVP_DigestInit_ex(transfer.sha256.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
    curl_easy_setopt(transfer.curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(transfer.curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(transfer.curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(CurlUpdateDownload::idleLimit.count()));
    curl_easy_setopt(transfer.curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(transfer.curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(CurlUpdateDownload::idleLimit.count()));
    const CURLcode code = curl_easy_perform(transfer.curl);
    if (transfer.writeFailure)
        std::rethrow_exception(transfer.writeFailure);
    if (transfer.refusal)
        throw UpdateError(*transfer.refusal);
    if (code != CURLE_OK)
        throw UpdateError(detail::transferFailure(code, errorText));
    // A response without a body never reached the write callback: its status is decided here.
    if (!transfer.statusChecked && !acceptResponse(transfer))
        throw UpdateError(*transfer.refusal);
    if (transfer.received == 0)
        throw UpdateError(address + ": update feed was not reachable");

    UpdateArchiveFile archive;
    archive.path = target;
    archive.size = transfer.received;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    EVP_DigestFinal_ex(transfer.sha256.get(), digest, &digestSize);
    archive.sha256 = hexadecimal(digest, digestSize);
    archive.blake2b = transfer.blake2b.finish();
    return archive;
}

} // namespace

CurlUpdateDownload::CurlUpdateDownload(UpdateTrust trust) : m_trust(std::move(trust)) {}

UpdateArchiveFile CurlUpdateDownload::download(const std::string& address, const std::filesystem::path& target,
    std::uint64_t limit, const Progress& progress) const
{
    if (!detail::isSecureAddress(address))
        throw UpdateError("The update address is not a secure link.");
    char errorText[CURL_ERROR_SIZE];
    const CurlEasyHandle handle = detail::secureGet(address, m_trust, errorText);
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::filesystem::filesystem_error("cannot create the update archive", target,
            std::error_code(errno, std::generic_category()));
    Transfer transfer;
    transfer.curl = handle.get();
    transfer.fd = fd;
    transfer.limit = limit;
    transfer.progress = &progress;
    bool open = true;
    try {
        UpdateArchiveFile archive = transferInto(transfer, address, target, errorText);
        open = false;
        if (::close(fd) != 0)
            throw std::filesystem::filesystem_error("cannot write the update archive", target,
                std::error_code(errno, std::generic_category()));
        return archive;
    } catch (...) {
        if (open)
            ::close(fd);
        ::unlink(target.c_str());
        throw;
    }
}

} // namespace ostrel
