/*
 * Carries SIGTERM and SIGINT through a non-blocking socket pair into the Qt event loop, with the
 * pair kept at file scope because a signal handler receives no object to work on.
 */
#include "SignalPipe.hpp"

#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void writeSignal(int signal)
{
    const unsigned char byte = static_cast<unsigned char>(signal);
    // Nothing can be done about a full pipe inside a handler; one byte already waiting is enough.
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
}

} // namespace

SignalPipe::SignalPipe(QObject* parent)
    : QObject(parent)
{
    // On failure the handlers are never installed, so both signals keep the behaviour they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        // Drains every waiting byte, one emit each; the non-blocking read fails once the socket is
        // empty, which ends the loop.
        while (::read(pipeEnds[0], &byte, 1) == 1)
            emit quitRequested(byte);
    });
    struct sigaction action {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

SignalPipe::~SignalPipe()
{
    // Handlers go before the descriptors close, so a late signal cannot write to a closed one.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace ostrel
