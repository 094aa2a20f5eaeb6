// A share service in memory for tests, standing behind the ShareTransport seam: it answers the
// session, desktop-exchange, upload, presigned PUT, abort, video and share (POST and DELETE) paths
// the way the real service does, keeps every stored object and every request, and fails chosen
// requests on demand. answer() serves one request without recording it, so a loopback HTTP server
// can stand it behind a real socket.
#pragma once

#include "Share/ShareTransport.hpp"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ostrel {

class FakeShareService final : public ShareTransport {
public:
    // `uploadRoot` begins every presigned address: "<uploadRoot>/put/<key>".
    explicit FakeShareService(std::string uploadRoot = "https://storage.test");

    ShareResponse send(const ShareRequest& request) override;
    [[nodiscard]] ShareResponse answer(const ShareRequest& request);

    void setUploadRoot(std::string root);
    // The account label the service gives ("user" → "email"); empty: a user with no label at all.
    void setAccount(std::string email);
    // A session token the service refuses from now on (401 on every request that carries it).
    void rejectSession(const std::string& token);

    struct Fault {
        std::string method;
        std::string path; // exact path, or a prefix ending in "/"
        int status = 500;
        std::string body = "service trouble";
        std::optional<std::string> transportError; // thrown as "transport: …" instead of answering
    };
    // The next matching request fails once; faults are matched in the order given.
    void fail(Fault fault);
    // The service reports this e-mail problem whenever it is asked to mail `recipient`.
    void setEmailError(const std::string& recipient, std::string error);
    // Called with each request before it is answered (on the sender's thread).
    void onRequest(std::function<void(const ShareRequest&)> hook);

    [[nodiscard]] std::vector<ShareRequest> requests() const;
    // Stored objects by key: the bytes of every accepted PUT.
    [[nodiscard]] std::map<std::string, std::string> stored() const;
    // The session token an exchange of this desktop token gives.
    [[nodiscard]] static std::string sessionFor(const std::string& desktopToken);

private:
    [[nodiscard]] std::optional<ShareResponse> fault(const ShareRequest& request);
    [[nodiscard]] ShareResponse serve(const ShareRequest& request);

    mutable std::mutex m_mutex;
    std::string m_uploadRoot;
    std::string m_account = "ada@example.org";
    std::set<std::string> m_rejected;
    std::deque<Fault> m_faults;
    std::map<std::string, std::string> m_emailErrors;
    std::function<void(const ShareRequest&)> m_hook;
    std::vector<ShareRequest> m_requests;
    std::map<std::string, std::string> m_stored;
    int m_nextKey = 1;
    int m_nextVideo = 1;
};

} // namespace ostrel
