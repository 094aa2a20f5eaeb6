// The stand-in share service behind a real loopback socket, TLS with a self-signed certificate
// (or plain http on loopback): every request reaches FakeShareService, whose presigned addresses
// point back at this server's own "/put/<key>". For the share tests of the core and of the pages.
#pragma once

#include "Share/FakeShareService.hpp"
#include "Share/CurlShareTransport.hpp"

#include "LoopbackHTTPServer.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::testing {

class ShareStandIn {
public:
    explicit ShareStandIn(bool tls = true)
        : m_certificate(fakes::LoopbackWebSocketServer::selfSigned("127.0.0.1")),
          m_server(std::chrono::seconds(60), tls ? std::optional(m_certificate) : std::nullopt)
    {
        m_service.setUploadRoot(m_server.url(""));
        m_server.handle([this](const LoopbackHTTPRequest& request) -> std::optional<LoopbackHTTPAnswer> {
            ShareRequest forwarded;
            forwarded.method = request.method;
            forwarded.url = m_server.url(request.target);
            for (const auto& [name, value] : request.headers)
                forwarded.headers[name] = value;
            forwarded.body = request.body;
            if (m_hook)
                m_hook(request);
            const auto answer = m_service.answer(forwarded);
            return LoopbackHTTPAnswer {.status = static_cast<int>(answer.status), .body = answer.body};
        });
    }

    [[nodiscard]] std::string base() const { return m_server.url(""); }
    // A transport that trusts this server's certificate only.
    [[nodiscard]] std::shared_ptr<ShareTransport> transport() const
    {
        return std::make_shared<CurlShareTransport>(
            CurlShareTransport::Options {.certificateAuthorities = m_certificate.certificatePEM});
    }
    [[nodiscard]] std::vector<LoopbackHTTPRequest> requests() const { return m_server.requests(); }
    [[nodiscard]] std::vector<LoopbackHTTPRequest> requestsTo(const std::string& method, const std::string& prefix) const
    {
        std::vector<LoopbackHTTPRequest> found;
        for (const auto& request : requests()) {
            if (request.method == method && request.path.starts_with(prefix))
                found.push_back(request);
        }
        return found;
    }
    FakeShareService& service() { return m_service; }
    void onRequest(std::function<void(const LoopbackHTTPRequest&)> hook) { m_hook = std::move(hook); }

private:
    LoopbackHTTPServer::Certificate m_certificate;
    FakeShareService m_service;
    std::function<void(const LoopbackHTTPRequest&)> m_hook;
    LoopbackHTTPServer m_server;
};

} // namespace ostrel::testing
