#include "Update/UpdateHTTPSDetail.hpp"

#include <mutex>
#include <new>

namespace ostrel::detail {

bool isSecureAddress(const std::string& address)
{
    CURLU* url = curl_url();
    if (!url)
        return false;
    bool secure = false;
    char* scheme = nullptr;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK
        && curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK)
        secure = std::string_view(scheme) == "https";
    curl_free(scheme);
    curl_url_cleanup(url);
    return secure;
}

CurlEasyHandle secureGet(const std::string& address, const UpdateTrust& trust, char* errorText)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlEasyHandle handle(curl_easy_init());
    if (!handle)
        throw std::bad_alloc();
    CURL* curl = handle.get();
    errorText[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Nothing is kept between checks: no cookies, no connection reuse across handles.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    if (trust.authorities)
        curl_easy_setopt(curl, CURLOPT_CAINFO, trust.authorities->c_str());
    return handle;
}

std::string transferFailure(CURLcode code, const char* errorText)
{
    if (errorText && errorText[0] != '\0')
        return errorText;
    return curl_easy_strerror(code);
}

} // namespace ostrel::detail
