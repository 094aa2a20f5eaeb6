// The messages between the OstrelCamera service and its clients on this machine. The service
// listens on two Unix-domain sequenced-packet sockets in the user's runtime folder: the sink
// ("input.sock"), into which the studio writes its program picture, and the source ("camera.sock"),
// from which any local program reads the camera. Each message is one packet; a frame carries its
// pixels as a memfd passed alongside (SCM_RIGHTS), sealed against shrinking, laid out as
// PixelLayout::of(format, width, height) says.
//
// Client to service: start, stop, setProperties, frame (sink only, with its sequence number).
// Service to client: admitted or refused (with the refusal's sentence) after start; properties
// after setProperties (text holds the refusal, if any); acknowledged with the sequence number of
// every sink frame taken; frame (source only) with the picture and its host time.
//
// Functions are stateless and safe from any thread.
#pragma once

#include "Platform/VirtualCamera/CameraHost.hpp"
#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ostrel::CameraWire {

enum class Kind : std::uint32_t { start = 1, stop, setProperties, frame, admitted, refused, properties, acknowledged };

struct Message {
    Kind kind = Kind::start;
    std::uint64_t sequenceNumber = 0;
    std::uint64_t hostTimeInNanoseconds = 0;
    MediaTime presentation;
    PixelFormat pixelFormat = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    StreamPropertyRequest request; // setProperties; the current values in a properties reply
    std::string text;              // at most maximumText bytes travel
};

inline constexpr std::size_t maximumText = 512;

struct Received {
    Message message;
    UniqueFd memory; // the frame's pixels, when one was passed
};

// The folder of the sockets and the two sockets, below the runtime folder.
[[nodiscard]] std::filesystem::path socketFolder(const std::filesystem::path& runtimeFolder);
[[nodiscard]] std::filesystem::path socketPath(const std::filesystem::path& runtimeFolder, StreamDirection direction);

enum class Sent { sent, full, closed };

// Sends one message, with `memory` passed along when it is a descriptor. `full` only with
// `dontWait`, when the peer's queue has no room; `closed` when the peer is gone.
Sent send(int socket, const Message& message, int memory = -1, bool dontWait = false);
// The next message; none when the peer closed the connection or sent something malformed.
[[nodiscard]] std::optional<Received> receive(int socket);
// A connected client socket; not open when nothing listens at `path`.
[[nodiscard]] UniqueFd connectTo(const std::filesystem::path& path);

} // namespace ostrel::CameraWire
