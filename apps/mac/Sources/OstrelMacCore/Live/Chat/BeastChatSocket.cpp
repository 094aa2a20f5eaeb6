/*
 * Offers blocking connect, send and receive calls over an asynchronous WebSocket stream. Each call
 * posts its work to the Executor's single thread and waits for the result, while close() posts its
 * work and returns at once. Each connection is a Link whose handlers hold it by shared pointer, so
 * it outlives its replacement until they have run. The mutex guards the current link and the open
 * flag, while a link's own writing and closing flags are touched only on the executor thread. A
 * successful connect() must come before send() or receive().
 */
#include "Live/Chat/BeastChatSocket.hpp"

#include "Support/URLParts.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <unicode/unistr.h>

#include <mutex>
#include <future>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

namespace ostrel {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// How long a close waits for the closing handshake before the connection is cut.
constexpr auto closeGrace = std::chrono::seconds(1);

struct Endpoint {
    bool secure = true;
    std::string host;
    std::string port;
    std::string target;
};

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost")
        return true;
    error_code error;
    const auto address = asio::ip::make_address(host, error);
    return !error && address.is_loopback();
}

[[noreturn]] void fail(WebSocketTransportError::Kind kind, const std::string& what)
{
    throw WebSocketTransportError(kind, what);
}

// Fills in what the address leaves out: a "wss" address with no port, an empty path and the query
// "v=1" gives port "443" and target "/?v=1". Unencrypted "ws" is accepted for loopback hosts only.
Endpoint parseEndpoint(const std::string& text)
{
    const auto parts = URLParts::parse(text);
    if (!parts || !parts->host || parts->host->empty() || (parts->scheme != "wss" && parts->scheme != "ws"))
        fail(WebSocketTransportError::Kind::failed, "The chat address is not a WebSocket address.");
    Endpoint endpoint;
    endpoint.secure = parts->scheme == "wss";
    endpoint.host = *parts->host;
    if (!endpoint.secure && !isLoopbackHost(endpoint.host))
        fail(WebSocketTransportError::Kind::failed, "Plain WebSocket connections are allowed only to this computer.");
    endpoint.port = std::to_string(parts->port.value_or(endpoint.secure ? 443 : 80));
    endpoint.target = parts->path.empty() ? "/" : parts->path;
    if (parts->query)
        endpoint.target += "?" + *parts->query;
    return endpoint;
}

// Passing through UTF-16 replaces malformed sequences with U+FFFD, so the result is valid UTF-8
// whatever the bytes were.
std::string decodedUTF8(std::string_view bytes)
{
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size()))).toUTF8String(text);
    return text;
}

// One opened (or opening) connection. Lives as long as an operation on it is pending, so a
// connection dropped by a reconnect or a close can finish its handlers safely.
struct Link {
    explicit Link(asio::io_context& io, asio::ssl::context* tls)
        : resolver(io)
        , closeTimer(io)
    {
        if (tls)
            stream.emplace<SecureStream>(io, *tls);
        else
            stream.emplace<PlainStream>(io);
    }

    tcp::resolver resolver;
    asio::steady_timer closeTimer;
    // Starts as monostate because the constructor picks the stream type in its body; visit() skips
    // that state.
    std::variant<std::monostate, PlainStream, SecureStream> stream;
    beast::flat_buffer buffer;
    bool writing = false;
    bool closing = false;

    template <class Visitor> void visit(Visitor&& visitor)
    {
        std::visit(
            [&](auto& ws) {
                // The test must be made at compile time, since visitors call stream members that
                // monostate lacks.
                if constexpr (!std::is_same_v<std::decay_t<decltype(ws)>, std::monostate>)
                    visitor(ws);
            },
            stream);
    }

    // Ends whatever is pending: the cancelled operations complete with an error, and their
    // handlers then release the link. It runs on the executor thread, and a second call does no
    // harm.
    void cut()
    {
        resolver.cancel();
        closeTimer.cancel();
        visit([](auto& ws) { beast::get_lowest_layer(ws).close(); });
    }
};

} // namespace

// The socket's serial executor: one io_context run by one thread for the socket's whole life.
// Every operation on a connection runs on that thread; blocking calls post their work there and
// wait for its completion. The current link and the open flag are shared with the callers.
struct BeastChatSocket::Executor {
    Executor(std::string endpointText, std::string trustedPEM)
        : endpoint(std::move(endpointText))
        , trusted(std::move(trustedPEM))
        , work(asio::make_work_guard(io))
        , thread([this] { io.run(); })
    {
    }

    ~Executor()
    {
        // The order matters: cutting the link ends a pending read, releasing the guard lets
        // io.run() return once the handlers have run, and only then can the join finish.
        if (auto dropped = take())
            asio::post(io, [dropped] { dropped->cut(); });
        work.reset();
        thread.join();
    }

