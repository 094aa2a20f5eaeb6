/*
 * Answers connect() and head() with the preset public results, without touching the network, and
 * logs their arguments except the timeout. One mutex guards both logs, and the accessors return
 * copies, so reading them is sound while another thread probes.
 */
#include "Platform/Network/FakeNetworkProbe.hpp"

namespace ostrel {

bool FakeNetworkProbe::connect(const std::string& host, std::uint16_t port, bool tls, std::chrono::milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_connections.push_back({host, port, tls});
    return connectResult;
}

std::optional<long> FakeNetworkProbe::head(const std::string& url, std::chrono::milliseconds)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(url);
    return headResult;
}

std::vector<FakeNetworkProbe::Connection> FakeNetworkProbe::connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

std::vector<std::string> FakeNetworkProbe::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

} // namespace ostrel
