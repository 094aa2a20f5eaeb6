/*
 * A single background thread runs the io_context that carries the network work, while the test's
 * thread calls the public methods. An accepted socket passes through accept(), handshake() and
 * read(), and joins `ready` once its WebSocket handshake succeeds; its place there is the index
 * the public methods take. Frames, close state and the read limit are shared under one mutex, and
 * `changed` wakes a waiting test after a handshake or a read. Sends and cuts asked for by the test
 * are posted to the io_context, so the streams need no lock.
 */
#include "LoopbackWebSocketServer.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <variant>

namespace ostrel::fakes {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

using PlainStream = websocket::stream<beast::tcp_stream>;
using SecureStream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

// The variant lets the same handlers serve plain and TLS clients through std::visit. Handlers hold
// the connection by shared_ptr, so its stream and buffers outlive the operations pending on them.
struct Connection {
    std::variant<PlainStream, SecureStream> stream;
    beast::flat_buffer buffer;
    // Touched on the server thread only. The front entry is the one being written and must stay in
    // place until its write completes.
    std::deque<std::pair<std::string, bool>> outgoing; // bytes, binary
    std::vector<std::string> frames;                    // guarded by the server's mutex
    bool closed = false;                                // guarded by the server's mutex
    std::optional<int> closeCode;                       // guarded by the server's mutex

    template <class... Args> explicit Connection(Args&&... args) : stream(std::forward<Args>(args)...) {}
};

} // namespace

struct LoopbackWebSocketServer::Impl {
    // Port 0 lets the system pick a free port. The acceptor listens before the constructor
    // returns, so port() is valid at once.
    explicit Impl(std::optional<Certificate> certificate)
        : work(asio::make_work_guard(io))
        , acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0))
    {
        if (certificate) {
            tls.emplace(asio::ssl::context::tls_server);
            tls->use_certificate_chain(asio::buffer(certificate->certificatePEM));
            tls->use_private_key(asio::buffer(certificate->privateKeyPEM), asio::ssl::context::pem);
        }
        accept();
        // Started last, when the members it uses exist. The work guard keeps run() from returning
        // while nothing is pending.
        thread = std::thread([this] { io.run(); });
    }

    ~Impl()
    {
        // Closing runs on the server thread, as the handlers there use the same sockets. Pending
        // operations then complete with an error, on which their handlers start nothing new.
        asio::post(io, [this] {
            error_code ignored;
            acceptor.close(ignored);
            for (auto& connection : all)
                std::visit([](auto& ws) { beast::get_lowest_layer(ws).close(); }, connection->stream);
        });
        // Without the guard run() returns after the last handler, which lets the join end.
        work.reset();
        thread.join();
    }

    void accept()
    {
        acceptor.async_accept([this](error_code error, tcp::socket socket) {
            if (error)
                return;
            std::shared_ptr<Connection> connection;
            if (tls)
                connection = std::make_shared<Connection>(std::in_place_type<SecureStream>, std::move(socket), *tls);
            else
                connection = std::make_shared<Connection>(std::in_place_type<PlainStream>, std::move(socket));
            all.push_back(connection);
            handshake(connection);
            // Re-armed as soon as the handshake has started, so a client that is slow to finish
            // its own does not hold up the next.
            accept();
        });
    }

    void handshake(const std::shared_ptr<Connection>& connection)
    {
        // A connection whose handshake fails never reaches `ready`, so it takes no index.
        auto accepted = [this, connection](error_code error) {
            if (error)
                return;
            {
                const std::lock_guard lock(mutex);
                ready.push_back(connection);
            }
            changed.notify_all();
            read(connection);
        };
        // TLS must be set up before the WebSocket handshake can run over it. The raw `secure`
        // pointer stays valid because `accepted` holds the connection.
        if (auto* secure = std::get_if<SecureStream>(&connection->stream)) {
            secure->next_layer().async_handshake(asio::ssl::stream_base::server, [secure, accepted](error_code error) {
                if (error)
                    return;
                secure->async_accept(accepted);
            });
            return;
        }
        std::get<PlainStream>(connection->stream).async_accept(accepted);
    }

    void read(const std::shared_ptr<Connection>& connection)
    {
        std::visit(
            [&](auto& ws) {
                // async_read completes with a whole message, text or binary alike, and handles
                // pings and close frames while it runs. A connection that no longer reads
                // therefore leaves a close unanswered.
                ws.async_read(connection->buffer, [this, connection, &ws](error_code error, std::size_t) {
                    bool more = false;
                    {
                        const std::lock_guard lock(mutex);
                        if (error) {
                            connection->closed = true;
                            // Any error marks the connection closed, but only a close frame from
                            // the client gives a code; a cut socket leaves closeCode empty.
                            if (error == websocket::error::closed)
                                connection->closeCode = static_cast<int>(ws.reason().code);
                        } else {
                            connection->frames.push_back(beast::buffers_to_string(connection->buffer.data()));
                            // With a limit of 2, the first frame gives 1 < 2 and reading goes on;
                            // the second gives 2 < 2, and no further read starts.
                            more = connection->frames.size() < readLimit;
                        }
                    }
                    changed.notify_all();
                    // async_read appends to the buffer, so without this the next frame would begin
                    // with the bytes of the last.
                    connection->buffer.clear();
                    if (more)
                        read(connection);
                });
            },
            connection->stream);
    }

    // Sends the front entry and calls itself from the completion handler until the queue is empty,
    // as Beast allows one write at a time on a stream.
    void write(const std::shared_ptr<Connection>& connection)
    {
        if (connection->outgoing.empty())
            return;
        std::visit(
            [&](auto& ws) {
                ws.binary(connection->outgoing.front().second);
                // The asio buffer only points at the string, so the entry is popped in the handler
                // and not before.
                ws.async_write(asio::buffer(connection->outgoing.front().first), [this, connection](error_code error, std::size_t) {
                    connection->outgoing.pop_front();
                    if (!error)
                        write(connection);
                });
            },
            connection->stream);
    }

    void enqueue(int index, std::string bytes, bool binary)
    {
        const auto connection = at(index);
        asio::post(io, [this, connection, bytes = std::move(bytes), binary] {
            connection->outgoing.emplace_back(bytes, binary);
            // A size of 1 means no write was running. A message that arrives during the first
            // one's write makes it 2, and that write's handler sends it.
            if (connection->outgoing.size() == 1)
                write(connection);
        });
    }

    // Throws std::out_of_range on the caller's thread when no such connection is ready; a negative
    // index becomes a huge one and throws too.
    std::shared_ptr<Connection> at(int index)
    {
        const std::lock_guard lock(mutex);
        return ready.at(static_cast<std::size_t>(index));
    }

    // The predicate runs with the mutex held and is tested before the first sleep, so an earlier
    // event is not missed. After a timeout its final value is returned.
    template <class Predicate> bool waitFor(std::chrono::milliseconds timeout, Predicate predicate)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }

    // Declared first, so destroyed last: the acceptor and the sockets need it to the end.
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::optional<asio::ssl::context> tls;
    tcp::acceptor acceptor;
    std::vector<std::shared_ptr<Connection>> all; // the server thread only
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::size_t readLimit = std::numeric_limits<std::size_t>::max(); // guarded by mutex
    std::vector<std::shared_ptr<Connection>> ready; // guarded by mutex
    std::thread thread;
};