    // Runs `start` on the executor and blocks until it reports completion.
    template <class Start> error_code run(Start start)
    {
        // The start function must report exactly once: never would block the caller for good, and
        // a second report would throw from set_value(). Calling this on the executor thread would
        // deadlock, as that thread would wait for itself.
        std::promise<error_code> done;
        auto finished = done.get_future();
        // Capturing locals by reference is fine because this frame stays alive until the result
        // arrives.
        asio::post(io, [&] { start([&done](error_code error) { done.set_value(error); }); });
        return finished.get();
    }

    // Refuses a link that is still connecting, since open is set only after the handshake. The
    // returned pointer keeps the link alive even if another thread takes it meanwhile.
    std::shared_ptr<Link> current()
    {
        const std::lock_guard lock(mutex);
        if (!open || !link)
            fail(WebSocketTransportError::Kind::notConnected, "The chat connection is not open.");
        return link;
    }

    // Clears the flag and hands over the link in one locked step, so of several closing callers
    // just one receives it and the others get null.
    std::shared_ptr<Link> take()
    {
        const std::lock_guard lock(mutex);
        open = false;
        return std::exchange(link, nullptr);
    }

    // On the executor thread.
    static void beginClose(const std::shared_ptr<Link>& closing)
    {
        if (closing->closing)
            return;
        closing->closing = true;
        bool handshakeDone = false;
        closing->visit([&](auto& ws) { handshakeDone = ws.is_open(); });
        // Without a finished handshake there is nothing to close politely, and a write in progress
        // is not waited for; both cases cut at once.
        if (closing->writing || !handshakeDone) {
            closing->cut();
            return;
        }
        closing->closeTimer.expires_after(closeGrace);
        // Whichever comes first, the timer or the completed close, cuts the link. Cutting cancels
        // the timer, whose handler then sees an error and does nothing.
        closing->closeTimer.async_wait([closing](error_code error) {
            if (!error)
                closing->cut();
        });
        closing->visit([&](auto& ws) {
            ws.async_close(websocket::close_reason(websocket::close_code::going_away), [closing](error_code) { closing->cut(); });
        });
    }

    std::string endpoint;
    std::string trusted;
    asio::io_context io;
    // Keeps io.run() from returning while no operation is pending, such as before the first
    // connect().
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::optional<asio::ssl::context> tls; // made by the first secure connect()
    std::mutex mutex;
    std::shared_ptr<Link> link;
    bool open = false;
    // Declared last because it starts running io in the constructor, when the members above must
    // already exist.
    std::thread thread;
};

BeastChatSocket::BeastChatSocket(std::string endpoint, std::string trustedCertificatesPEM)
    : m_executor(std::make_unique<Executor>(std::move(endpoint), std::move(trustedCertificatesPEM)))
{
}

BeastChatSocket::~BeastChatSocket() = default;

