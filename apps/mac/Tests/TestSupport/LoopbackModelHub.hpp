// A model hub on loopback for the speech-model download, built on LoopbackHTTPServer: the model
// catalog (listing more files than the model needs), HEAD answers whose entity tags are the
// files' digests, a 302 hop from the repository to a file store as the real hub makes for large
// files, ranged GETs, and the faults a download meets: a connection cut half-way, a server that
// ignores ranges, a stalled answer, a file that is not what its tag says.
//
// Large files (".onnx") carry their SHA-256 in "x-linked-etag" and their size in "x-linked-size"
// on the 302 answer, whose own "etag" differs, as does the store's; other files answer directly
// with a weak W/"<git blob>" tag and no stated size. Handlers run on the server's threads.
#pragma once

#include "LoopbackHTTPServer.hpp"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

class LoopbackModelHub {
public:
    static constexpr const char* repo = "tests/parakeet-tdt-0.6b-v3-onnx";

    // `files` maps each repository path to its bytes.
    explicit LoopbackModelHub(std::map<std::string, std::string> files,
        std::optional<LoopbackHTTPServer::Certificate> tls = std::nullopt);

    // The base address ("http://127.0.0.1:<port>" or "https://...").
    [[nodiscard]] std::string base() const;
    [[nodiscard]] std::vector<LoopbackHTTPRequest> requests() const;
    // The requests of one method for one file (by its repository path, on the hub or the store).
    [[nodiscard]] std::vector<LoopbackHTTPRequest> requestsFor(const std::string& method, const std::string& file) const;

    // The next GET of `file` sends only `bytes` of its body, then cuts the connection.
    void cutNextBody(const std::string& file, std::size_t bytes);
    // Every GET answers 200 with the whole file, whatever range it asks for.
    void ignoreRanges();
    // HEAD answers wait this long before they are sent.
    void stallHeads(std::chrono::milliseconds delay);
    // GETs of `file` send their head, then wait this long before the body.
    void stallBody(const std::string& file, std::chrono::milliseconds delay);
    // The store serves these bytes for `file` while its tags still describe the original.
    void serveInstead(const std::string& file, std::string bytes);
    // The catalog answers with this body.
    void catalogBody(std::string body);
    // The 302 of `file` points here instead of the store.
    void redirectTo(const std::string& file, std::string location);

    // The digests the hub states.
    [[nodiscard]] static std::string sha256(const std::string& bytes);
    [[nodiscard]] static std::string gitBlob(const std::string& bytes);

private:
    [[nodiscard]] std::optional<LoopbackHTTPAnswer> answer(const LoopbackHTTPRequest& request);
    [[nodiscard]] LoopbackHTTPAnswer fileAnswer(const LoopbackHTTPRequest& request, const std::string& file);

    std::map<std::string, std::string> m_files;
    mutable std::mutex m_mutex;
    std::map<std::string, std::size_t> m_cuts;
    std::map<std::string, std::chrono::milliseconds> m_bodyStalls;
    std::map<std::string, std::string> m_served;
    std::map<std::string, std::string> m_redirects;
    std::optional<std::string> m_catalog;
    std::chrono::milliseconds m_headStall {0};
    bool m_ignoreRanges = false;
    LoopbackHTTPServer m_server;
};

} // namespace ostrel::testing
