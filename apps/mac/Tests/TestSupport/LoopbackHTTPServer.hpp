// A small HTTP/1.1 server on 127.0.0.1 standing in for a platform's web interface in tests. Each
// path answers from a script (status, headers, body, an optional delay, a body cut short or a
// dropped connection), or from a handler the test installs, which sees the whole request first;
// paths without either answer 404. Plain http://, or https:// with a certificate the test gives.
// It records every request it got, serves one request per connection (it answers "Connection:
// close") and understands request bodies sent with Content-Length only. It stops by itself when
// its lifetime is over, when it is destroyed, or after too many connections, so a test that
// forgets it cannot hang.
#pragma once

#include <atomic>
#include "LoopbackWebSocketServer.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel::testing {

using HTTPHeaderList = std::vector<std::pair<std::string, std::string>>;

struct LoopbackHTTPAnswer {
    int status = 200;
    HTTPHeaderList headers;
    std::string body;
    std::chrono::milliseconds delay{0}; // waited before answering (for time-outs)
    bool dropConnection = false;        // close without any answer
    // Sends the head and only this many bytes of the body, then cuts the connection (a download
    // that breaks half-way).
    std::optional<std::size_t> cutBodyAfter;
    // Waited after the head and before the body (a server that goes silent mid-answer).
    std::chrono::milliseconds stallBeforeBody{0};
    // No Content-Length: the body ends where the connection closes.
    bool withoutLength = false;
    // A body of this many "x" bytes, made as it is sent and never held whole (a huge answer);
    // `body` is then not used.
    std::optional<std::uint64_t> generatedLength;
    // Sends the body `dripBytes` at a time with `dripEvery` between (a server that crawls).
    std::size_t dripBytes = 0;
    std::chrono::milliseconds dripEvery{0};
};

struct LoopbackHTTPRequest {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // the target without its query
    HTTPHeaderList headers; // names as sent, in order
    std::string body;

    // The first header of that name, compared case-blind; none when absent.
    [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

// Answers a request; none leaves it to the script. Runs on the connection's own thread.
using LoopbackHTTPHandler = std::function<std::optional<LoopbackHTTPAnswer>(const LoopbackHTTPRequest&)>;

class LoopbackHTTPServer {
public:
    using Certificate = fakes::LoopbackWebSocketServer::Certificate;

    explicit LoopbackHTTPServer(std::chrono::milliseconds lifetime = std::chrono::seconds(30),
        std::optional<Certificate> tls = std::nullopt);
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    // Queues an answer for the path (without query); answers are given in order and the last one
    // repeats for every later request of that path.
    void answer(const std::string& path, LoopbackHTTPAnswer answer);
    // Consulted before the script for every request.
    void handle(LoopbackHTTPHandler handler);

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" (or "https://<host>:<port>" with TLS) followed by the path.
    [[nodiscard]] std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;
    [[nodiscard]] std::vector<LoopbackHTTPRequest> requests() const;

    // Ends every connection and the listener; idempotent.
    void stop();

private:
    void acceptLoop(std::chrono::steady_clock::time_point deadline);
    void serve(int socket);
    [[nodiscard]] LoopbackHTTPAnswer answerFor(const LoopbackHTTPRequest& request);
    [[nodiscard]] LoopbackHTTPAnswer nextAnswer(const std::string& path);
    [[nodiscard]] bool waitWhileRunning(std::chrono::milliseconds duration) const;

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopped{false};
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<LoopbackHTTPAnswer>> m_script;
    LoopbackHTTPHandler m_handler;
    std::shared_ptr<void> m_tls; // the SSL_CTX, when serving https
    std::vector<LoopbackHTTPRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace ostrel::testing