void BeastChatSocket::connect()
{
    Executor& executor = *m_executor;
    // Parsed before the current connection is touched, so a bad address throws and leaves that
    // connection working.
    const Endpoint endpoint = parseEndpoint(executor.endpoint);
    if (endpoint.secure && !executor.tls) {
        executor.tls.emplace(asio::ssl::context::tls_client);
        error_code error;
        if (executor.trusted.empty())
            executor.tls->set_default_verify_paths(error);
        else
            executor.tls->add_certificate_authority(asio::buffer(executor.trusted), error);
        if (error)
            fail(WebSocketTransportError::Kind::failed, "The certificate authorities could not be loaded.");
        executor.tls->set_verify_mode(asio::ssl::verify_peer);
    }

    auto link = std::make_shared<Link>(executor.io, endpoint.secure ? &*executor.tls : nullptr);
    // From here until the new handshake succeeds the socket counts as not open, and send() and
    // receive() throw notConnected.
    if (auto dropped = executor.take())
        asio::post(executor.io, [dropped] { dropped->cut(); });
    {
        const std::lock_guard lock(executor.mutex);
        // Published before the attempt starts, so that a close() from another thread can find the
        // link and abort it.
        executor.link = link;
    }
    // Runs the stages in turn: name lookup, TCP connect, TLS handshake when secure, then the
    // WebSocket handshake. Each path calls done once. Handlers also check closing, because a stage
    // may have succeeded with its handler already queued when the close came; that reports
    // operation_aborted.
    const error_code error = executor.run([&](auto done) {
        if (auto* secure = std::get_if<SecureStream>(&link->stream)) {
            // SNI, then the certificate must name the host we asked for.
            if (!SSL_set_tlsext_host_name(secure->next_layer().native_handle(), endpoint.host.c_str())) {
                done(asio::error::invalid_argument);
                return;
            }
            secure->next_layer().set_verify_callback(asio::ssl::host_name_verification(endpoint.host));
        }
        link->resolver.async_resolve(endpoint.host, endpoint.port,
            [link, endpoint, done](error_code resolveError, const tcp::resolver::results_type& addresses) {
                if (resolveError || link->closing) {
                    done(resolveError ? resolveError : asio::error::operation_aborted);
                    return;
                }
                link->visit([&](auto& ws) {
                    using Stream = std::decay_t<decltype(ws)>;
                    auto& tcpStream = beast::get_lowest_layer(ws);
                    // One limit of 30 seconds spans the TCP connect and the TLS handshake
                    // together; the name lookup before it is not covered.
                    tcpStream.expires_after(std::chrono::seconds(30));
                    tcpStream.async_connect(addresses, [link, endpoint, done, &ws](error_code connectError, const tcp::endpoint&) {
                        auto handshake = [link, endpoint, done, &ws](error_code tlsError) {
                            if (tlsError || link->closing) {
                                done(tlsError ? tlsError : asio::error::operation_aborted);
                                return;
                            }
                            // The WebSocket layer brings its own timeouts, set on the next line.
                            // The TCP stream's timer must be off first, or it would later end a
                            // healthy connection.
                            beast::get_lowest_layer(ws).expires_never();
                            ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
                            ws.async_handshake(endpoint.host + ":" + endpoint.port, endpoint.target,
                                [done](error_code handshakeError) { done(handshakeError); });
                        };
                        if (connectError || link->closing) {
                            done(connectError ? connectError : asio::error::operation_aborted);
                            return;
                        }
                        if constexpr (std::is_same_v<Stream, SecureStream>)
                            ws.next_layer().async_handshake(asio::ssl::stream_base::client, handshake);
                        else
                            handshake({});
                    });
                });
            });
    });
    {
        const std::lock_guard lock(executor.mutex);
        // Even a successful handshake counts only if this link is still the current one; a close()
        // or another connect() may have taken it meanwhile. The link is then cut and the failure
        // says it was closed.
        if (!error && executor.link == link) {
            executor.open = true;
            return;
        }
    }
    asio::post(executor.io, [link] { link->cut(); });
    fail(WebSocketTransportError::Kind::failed,
        "The chat connection could not be opened: " + (error ? error.message() : std::string("it was closed")));
}

// Returns when the whole message is written, so the buffer may refer to the caller's text without
// a copy. Beast allows one write at a time on a stream, so callers must not send from two threads
// at once; a receive may be waiting alongside.
void BeastChatSocket::send(const std::string& text)
{
    Executor& executor = *m_executor;
    const auto link = executor.current();
    const error_code error = executor.run([&](auto done) {
        if (link->closing) {
            done(asio::error::operation_aborted);
            return;
        }
        // Lets beginClose() see that a write is under way; the handler clears it on the same
        // thread.
        link->writing = true;
        link->visit([&](auto& ws) {
            ws.text(true);
            ws.async_write(asio::buffer(text), [link, done](error_code writeError, std::size_t) {
                link->writing = false;
                done(writeError);
            });
        });
    });
    if (error)
        fail(WebSocketTransportError::Kind::failed, "The chat connection could not send: " + error.message());
}

// Waits for one whole message. A close() from another thread ends the wait with an error, which is
// thrown as failed. One receive at a time, as the link has a single read buffer.
std::string BeastChatSocket::receive()
{
    Executor& executor = *m_executor;
    const auto link = executor.current();
    bool binary = false;
    const error_code error = executor.run([&](auto done) {
        if (link->closing) {
            done(asio::error::operation_aborted);
            return;
        }
        // async_read appends, so the previous message must be removed first.
        link->buffer.clear();
        link->visit([&](auto& ws) {
            ws.async_read(link->buffer, [done, &binary, &ws](error_code readError, std::size_t) {
                binary = ws.got_binary();
                done(readError);
            });
        });
    });
    if (error)
        fail(WebSocketTransportError::Kind::failed, "The chat connection could not receive: " + error.message());
    const std::string bytes = beast::buffers_to_string(link->buffer.data());
    // Beast has already checked text messages for valid UTF-8, so only binary ones need decoding.
    return binary ? decodedUTF8(bytes) : bytes;
}

// Does not wait for the closing handshake. The socket counts as closed as soon as the link is
// taken, and a repeated call finds no link and does nothing.
void BeastChatSocket::close()
{
    Executor& executor = *m_executor;
    if (auto closing = executor.take())
        asio::post(executor.io, [closing] { Executor::beginClose(closing); });
}

} // namespace ostrel
