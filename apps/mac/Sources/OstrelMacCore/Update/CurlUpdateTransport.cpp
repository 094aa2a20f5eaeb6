#include "Update/CurlUpdateTransport.hpp"

#include "Live/LiveText.hpp"
#include "Update/UpdateError.hpp"
#include "Update/UpdateHTTPSDetail.hpp"

#include <utility>

namespace ostrel {

namespace {

struct Document {
    std::string body;
    bool tooLarge = false;
};

// Exceptions never leave a libcurl callback: a failed append stops the transfer instead.
size_t keepBody(char* data, size_t size, size_t count, void* context) noexcept
{
    auto& document = *static_cast<Document*>(context);
    const size_t bytes = size * count;
    if (bytes > CurlUpdateTransport::documentLimit - document.body.size()) {
        document.tooLarge = true;
        return 0;
    }
    try {
        document.body.append(data, bytes);
        return bytes;
    } catch (...) {
        return 0;
    }
}

} // namespace

CurlUpdateTransport::CurlUpdateTransport(UpdateTrust trust) : m_trust(std::move(trust)) {}

std::string CurlUpdateTransport::fetch(const std::string& address)
{
    if (!detail::isSecureAddress(address))
        throw UpdateError(address + ": update feed was not reachable: not an https address");
    char errorText[CURL_ERROR_SIZE];
    const CurlEasyHandle handle = detail::secureGet(address, m_trust, errorText);
    CURL* curl = handle.get();
    Document document;
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::chrono::milliseconds(timeout).count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &document);
    const CURLcode code = curl_easy_perform(curl);
    if (document.tooLarge)
        throw UpdateError(address + ": update feed was larger than 1 MiB");
    if (code != CURLE_OK) {
        const std::string description = detail::transferFailure(code, errorText);
        throw UpdateError(description.find(address) != std::string::npos ? description : address + ": " + description);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        throw UpdateError(address + ": http " + std::to_string(status));
    return LiveText::isValidUTF8(document.body) ? document.body : std::string();
}

} // namespace ostrel
