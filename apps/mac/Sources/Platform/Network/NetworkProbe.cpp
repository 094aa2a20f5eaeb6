#include "Platform/Network/NetworkProbe.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

#include <curl/curl.h>

#include <mutex>

namespace ostrel {

NetworkProbe::~NetworkProbe() = default;

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

class SocketNetworkProbe final : public NetworkProbe {
public:
    bool connect(const std::string& host, std::uint16_t port, bool tls, std::chrono::milliseconds timeout) override
    {
        try {
            asio::io_context context;
            asio::ssl::context ssl(asio::ssl::context::tls_client);
            ssl.set_default_verify_paths();
            ssl.set_verify_mode(asio::ssl::verify_peer);
            asio::ssl::stream<tcp::socket> stream(context, ssl);
            tcp::resolver resolver(context);
            bool ready = false;
            resolver.async_resolve(host, std::to_string(port), [&](const boost::system::error_code& error, tcp::resolver::results_type endpoints) {
                if (error)
                    return;
                asio::async_connect(stream.lowest_layer(), endpoints, [&](const boost::system::error_code& connectError, const tcp::endpoint&) {
                    if (connectError)
                        return;
                    if (!tls) {
                        ready = true;
                        return;
                    }
                    SSL_set_tlsext_host_name(stream.native_handle(), host.c_str());
                    stream.set_verify_callback(asio::ssl::host_name_verification(host));
                    stream.async_handshake(asio::ssl::stream_base::client, [&](const boost::system::error_code& handshakeError) {
                        ready = !handshakeError;
                    });
                });
            });
            context.run_for(timeout);
            return ready;
        } catch (...) {
            return false;
        }
    }

    std::optional<long> head(const std::string& url, std::chrono::milliseconds timeout) override
    {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        CURL* curl = curl_easy_init();
        if (!curl)
            return std::nullopt;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        const CURLcode result = curl_easy_perform(curl);
        long status = 0;
        if (result == CURLE_OK)
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        if (result != CURLE_OK)
            return std::nullopt;
        return status;
    }
};

} // namespace

NetworkProbe& NetworkProbe::standard()
{
    static SocketNetworkProbe probe;
    return probe;
}

} // namespace ostrel
