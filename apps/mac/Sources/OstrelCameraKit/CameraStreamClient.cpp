#include "OstrelCameraKit/CameraStreamClient.hpp"

#include "OstrelCameraKit/CameraDefinition.hpp"
#include "OstrelCameraKit/CameraFrameError.hpp"

#include <poll.h>

#include <algorithm>

namespace ostrel {

static constexpr const char* stoppedSentence = "Ostrel Camera stopped.";

CameraStreamClient::CameraStreamClient(StreamDirection direction, const std::filesystem::path& runtimeFolder)
    : m_socket(CameraWire::connectTo(CameraWire::socketPath(runtimeFolder, direction)))
{
    if (!m_socket.isOpen())
        throw CameraFrameError("Ostrel Camera is not running.");
}

std::optional<CameraWire::Received> CameraStreamClient::receiveWithin(std::chrono::milliseconds timeout)
{
    pollfd watched{m_socket.get(), POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(timeout.count()));
    if (ready == 0)
        return std::nullopt;
    auto received = ready > 0 ? CameraWire::receive(m_socket.get()) : std::nullopt;
    if (!received)
        throw CameraFrameError(stoppedSentence);
    return received;
}

std::optional<CameraStreamClient::Event> CameraStreamClient::eventOf(const CameraWire::Received& received)
{
    const CameraWire::Message& message = received.message;
    if (message.kind == CameraWire::Kind::acknowledged)
        return Event{Event::Kind::acknowledged, message.sequenceNumber, message.hostTimeInNanoseconds, std::nullopt};
    if (message.kind != CameraWire::Kind::frame || !received.memory.isOpen())
        return std::nullopt;
    const auto layout = PixelLayout::of(message.pixelFormat, message.width, message.height);
    if (!layout)
        return std::nullopt;
    PixelBufferRef pixels = PixelBuffer::copyOfShared(received.memory.get(), *layout);
    if (!pixels)
        return std::nullopt;
    const VideoFormatDescription description{message.pixelFormat, message.width, message.height};
    auto sample = MediaSample::make(std::move(pixels), description, CameraDefinition::frameDuration, message.presentation,
        MediaTime::invalid());
    return Event{Event::Kind::frame, message.sequenceNumber, message.hostTimeInNanoseconds, std::move(sample)};
}

// Waits for the answer to a request; acknowledgements and frames that arrive first are kept for next().
CameraWire::Received CameraStreamClient::reply(CameraWire::Kind first, CameraWire::Kind second, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            throw CameraFrameError("Ostrel Camera did not answer.");
        auto received = receiveWithin(left);
        if (!received)
            continue;
        if (received->message.kind == first || received->message.kind == second)
            return std::move(*received);
        m_early.push_back(std::move(*received));
    }
}

void CameraStreamClient::start(std::chrono::milliseconds timeout)
{
    if (CameraWire::send(m_socket.get(), CameraWire::Message{CameraWire::Kind::start}) != CameraWire::Sent::sent)
        throw CameraFrameError(stoppedSentence);
    const CameraWire::Received answer = reply(CameraWire::Kind::admitted, CameraWire::Kind::refused, timeout);
    if (answer.message.kind == CameraWire::Kind::refused)
        throw CameraFrameError(answer.message.text);
}

void CameraStreamClient::stop()
{
    if (CameraWire::send(m_socket.get(), CameraWire::Message{CameraWire::Kind::stop}) != CameraWire::Sent::sent)
        throw CameraFrameError(stoppedSentence);
}

StreamPropertyRequest CameraStreamClient::setProperties(const StreamPropertyRequest& request, std::chrono::milliseconds timeout)
{
    CameraWire::Message message{CameraWire::Kind::setProperties};
    message.request = request;
    if (CameraWire::send(m_socket.get(), message) != CameraWire::Sent::sent)
        throw CameraFrameError(stoppedSentence);
    const CameraWire::Received answer = reply(CameraWire::Kind::properties, CameraWire::Kind::properties, timeout);
    if (!answer.message.text.empty())
        throw CameraFrameError(answer.message.text);
    return answer.message.request;
}

bool CameraStreamClient::write(const MediaSample& sample, std::uint64_t sequenceNumber)
{
    if (!sample.pixels || sample.pixels->fd() < 0)
        throw CameraFrameError("The camera picture must be shareable.");
    CameraWire::Message frame{CameraWire::Kind::frame};
    frame.sequenceNumber = sequenceNumber;
    frame.presentation = sample.presentation;
    frame.pixelFormat = sample.pixels->format();
    frame.width = sample.pixels->width();
    frame.height = sample.pixels->height();
    switch (CameraWire::send(m_socket.get(), frame, sample.pixels->fd(), /*dontWait=*/true)) {
    case CameraWire::Sent::sent:
        return true;
    case CameraWire::Sent::full:
        return false;
    case CameraWire::Sent::closed:
        break;
    }
    throw CameraFrameError(stoppedSentence);
}

std::optional<CameraStreamClient::Event> CameraStreamClient::next(std::chrono::milliseconds timeout)
{
    while (!m_early.empty()) {
        CameraWire::Received early = std::move(m_early.front());
        m_early.pop_front();
        if (auto event = eventOf(early))
            return event;
    }
    // A zero timeout still looks once, without waiting, at what has arrived.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::max(std::chrono::milliseconds(0),
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        auto received = receiveWithin(left);
        if (received) {
            if (auto event = eventOf(*received))
                return event;
            continue;
        }
        if (left.count() == 0)
            return std::nullopt;
    }
}

} // namespace ostrel
