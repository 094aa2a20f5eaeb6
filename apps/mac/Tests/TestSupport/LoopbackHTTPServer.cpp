/*
 * Accepts connections on one thread and gives each a thread of its own, which reads one request,
 * records it, picks an answer and sends it. The atomic m_stopped is the common end signal: the
 * accept loop, the request loop and the timed waits check it between short steps. m_mutex guards
 * what the test and those threads share: the script, the handler, the recorded requests and the
 * list of connection threads. Shutting down depends on order, with the accepting thread joined
 * before the connection threads are collected.
 */
#include "LoopbackHTTPServer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::testing {

namespace {

// Counts connections over the server's whole life, not those open at the same time.
constexpr std::size_t maximumConnections = 256;
// Checked before each read, so the buffer can pass it by less than one read. A request still
// incomplete at this size is closed without an answer.
constexpr std::size_t maximumRequestBytes = 16 * 1024 * 1024;
// Length of one poll or sleep step, and so roughly how late a waiting loop notices a stop.
constexpr int pollMilliseconds = 10;

std::string lower(std::string_view text)
{
    std::string result(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string_view stripped(std::string_view text)
{
    // The result is a view into the caller's text and is valid only as long as that text.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Parses the head (request line and header lines, without the blank line).
std::optional<LoopbackHTTPRequest> parseHead(std::string_view head)
{
    LoopbackHTTPRequest request;
    auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    // Two spaces are required, as in "GET /a HTTP/1.1". With no space at all, firstSpace + 1 wraps
    // to 0 and the second search fails too, so this check covers both before either position is
    // used.
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos)
        return std::nullopt;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    request.path = request.target.substr(0, request.target.find('?'));
    // lineEnd is where the line just read ends, and 2 skips its line break. After "GET /a
    // HTTP/1.1", 15 characters long, the first header starts at 17. Lines without a colon are
    // skipped.
    while (lineEnd != std::string_view::npos) {
        const auto start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string_view line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        request.headers.emplace_back(std::string(line.substr(0, colon)), std::string(stripped(line.substr(colon + 1))));
    }
    return request;
}

// One accepted connection, plain or TLS. The socket stays blocking; reads poll first so a stop
// is noticed, except when TLS already holds decrypted bytes.
class Connection {
public:
    // The TLS handshake happens here, on the connection's own thread, so it does not hold up
    // accepting others. After a failed one m_ssl is null again, which leaves the destructor only
    // the socket to close.
    Connection(int socket, SSL_CTX* tls) : m_socket(socket)
    {
        if (!tls)
            return;
        m_ssl = SSL_new(tls);
        SSL_set_fd(m_ssl, socket);
        if (SSL_accept(m_ssl) != 1) {
            SSL_free(m_ssl);
            m_ssl = nullptr;
            m_broken = true;
        }
    }
    ~Connection()
    {
        // The TLS closing notice has to go out while the socket is open. SSL_free does not close a
        // descriptor set with SSL_set_fd, so the socket is closed separately.
        if (m_ssl) {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_socket);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    [[nodiscard]] bool broken() const { return m_broken; }

    // Bytes read; 0 when nothing came within the poll interval; -1 at the end or on an error.
    [[nodiscard]] ssize_t read(char* buffer, std::size_t size)
    {
        // Polling sees only the socket; bytes OpenSSL has already taken from it and decrypted
        // would not wake the poll.
        if (!m_ssl || SSL_pending(m_ssl) == 0) {
            pollfd watched{m_socket, POLLIN, 0};
            if (::poll(&watched, 1, pollMilliseconds) <= 0)
                return 0;
        }
        if (m_ssl) {
            const int count = SSL_read(m_ssl, buffer, static_cast<int>(size));
            return count > 0 ? count : -1;
        }
        const ssize_t count = ::recv(m_socket, buffer, size, 0);
        return count > 0 ? count : -1;
    }

    bool sendAll(std::string_view bytes)
    {
        // One call may take only part of the bytes, so the rest is sent again from where it
        // stopped. MSG_NOSIGNAL makes a plain send to a client that has left return an error
        // instead of raising SIGPIPE, which would end the test process.
        while (!bytes.empty()) {
            const ssize_t sent = m_ssl ? SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()))
                                       : ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }

    void finishSending()
    {
        // Closing only the sending side tells the client the body is over. With TLS the
        // destructor's SSL_shutdown gives that notice.
        if (!m_ssl)
            ::shutdown(m_socket, SHUT_WR);
    }

private:
    int m_socket;
    SSL* m_ssl = nullptr;
    bool m_broken = false;
};

std::shared_ptr<void> makeTLSContext(const LoopbackHTTPServer::Certificate& certificate)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificateBIO = BIO_new_mem_buf(certificate.certificatePEM.data(), static_cast<int>(certificate.certificatePEM.size()));
    BIO* keyBIO = BIO_new_mem_buf(certificate.privateKeyPEM.data(), static_cast<int>(certificate.privateKeyPEM.size()));
    X509* x509 = PEM_read_bio_X509(certificateBIO, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBIO, nullptr, nullptr, nullptr);
    // Success is judged once, after all the parsing, so both outcomes share one clean-up. The
    // context keeps its own references to the certificate and key, so freeing them here is right
    // even when it loaded.
    const bool loaded = context && x509 && key && SSL_CTX_use_certificate(context, x509) == 1
        && SSL_CTX_use_PrivateKey(context, key) == 1;
    X509_free(x509);
    EVP_PKEY_free(key);
    BIO_free(certificateBIO);
    BIO_free(keyBIO);
    if (!loaded) {
        SSL_CTX_free(context);
        throw std::runtime_error("the loopback HTTP server could not load its certificate");
    }
    // The deleter restores the type, which lets the header hold the context as void without
    // including OpenSSL.
    return {context, [](void* held) { SSL_CTX_free(static_cast<SSL_CTX*>(held)); }};
}

// A generated or dripped body; false when the connection or the server ended first.
bool sendPaced(Connection& connection, const LoopbackHTTPAnswer& answer,
    const std::function<bool(std::chrono::milliseconds)>& waitWhileRunning)
{
    // One 64 KiB block is sent again and again, so a generated body of any length needs no more
    // memory than this.
    const std::string pattern(64 * 1024, 'x');
    std::uint64_t left = answer.generatedLength.value_or(answer.body.size());
    std::uint64_t sent = 0;
    while (left > 0) {
        // A piece is the smallest of what is left, 64 KiB and the drip size. A 10-byte body
        // dripped by 4 goes out as 4, 4 and 2 with two waits, none after the last piece.
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, pattern.size()));
        if (answer.dripBytes > 0)
            piece = std::min(piece, answer.dripBytes);
        const std::string_view bytes = answer.generatedLength
            ? std::string_view(pattern).substr(0, piece)
            : std::string_view(answer.body).substr(static_cast<std::size_t>(sent), piece);
        if (!connection.sendAll(bytes))
            return false;
        left -= piece;
        sent += piece;
        if (answer.dripBytes > 0 && left > 0 && !waitWhileRunning(answer.dripEvery))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> LoopbackHTTPRequest::header(std::string_view name) const
{
    const std::string wanted = lower(name);
    for (const auto& [key, value] : headers) {
        if (lower(key) == wanted)
            return value;
    }
    return std::nullopt;
}

LoopbackHTTPServer::LoopbackHTTPServer(std::chrono::milliseconds lifetime, std::optional<Certificate> tls)
{
    // The certificate is loaded before the socket is opened, so a failure here leaves no
    // descriptor behind.
    if (tls)
        m_tls = makeTLSContext(*tls);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the system choose a free one; getsockname then reads it back.
    // Servers in parallel tests therefore do not collide.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 64) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed by
        // hand.
        if (m_listener >= 0)
            ::close(m_listener);
        throw std::runtime_error("the loopback HTTP server could not listen");
    }
    m_port = ntohs(address.sin_port);
    const auto deadline = std::chrono::steady_clock::now() + lifetime;
    // Started last, when the listener and TLS context are ready for it. The socket already
    // listens, so a client may connect as soon as the constructor returns.
    m_acceptor = std::thread([this, deadline] { acceptLoop(deadline); });
}

LoopbackHTTPServer::~LoopbackHTTPServer() { stop(); }

void LoopbackHTTPServer::answer(const std::string& path, LoopbackHTTPAnswer answer)
{
    const std::lock_guard lock(m_mutex);
    m_script[path].push_back(std::move(answer));
}

void LoopbackHTTPServer::handle(LoopbackHTTPHandler handler)
{
    const std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

std::string LoopbackHTTPServer::url(std::string_view path, std::string_view host) const
{
    // The host changes only the text of the address, for instance to suit a certificate; the
    // server still listens on loopback.
    return std::string(m_tls ? "https://" : "http://") + std::string(host) + ":" + std::to_string(m_port) + std::string(path);
}

std::vector<LoopbackHTTPRequest> LoopbackHTTPServer::requests() const
{
    // Returns a copy taken under the lock, so the test can read it while connections go on
    // recording.
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHTTPServer::stop()
{
    // The flag comes first so that the loops end. Once the acceptor is joined nobody adds
    // connection threads, and the swap gets them all. A handler must not call this, since its
    // connection thread would then join itself.
    m_stopped = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    std::vector<std::thread> connections;
    {
        const std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    // Joined without the lock, because serve() takes m_mutex to record and answer; holding it here
    // could block both sides for good.
    for (auto& connection : connections)
        connection.join();
    // Closed only after the acceptor has ended, since that thread polls this descriptor. The -1
    // lets a second call pass without closing anything.
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
}

void LoopbackHTTPServer::acceptLoop(std::chrono::steady_clock::time_point deadline)
{
    std::size_t accepted = 0;
    while (!m_stopped && std::chrono::steady_clock::now() < deadline && accepted < maximumConnections) {
        pollfd watched{m_listener, POLLIN, 0};
        if (::poll(&watched, 1, pollMilliseconds) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        ++accepted;
        const std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, socket] { serve(socket); });
    }
    // Reaching the deadline or the connection limit also ends connections that are still reading
    // or waiting, not just the accepting.
    m_stopped = true;
}

bool LoopbackHTTPServer::waitWhileRunning(std::chrono::milliseconds duration) const
{
    // A zero duration returns at once and just tells whether the server still runs. Longer waits
    // go in short sleeps, so a stop cuts them off.
    const auto until = std::chrono::steady_clock::now() + duration;
    while (!m_stopped && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
    return !m_stopped;
}

LoopbackHTTPAnswer LoopbackHTTPServer::nextAnswer(const std::string& path)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_script.find(path);
    if (found == m_script.end() || found->second.empty())
        return LoopbackHTTPAnswer{.status = 404};
    LoopbackHTTPAnswer answer = found->second.front();
    // The last answer is never erased, which is what makes it repeat: after 503 and 200 are
    // queued, the first request gets 503 and all later ones 200.
    if (found->second.size() > 1)
        found->second.erase(found->second.begin());
    return answer;
}

LoopbackHTTPAnswer LoopbackHTTPServer::answerFor(const LoopbackHTTPRequest& request)
{
    // The handler is copied and then called without the lock, so it may itself call answer() or
    // requests(). Several connections can run it at once, so it must guard its own state.
    LoopbackHTTPHandler handler;
    {
        const std::lock_guard lock(m_mutex);
        handler = m_handler;
    }
    if (handler) {
        if (auto answer = handler(request))
            return std::move(*answer);
    }
    return nextAnswer(request.path);
}

void LoopbackHTTPServer::serve(int socket)
{
    Connection connection(socket, static_cast<SSL_CTX*>(m_tls.get()));
    if (connection.broken())
        return;
    std::string received;
    std::optional<LoopbackHTTPRequest> request;
    std::size_t bodyStart = 0;
    std::size_t bodyLength = 0;
    char buffer[16384];
    while (!m_stopped && received.size() < maximumRequestBytes) {
        // Checked before reading, because the chunk that ended the head may already contain the
        // whole body; another read would wait for bytes that never come.
        if (request && received.size() >= bodyStart + bodyLength)
            break;
        const ssize_t count = connection.read(buffer, sizeof buffer);
        if (count == 0)
            continue;
        if (count < 0)
            break;
        received.append(buffer, static_cast<std::size_t>(count));
        if (request)
            continue;
        // The whole buffer is searched each time, since the blank line may be split between two
        // reads.
        const auto headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            continue;
        request = parseHead(std::string_view(received).substr(0, headEnd));
        if (!request)
            break;
        // The 4 skips the blank line. With a head of 50 bytes the body starts at 54, and a
        // Content-Length of 10 makes the request complete at 64 bytes.
        bodyStart = headEnd + 4;
        if (const auto length = request->header("Content-Length")) {
            const auto parsed = std::from_chars(length->data(), length->data() + length->size(), bodyLength);
            // An unreadable length counts as no body, the same as a missing header.
            if (parsed.ec != std::errc())
                bodyLength = 0;
        }
    }
    // An incomplete or malformed request is closed unanswered and does not appear in requests().
    if (!request || received.size() < bodyStart + bodyLength)
        return;
    request->body = received.substr(bodyStart, bodyLength);
    {
        // Recorded before the answer is chosen, so requests that are then delayed or dropped are
        // still seen by the test.
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(*request);
    }
    const LoopbackHTTPAnswer answer = answerFor(*request);
    // The delay also applies to a dropped connection, which closes only after it.
    if (!waitWhileRunning(answer.delay) || answer.dropConnection)
        return;
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonPhrase(answer.status) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // The full length is announced even if the body will be cut, which is how the client can tell
    // that bytes are missing. HEAD gets the same length without a body.
    const std::uint64_t length = answer.generatedLength.value_or(answer.body.size());
    if (!answer.withoutLength)
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!connection.sendAll(head) || !waitWhileRunning(answer.stallBeforeBody))
        return;
    // Generated and dripped bodies take this path; cutBodyAfter is looked at only in the branch
    // below.
    if (request->method != "HEAD" && (answer.generatedLength || answer.dripBytes > 0)) {
        if (!sendPaced(connection, answer, [this](std::chrono::milliseconds pause) { return waitWhileRunning(pause); }))
            return;
    } else if (request->method != "HEAD") {
        std::string_view body = answer.body;
        // A cut beyond the end of the body sends all of it, as substr stops there.
        if (answer.cutBodyAfter)
            body = body.substr(0, *answer.cutBodyAfter);
        if (!connection.sendAll(body) || answer.cutBodyAfter)
            return;
    }
    connection.finishSending();
}

} // namespace ostrel::testing
