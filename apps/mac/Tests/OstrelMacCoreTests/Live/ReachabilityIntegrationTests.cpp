/*
 * Runs the reachability test of a live address against small servers on the loopback address and
 * compares the sentence it returns. Each server listens on its own thread on a port the system
 * picks, so parallel runs do not collide. The cases cover plain RTMP, RTMPS, WHIP over http, and
 * ports where nobody listens.
 */
#include "Live/LiveEndpointStore.hpp"
#include "Platform/Network/NetworkProbe.hpp"

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {
namespace {

// A loopback listener that answers every connection with `reply` (or nothing) and closes it.
class LoopbackServer {
public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back. The
    // thread starts last, when the socket and reply it uses are ready.
    explicit LoopbackServer(std::string reply) : m_reply(std::move(reply))
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 4);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            for (;;) {
                const int client = ::accept(m_fd, nullptr, nullptr);
                // The destructor's shutdown makes accept fail, which ends the loop and lets the
                // join return.
                if (client < 0)
                    return;
                char buffer[4096];
                // The request is read before the reply goes out; closing with unread data could
                // reset the connection and lose the reply.
                if (!m_reply.empty()) {
                    (void)::read(client, buffer, sizeof buffer);
                    (void)::send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
                }
                ::close(client);
            }
        });
    }
    ~LoopbackServer()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    [[nodiscard]] std::string port() const { return std::to_string(m_port); }

private:
    std::string m_reply;
    int m_fd = -1;
    std::uint16_t m_port = 0;
    std::thread m_thread;
};

TEST(ReachabilityIntegration, ConnectsOverLoopbackWithoutPublishing)
{
    LoopbackServer rtmp("");
    EXPECT_EQ(LiveEndpointStore::test("rtmp://127.0.0.1:" + rtmp.port() + "/app/key", NetworkProbe::standard()),
        "Server reachable. Nothing was published.");
    // A plain TCP server is no TLS server: the handshake fails.
    EXPECT_EQ(LiveEndpointStore::test("rtmps://127.0.0.1:" + rtmp.port() + "/app", NetworkProbe::standard()),
        "Server unreachable. Nothing was published.");
    LoopbackServer web("HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Any HTTP status proves the endpoint was reached, even a refusal such as 405.
    EXPECT_EQ(LiveEndpointStore::test("http://127.0.0.1:" + web.port() + "/whip?bearer=tok", NetworkProbe::standard()),
        "WHIP endpoint answered 405. Nothing was published.");
    // Counts on nothing listening on port 1, so the connection is refused at once.
    EXPECT_EQ(LiveEndpointStore::test("http://127.0.0.1:1/whip", NetworkProbe::standard()), "Endpoint unreachable. Nothing was published.");
    EXPECT_EQ(LiveEndpointStore::test("rtmp://127.0.0.1:1/app", NetworkProbe::standard()), "Server unreachable. Nothing was published.");
}

} // namespace
} // namespace ostrel
