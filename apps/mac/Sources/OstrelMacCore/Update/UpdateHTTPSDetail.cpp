/*
 * Judges addresses with libcurl's URL parser, builds an https-only GET request, and turns the
 * outcome of an exchange into a plain return or an exception.
 */
#include "Update/UpdateHTTPSDetail.hpp"

#include "Update/UpdateError.hpp"

#include <curl/curl.h>

#include <new>
#include <string_view>

namespace ostrel::detail {

bool isSecureAddress(const std::string& address)
{
    CURLU* url = curl_url();
    if (!url)
        return false;
    bool secure = false;
    char* scheme = nullptr;
    // With flags 0 libcurl supplies no default scheme, so an address without one fails to parse
    // and the result stays false. The scheme then stays null, which curl_free() accepts.
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK
        && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
        secure = std::string_view(scheme) == "https";
    curl_free(scheme);
    curl_url_cleanup(url);
    return secure;
}

HTTPSRequest secureGet(const std::string& address, const UpdateTrust& trust)
{
    HTTPSRequest request;
    request.url = address;
    request.protocols = "https";
    request.redirects = 10;
    request.authorityFile = trust.authorities;
    return request;
}

void requireFinished(const HTTPSResponse& answer, const std::string& tooLarge, const std::string& address)
{
    switch (answer.outcome) {
    case HTTPSOutcome::finished:
        return;
    case HTTPSOutcome::unprepared:
        throw std::bad_alloc();
    case HTTPSOutcome::tooLarge:
        throw UpdateError(tooLarge);
    case HTTPSOutcome::failed:
    case HTTPSOutcome::cancelled:
        break;
    }
    // Failed and cancelled exchanges both end here, told apart only by their failure text.
    if (address.empty() || answer.failure.find(address) != std::string::npos)
        throw UpdateError(answer.failure);
    throw UpdateError(address + ": " + answer.failure);
}

} // namespace ostrel::detail