LoopbackWebSocketServer::LoopbackWebSocketServer(std::optional<Certificate> tls)
    : m_impl(std::make_unique<Impl>(std::move(tls)))
{
}

LoopbackWebSocketServer::~LoopbackWebSocketServer() = default;

std::uint16_t LoopbackWebSocketServer::port() const
{
    return m_impl->acceptor.local_endpoint().port();
}

std::string LoopbackWebSocketServer::url(const std::string& host) const
{
    return std::string(m_impl->tls ? "wss://" : "ws://") + host + ":" + std::to_string(port()) + "/";
}

bool LoopbackWebSocketServer::waitForFrames(int index, std::size_t frames, std::chrono::milliseconds timeout)
{
    const auto wanted = static_cast<std::size_t>(index);
    return m_impl->waitFor(timeout, [&] { return m_impl->ready.size() > wanted && m_impl->ready[wanted]->frames.size() >= frames; });
}

std::vector<std::string> LoopbackWebSocketServer::frames(int index) const
{
    const std::lock_guard lock(m_impl->mutex);
    const auto wanted = static_cast<std::size_t>(index);
    // An index that is not ready gives an empty list here, while closeCode() throws for it.
    return m_impl->ready.size() > wanted ? m_impl->ready[wanted]->frames : std::vector<std::string>{};
}

bool LoopbackWebSocketServer::waitForClosed(int index, std::chrono::milliseconds timeout)
{
    const auto wanted = static_cast<std::size_t>(index);
    return m_impl->waitFor(timeout, [&] { return m_impl->ready.size() > wanted && m_impl->ready[wanted]->closed; });
}

std::optional<int> LoopbackWebSocketServer::closeCode(int index) const
{
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->ready.at(static_cast<std::size_t>(index))->closeCode;
}

void LoopbackWebSocketServer::sendText(int index, const std::string& text)
{
    m_impl->enqueue(index, text, false);
}

void LoopbackWebSocketServer::sendBinary(int index, const std::string& bytes)
{
    m_impl->enqueue(index, bytes, true);
}

void LoopbackWebSocketServer::stopReadingAfter(std::size_t frames)
{
    const std::lock_guard lock(m_impl->mutex);
    // Compared as each frame arrives, so a read already pending still takes one more.
    m_impl->readLimit = frames;
}

void LoopbackWebSocketServer::drop(int index)
{
    const auto connection = m_impl->at(index);
    // Only the socket is closed, so the client gets neither a close frame nor a TLS shutdown. A
    // read pending here then fails and marks the connection closed.
    asio::post(m_impl->io, [connection] {
        std::visit([](auto& ws) { beast::get_lowest_layer(ws).close(); }, connection->stream);
    });
}

LoopbackWebSocketServer::Certificate LoopbackWebSocketServer::selfSigned(const std::string& host)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    // The stored value 2 means X.509 version 3, which extensions need.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // An address needs an IP entry: clients never match an address against a DNS name.
    const bool isAddress = !host.empty() && host.find_first_not_of("0123456789.:") == std::string::npos;
    const std::string alternative = (isAddress ? "IP:" : "DNS:") + host;
    if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, alternative.c_str())) {
        // X509_add_ext stores a copy, so the extension is still ours to free.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signed after the fields and the extension are set, as the signature covers them.
    X509_sign(certificate, key, EVP_sha256());

    const auto pem = [](auto write) {
        BIO* bio = BIO_new(BIO_s_mem());
        write(bio);
        char* data = nullptr;
        const long length = BIO_get_mem_data(bio, &data);
        // Copied out before BIO_free, which releases the memory `data` points to.
        std::string text(data, static_cast<std::size_t>(length));
        BIO_free(bio);
        return text;
    };
    Certificate result{pem([&](BIO* bio) { PEM_write_bio_X509(bio, certificate); }),
        pem([&](BIO* bio) { PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr); })};
    X509_free(certificate);
    EVP_PKEY_free(key);
    return result;
}

} // namespace ostrel::fakes
