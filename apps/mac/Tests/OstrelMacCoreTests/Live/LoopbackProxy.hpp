// A TCP relay on 127.0.0.1 in front of another loopback port, which a test can cut at once (the
// listener and every connection close), as an ingest that goes away mid-stream, or pause (it reads
// nothing until resumed, its receive buffers kept small), as an ingest that stalls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel::fakes {

// Accepts connections on a port the kernel picks and copies bytes both ways between each client
// and a fresh connection to the target port. One thread does all of this in run(), while the
// test's thread steers it through two atomic flags. Both flags are looked at between rounds, and
// poll waits at most 20 ms, so an idle relay notices a pause, resume or cut within about that
// time.
class LoopbackProxy {
public:
    explicit LoopbackProxy(std::uint16_t target) : m_target(target)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Inherited by every accepted connection, so a pause soon holds its sender up.
        const int buffer = 65536;
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        // Port 0 lets the kernel choose a free port, which getsockname then reads back for port().
        sockaddr_in address = loopback(0);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        // Started last, once the listener and port are set, because run() uses the members at
        // once.
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackProxy() { cut(); }

    [[nodiscard]] std::uint16_t port() const { return m_port; }
    // Takes effect at the next round. The listener is still polled, so new connections are
    // accepted during a pause but nothing is read from them.
    void pause() { m_paused = true; }
    void resume() { m_paused = false; }

    void cut()
    {
        // The exchange lets the destructor follow an explicit cut without joining or closing
        // twice.
        if (m_stopped.exchange(true))
            return;
        // The join must precede the closes: afterwards nothing else touches the descriptors or
        // m_sockets, which is why that vector has no lock.
        m_thread.join();
        ::close(m_listener);
        for (int fd : m_sockets)
            ::close(fd);
        m_sockets.clear();
    }

private:
    static sockaddr_in loopback(std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void run()
    {
        std::vector<std::pair<int, int>> links;
        char buffer[65536];
        while (!m_stopped) {
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}};
            if (!m_paused)
                for (auto [from, to] : links)
                    watched.push_back({from, POLLIN, 0});
            if (::poll(watched.data(), watched.size(), 20) <= 0)
                continue;
            if (watched[0].revents & POLLIN) {
                const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in address = loopback(m_target);
                if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    // One entry per direction, so whichever end becomes readable, its entry names
                    // the socket to write to.
                    links.push_back({client, server});
                    links.push_back({server, client});
                    m_sockets.push_back(client);
                    m_sockets.push_back(server);
                }
            }
            // Slot 0 is the listener, so watched[i] belongs to links[i - 1]. Links added just
            // above lie past the end of watched and wait for the next round; in a paused round
            // this loop has nothing to visit.
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t count = ::read(watched[i].fd, buffer, sizeof buffer);
                if (count > 0)
                    (void)::send(links[i - 1].second, buffer, std::size_t(count), MSG_NOSIGNAL);
            }
        }
    }

    std::uint16_t m_target;
    std::uint16_t m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stopped = false;
    std::atomic<bool> m_paused = false;
    std::vector<int> m_sockets;
    std::thread m_thread;
};

} // namespace ostrel::fakes
