// A connection to the OstrelCamera service on this machine: the studio writes its program frames
// into the sink with it, and any program reads the camera's source with it. One connection is one
// client of the service: starting the sink admits it (only the studio is admitted), setting
// properties changes the stream for everyone, and closing the connection stops its stream.
//
// Throws CameraFrameError: "Ostrel Camera is not running." when the service does not answer,
// "Ostrel Camera stopped." when the connection ends, and the service's refusals word for word.
// One thread at a time.
#pragma once

#include "Platform/VirtualCamera/CameraHost.hpp"
#include "Platform/VirtualCamera/CameraWire.hpp"

#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>

namespace ostrel {

class CameraStreamClient {
public:
    struct Event {
        enum class Kind { acknowledged, frame };
        Kind kind = Kind::acknowledged;
        std::uint64_t sequenceNumber = 0;
        std::uint64_t hostTimeInNanoseconds = 0;
        std::optional<MediaSample> sample; // frames only
    };

    CameraStreamClient(StreamDirection direction, const std::filesystem::path& runtimeFolder);

    // Starts the stream for this client; throws the service's refusal (the sink admits only the
    // studio, and one studio at a time).
    void start(std::chrono::milliseconds timeout);
    void stop();
    // The stream's active format index and frame duration after the request; throws the refusal
    // ("Choose a supported camera format.", "Ostrel Camera runs at 30 frames per second.").
    [[nodiscard]] StreamPropertyRequest setProperties(const StreamPropertyRequest& request, std::chrono::milliseconds timeout);
    // Queues one frame on the sink. False when the camera's queue is full and the frame was not
    // sent (the caller drops it). The buffer must be shareable: "The camera picture must be
    // shareable." otherwise.
    [[nodiscard]] bool write(const MediaSample& sample, std::uint64_t sequenceNumber);
    // The next acknowledgement (sink) or frame (source) within `timeout`; none when nothing came.
    // A zero timeout takes only what has already arrived.
    [[nodiscard]] std::optional<Event> next(std::chrono::milliseconds timeout);

private:
    // None when nothing came within `timeout`.
    [[nodiscard]] std::optional<CameraWire::Received> receiveWithin(std::chrono::milliseconds timeout);
    [[nodiscard]] CameraWire::Received reply(CameraWire::Kind first, CameraWire::Kind second, std::chrono::milliseconds timeout);
    [[nodiscard]] static std::optional<Event> eventOf(const CameraWire::Received& received);

    UniqueFd m_socket;
    std::deque<CameraWire::Received> m_early; // arrived while waiting for a reply
};

} // namespace ostrel
