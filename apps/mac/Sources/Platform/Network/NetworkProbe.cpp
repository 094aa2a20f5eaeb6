/*
 * Tests whether a host can be reached, either by a bare socket with optional TLS or by a HEAD
 * request through CurlHTTPSClient. Both block for at most about the given timeout and turn
 * failures into false or none. The one shared probe keeps no state between calls.
 */
#include "Platform/Network/NetworkProbe.hpp"

#include "Platform/Network/CurlHTTPSClient.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>

namespace ostrel {

NetworkProbe::~NetworkProbe() = default;

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

class SocketNetworkProbe final : public NetworkProbe {
public:
    // Chains resolve, connect and handshake, each started by the handler of the one before.
    // `ready` turns true only at the last step needed, so an error or a timeout anywhere leaves it
    // false.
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
                    // Sends the host name in the handshake, so a server with several certificates
                    // can pick the right one. This and the name check must be set before the
                    // handshake starts.
                    SSL_set_tlsext_host_name(stream.native_handle(), host.c_str());
                    stream.set_verify_callback(asio::ssl::host_name_verification(host));
                    stream.async_handshake(asio::ssl::stream_base::client, [&](const boost::system::error_code& handshakeError) {
                        ready = !handshakeError;
                    });
                });
            });
            // One time budget for all the steps together; it returns early once no work is left.
            // The handlers run only inside this call, so their references to locals stay valid.
            context.run_for(timeout);
            return ready;
        } catch (...) {
            return false;
        }
    }

    std::optional<long> head(const std::string& url, std::chrono::milliseconds timeout) override
    {
        HTTPSRequest request;
        request.method = "HEAD";
        request.url = url;
        request.protocols = "http,https";
        request.totalLimit = timeout;
        const HTTPSResponse answer = CurlHTTPSClient().send(request);
        // Any status counts as an answer, 404 included. Redirects stay at their default of 0, so a
        // 301 is returned as 301.
        if (answer.outcome != HTTPSOutcome::finished)
            return std::nullopt;
        return answer.status;
    }
};

} // namespace

NetworkProbe& NetworkProbe::standard()
{
    // Built on first use; the language makes that initialisation thread-safe.
    static SocketNetworkProbe probe;
    return probe;
}

} // namespace ostrel
