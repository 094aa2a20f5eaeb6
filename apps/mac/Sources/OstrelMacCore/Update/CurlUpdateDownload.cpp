/*
 * Streams an update archive from an https address into a file while hashing it two ways.
 * download() builds the request and hands an ArchiveSink to the client, which gives it the
 * response head and then the pieces of the body. The sink keeps a refusal or a write failure in
 * its fields, and download() turns them into exceptions once send() has returned. The digests are
 * taken after those checks, since taking them ends the hashing.
 */
#include "Update/CurlUpdateDownload.hpp"

#include "Update/UpdateError.hpp"
#include "Update/UpdateHTTPSDetail.hpp"

#include "Platform/Network/CurlHTTPSClient.hpp"
#include "Platform/Network/HTTPSBodySink.hpp"
#include "Platform/Network/HTTPSDownloadFile.hpp"

#include <openssl/evp.h>

#include <exception>
#include <memory>
#include <new>

namespace ostrel {

namespace {

struct DigestFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The archive as it arrives: the first piece of the final answer (redirects are behind it) decides
// on its status and its announced length before any byte is kept; each piece is then written and
// hashed. Runs on the downloading thread.
class ArchiveSink final : public HTTPSBodySink {
public:
    // The file and the callback are held by reference, so both must outlive the sink; in
    // download() they do.
    ArchiveSink(HTTPSDownloadFile& file, std::uint64_t limit, const CurlUpdateDownload::Progress& progress)
        : m_file(file), m_limit(limit), m_progress(progress)
    {
        // The context comes from its member initializer, which has already run, so a null pointer
        // here means that OpenSSL could not allocate it.
        if (!m_sha256 || EVP_DigestInit_ex(m_sha256.get(), EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }

    bool begin(const Head& head) override
    {
        // Set before the status is judged, so that settle() does not judge the same response
        // again.
        m_begun = true;
        if (head.status < 200 || head.status > 299) {
            refusal = "http " + std::to_string(head.status);
            return false;
        }
        m_expected = head.length;
        // A length equal to the limit passes. When none is announced, the size is left to the
        // request's bodyLimit.
        if (m_expected && *m_expected > m_limit) {
            refusal = "The update archive is too large.";
            return false;
        }
        return true;
    }

    bool write(std::string_view bytes) override
    {
        try {
            // The file comes first: if its write throws, the piece is neither hashed nor counted.
            m_file.write(bytes);
            EVP_DigestUpdate(m_sha256.get(), bytes.data(), bytes.size());
            m_blake2b.add(bytes);
            m_received += bytes.size();
            m_progress(m_received, m_expected);
            return true;
        } catch (...) {
            // The exception is kept instead of being let out into the client; false stops the
            // transfer, and download() rethrows it afterwards. An exception from the progress
            // callback takes the same way.
            writeFailure = std::current_exception();
            return false;
        }
    }

    // A response without a body never reached begin(): its status is decided from the response.
    void settle(const HTTPSResponse& response)
    {
        // An empty 404 throws "http 404" here, while an empty 204 passes and then fails the
        // zero-byte test in download().
        if (!m_begun && !begin({response.status, std::nullopt}))
            throw UpdateError(*refusal);
    }

    [[nodiscard]] std::uint64_t received() const { return m_received; }
    [[nodiscard]] std::string sha256();
    [[nodiscard]] UpdateBlake2b::Digest blake2b() { return m_blake2b.finish(); }

    std::optional<std::string> refusal; // the sentence that stopped the transfer
    std::exception_ptr writeFailure;

private:
    HTTPSDownloadFile& m_file;
    std::uint64_t m_limit = 0;
    const CurlUpdateDownload::Progress& m_progress;
    bool m_begun = false;
    std::uint64_t m_received = 0;
    std::optional<std::uint64_t> m_expected;
    std::unique_ptr<EVP_MD_CTX, DigestFree> m_sha256 {EVP_MD_CTX_new()};
    UpdateBlake2b::Stream m_blake2b;
};

std::string hexadecimal(const unsigned char* bytes, std::size_t size)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: the byte 0xA5 becomes "a5".
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

std::string ArchiveSink::sha256()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    // Finalizing spends the context, so call this once, after the last write().
    EVP_DigestFinal_ex(m_sha256.get(), digest, &digestSize);
    return hexadecimal(digest, digestSize);
}

} // namespace

CurlUpdateDownload::CurlUpdateDownload(UpdateTrust trust) : m_trust(std::move(trust)) {}

UpdateArchiveFile CurlUpdateDownload::download(const std::string& address, const std::filesystem::path& target,
    std::uint64_t limit, const Progress& progress) const
{
    if (!detail::isSecureAddress(address))
        throw UpdateError("The update address is not a secure link.");
    HTTPSRequest request = detail::secureGet(address, m_trust);
    request.connectLimit = idleLimit;
    request.stallLimit = HTTPSStallLimit {1, idleLimit};
    request.bodyLimit = limit;
    HTTPSDownloadFile file(target, "update archive");
    ArchiveSink sink(file, limit, progress);
    const HTTPSResponse answer = CurlHTTPSClient().send(request, sink);
    // The sink's own reasons are looked at before requireFinished(), so that they win over
    // whatever the client reports for a transfer the sink stopped.
    if (sink.writeFailure)
        std::rethrow_exception(sink.writeFailure);
    if (sink.refusal)
        throw UpdateError(*sink.refusal);
    detail::requireFinished(answer, "The update archive is too large.");
    sink.settle(answer);
    if (sink.received() == 0)
        throw UpdateError(address + ": update feed was not reachable");

    UpdateArchiveFile archive;
    archive.path = target;
    archive.size = sink.received();
    archive.sha256 = sink.sha256();
    archive.blake2b = sink.blake2b();
    // Reached only when every check has passed; an exception before this point leaves the file
    // unfinished, as a failed download must not leave its bytes behind.
    file.finish();
    return archive;
}

} // namespace ostrel
