// A small HTTP/1.1 server on 127.0.0.1 standing in for a platform's web interface in tests. Each
// path answers from a script (status, headers, body, an optional delay or a dropped connection);
// paths without a script answer 404. It records every request it got, serves one request per
// connection (it answers "Connection: close") and understands request bodies sent with
// Content-Length only. It stops by itself when its lifetime is over, when it is destroyed, or
// after too many connections, so a test that forgets it cannot hang.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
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

class LoopbackHTTPServer {
public:
    explicit LoopbackHTTPServer(std::chrono::milliseconds lifetime = std::chrono::seconds(30));
    ~LoopbackHTTPServer();
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;

    // Queues an answer for the path (without query); answers are given in order and the last one
    // repeats for every later request of that path.
    void answer(const std::string& path, LoopbackHTTPAnswer answer);

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the path.
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] std::vector<LoopbackHTTPRequest> requests() const;

    // Ends every connection and the listener; idempotent.
    void stop();

private:
    void acceptLoop(std::chrono::steady_clock::time_point deadline);
    void serve(int socket);
    [[nodiscard]] LoopbackHTTPAnswer nextAnswer(const std::string& path);
    [[nodiscard]] bool waitWhileRunning(std::chrono::milliseconds duration) const;

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stopped{false};
    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<LoopbackHTTPAnswer>> m_script;
    std::vector<LoopbackHTTPRequest> m_requests;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace ostrel::testing
