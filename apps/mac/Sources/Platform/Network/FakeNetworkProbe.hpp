// A network probe that answers from a table and records what it was asked, for tests of the
// destination test.
#pragma once

#include "Platform/Network/NetworkProbe.hpp"

#include <mutex>
#include <vector>

namespace ostrel {

class FakeNetworkProbe final : public NetworkProbe {
public:
    struct Connection {
        std::string host;
        std::uint16_t port = 0;
        bool tls = false;
        bool operator==(const Connection&) const = default;
    };

    bool connect(const std::string& host, std::uint16_t port, bool tls, std::chrono::milliseconds timeout) override;
    std::optional<long> head(const std::string& url, std::chrono::milliseconds timeout) override;

    bool connectResult = true;
    std::optional<long> headResult = 200;

    [[nodiscard]] std::vector<Connection> connections() const;
    [[nodiscard]] std::vector<std::string> requests() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Connection> m_connections;
    std::vector<std::string> m_requests;
};

} // namespace ostrel
