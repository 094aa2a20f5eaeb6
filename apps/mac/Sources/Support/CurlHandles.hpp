// Owners of libcurl's easy handles and header lists, for every area that talks HTTP through it.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace ostrel {

struct CurlEasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlListDeleter>;

} // namespace ostrel
