/*
 * Packs a Message into one fixed-size Packet and unpacks it at the other end of a Unix-domain
 * sequenced-packet socket, which keeps packet boundaries. send() copies the fields, marks the
 * optional ones that are present with flag bits and attaches a descriptor as ancillary data.
 * receive() reverses this and hands out a message only after its size, header, kind and text
 * length have been checked. connectTo() opens a client's end of such a connection. No state is
 * kept between calls.
 */
#include "Platform/VirtualCamera/CameraWire.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>

namespace ostrel {

namespace {

constexpr std::uint32_t magic = 0x4F43414D; // "OCAM"
constexpr std::uint32_t version = 1;

// Bits that tell an absent member from a zero one: a request with only a duration travels as flags
// 2, and its formatIndex of 0 is ignored on arrival.
enum Flags : std::uint32_t { hasIndex = 1, hasDuration = 2 };

// The packet as it travels; both ends are built from this tree on one machine.
struct Packet {
    // The fields before the text take 80 bytes with no padding, so a packet is 592 bytes. Changing
    // a field changes what both ends must agree on, which is what the version is compared for.
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t kind;
    std::uint32_t pixelFormat;
    std::uint64_t sequenceNumber;
    std::uint64_t hostTimeInNanoseconds;
    std::int64_t presentationValue;
    std::int32_t presentationTimescale;
    std::int32_t width;
    std::int32_t height;
    std::uint32_t flags;
    std::int64_t formatIndex;
    std::int64_t durationValue;
    std::int32_t durationTimescale;
    std::uint32_t textLength;
    char text[CameraWire::maximumText];
};

bool isKnownKind(std::uint32_t kind)
{
    // Kinds run from 1 to 8, so 0 and 9 are rejected. A kind added after acknowledged needs this
    // upper bound moved.
    return kind >= static_cast<std::uint32_t>(CameraWire::Kind::start)
        && kind <= static_cast<std::uint32_t>(CameraWire::Kind::acknowledged);
}

} // namespace

std::filesystem::path CameraWire::socketFolder(const std::filesystem::path& runtimeFolder)
{
    return runtimeFolder / "ostrel-camera";
}

std::filesystem::path CameraWire::socketPath(const std::filesystem::path& runtimeFolder, StreamDirection direction)
{
    switch (direction) {
    case StreamDirection::source:
        return socketFolder(runtimeFolder) / "camera.sock";
    case StreamDirection::sink:
        return socketFolder(runtimeFolder) / "input.sock";
    }
    return {};
}

CameraWire::Sent CameraWire::send(int socket, const Message& message, int memory, bool dontWait)
{
    // Zeroed so that absent members and the unused end of the text travel as zeros, not as
    // leftover stack bytes.
    Packet packet{};
    packet.magic = magic;
    packet.version = version;
    packet.kind = static_cast<std::uint32_t>(message.kind);
    packet.pixelFormat = message.pixelFormat;
    packet.sequenceNumber = message.sequenceNumber;
    packet.hostTimeInNanoseconds = message.hostTimeInNanoseconds;
    packet.presentationValue = message.presentation.value;
    packet.presentationTimescale = message.presentation.timescale;
    packet.width = message.width;
    packet.height = message.height;
    if (message.request.activeFormatIndex) {
        packet.flags |= hasIndex;
        packet.formatIndex = *message.request.activeFormatIndex;
    }
    if (message.request.frameDuration) {
        packet.flags |= hasDuration;
        packet.durationValue = message.request.frameDuration->value;
        packet.durationTimescale = message.request.frameDuration->timescale;
    }
    // Longer text is cut by bytes: 600 bytes arrive as the first 512. No terminator is sent, so
    // the length is what delimits the text.
    packet.textLength = static_cast<std::uint32_t>(std::min(message.text.size(), maximumText));
    std::memcpy(packet.text, message.text.data(), packet.textLength);

    iovec part{&packet, sizeof packet};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    // The kernel gives the receiver its own descriptor for the same open file; the caller still
    // owns `memory` and must close it.
    if (memory >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&header);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &memory, sizeof(int));
    }
    // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which ends the process
    // by default.
    const int flags = MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0);
    if (::sendmsg(socket, &header, flags) == static_cast<ssize_t>(sizeof packet))
        return Sent::sent;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Sent::full : Sent::closed;
}

std::optional<CameraWire::Received> CameraWire::receive(int socket)
{
    Packet packet{};
    iovec part{&packet, sizeof packet};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    // Close-on-exec is set as the descriptor arrives, leaving no gap in which another thread's
    // fork and exec could inherit it.
    const ssize_t length = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);

    Received received;
    // Runs before the packet is checked, so a descriptor that came with a rejected packet already
    // belongs to `received`.
    for (cmsghdr* item = CMSG_FIRSTHDR(&header); item; item = CMSG_NXTHDR(&header, item)) {
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_RIGHTS && item->cmsg_len == CMSG_LEN(sizeof(int))) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(item), sizeof(int));
            received.memory = UniqueFd(fd);
        }
    }
    // An oversized packet is cut to the buffer and still returns the expected length, so only
    // MSG_TRUNC reveals it. A closed connection gives length 0 and ends here too.
    if (length != static_cast<ssize_t>(sizeof packet) || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0
        || packet.magic != magic || packet.version != version || !isKnownKind(packet.kind)
        || packet.textLength > maximumText)
        return std::nullopt;

    Message& message = received.message;
    message.kind = static_cast<Kind>(packet.kind);
    message.sequenceNumber = packet.sequenceNumber;
    message.hostTimeInNanoseconds = packet.hostTimeInNanoseconds;
    message.presentation = {packet.presentationValue, packet.presentationTimescale};
    message.pixelFormat = packet.pixelFormat;
    message.width = packet.width;
    message.height = packet.height;
    if (packet.flags & hasIndex)
        message.request.activeFormatIndex = packet.formatIndex;
    if (packet.flags & hasDuration)
        message.request.frameDuration = MediaTime{packet.durationValue, packet.durationTimescale};
    message.text.assign(packet.text, packet.textLength);
    return received;
}

UniqueFd CameraWire::connectTo(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The path needs room for its terminating zero: with the 108 bytes of sun_path on Linux, 107
    // is the longest that fits.
    if (text.size() >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    if (!socket.isOpen() || ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {};
    return socket;
}

} // namespace ostrel
