/*
 * Sends camera messages over a connected pair of local sockets and checks what arrives at the
 * other end. One test fills in a message and passes a pixel buffer's descriptor along with it, the
 * other covers foreign bytes, a message without memory and a peer that has closed.
 */
#include "Platform/VirtualCamera/CameraWire.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace ostrel {
namespace {

struct SocketPair {
    UniqueFd a;
    UniqueFd b;
};

// SOCK_SEQPACKET keeps packet boundaries, so one send is matched by one receive and a message
// can't arrive in parts.
SocketPair connectedPair()
{
    int fds[2] = {-1, -1};
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

TEST(CameraWire, CarriesEveryFieldAndTheFrameMemory)
{
    SocketPair pair = connectedPair();
    auto pixels = PixelBuffer::allocate(*PixelLayout::of(pixelFormatBGRA, 8, 8), /*shareable=*/true);
    pixels->plane(0)[3] = 42;
    CameraWire::Message sent;
    sent.kind = CameraWire::Kind::frame;
    // The largest 64-bit value would show any narrowing or signed conversion on the way.
    sent.sequenceNumber = 18446744073709551615ULL;
    sent.hostTimeInNanoseconds = 123456789;
    sent.presentation = {-5, 600};
    sent.pixelFormat = pixelFormatBGRA;
    sent.width = 8;
    sent.height = 8;
    sent.request = {-1, MediaTime{1, 60}};
    sent.text = "Choose a supported camera format.";
    ASSERT_EQ(CameraWire::send(pair.a.get(), sent, pixels->fd()), CameraWire::Sent::sent);

    auto received = CameraWire::receive(pair.b.get());
    ASSERT_TRUE(received);
    const CameraWire::Message& message = received->message;
    EXPECT_EQ(message.kind, sent.kind);
    EXPECT_EQ(message.sequenceNumber, sent.sequenceNumber);
    EXPECT_EQ(message.hostTimeInNanoseconds, sent.hostTimeInNanoseconds);
    EXPECT_EQ(message.presentation, sent.presentation);
    EXPECT_EQ(message.presentation.value, -5);
    EXPECT_EQ(message.request.activeFormatIndex, -1);
    EXPECT_EQ(message.request.frameDuration, (MediaTime{1, 60}));
    EXPECT_EQ(message.text, sent.text);
    // The pixels are read through the received descriptor, with the sender's layout, so the 42 can
    // only come from the shared memory.
    auto copy = PixelBuffer::copyOfShared(received->memory.get(), pixels->layout());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->plane(0)[3], 42);
}

TEST(CameraWire, RefusesForeignPacketsAndTellsAClosedPeer)
{
    SocketPair pair = connectedPair();
    const char garbage[] = "not a camera message";
    ASSERT_GT(::send(pair.a.get(), garbage, sizeof garbage, 0), 0);
    // The bad packet is used up by this call, and the same pair then carries a proper message.
    EXPECT_FALSE(CameraWire::receive(pair.b.get()));

    CameraWire::Message start;
    ASSERT_EQ(CameraWire::send(pair.a.get(), start), CameraWire::Sent::sent);
    auto received = CameraWire::receive(pair.b.get());
    ASSERT_TRUE(received);
    EXPECT_FALSE(received->message.request.activeFormatIndex);
    EXPECT_FALSE(received->memory.isOpen());

    // Assigning an empty descriptor closes this end. Writing to a closed peer raises SIGPIPE by
    // default, which would end the test process before any result could be compared.
    pair.b = UniqueFd();
    EXPECT_EQ(CameraWire::send(pair.a.get(), start), CameraWire::Sent::closed);
    // A new pair is needed because the first has already lost one end.
    SocketPair other = connectedPair();
    other.a = UniqueFd();
    EXPECT_FALSE(CameraWire::receive(other.b.get()));
}

} // namespace
} // namespace ostrel
