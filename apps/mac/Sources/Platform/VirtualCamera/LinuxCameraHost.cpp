/*
 * Runs the virtual camera as a poll loop over two listening sockets, their client connections,
 * timer descriptors and a wake-up descriptor. addDevice must come before run, since it opens the
 * listeners and stores the provider and streams that the loop calls. A sink client's frame goes
 * from serve through handle into that connection's queue, and offerQueued hands it to the one
 * pending consume request. Outgoing frames pass through send to the loopback device, if one is
 * open, and to started source clients. The methods share State, where a mutex guards only the
 * posted work.
 */
#include "Platform/VirtualCamera/LinuxCameraHost.hpp"

#include "Platform/VirtualCamera/LoopbackLookup.hpp"

#include "Platform/VirtualCamera/CameraWire.hpp"
#include "Platform/VirtualCamera/UniqueFd.hpp"
#include "Platform/VirtualCamera/VirtualCameraError.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ostrel {

namespace {

// The sink queue the streams advertise: a client may have this many frames waiting.
constexpr std::size_t sinkQueueSize = 3;
// Frames sent to readers stay out of their pool this long (in frames), so a reader a little behind
// still finds the picture it was sent rather than a newer one being drawn into the same memory.
constexpr std::size_t framesHeldForReaders = 3;
constexpr const char* refusedSentence = "Ostrel Camera takes its picture only from Ostrel.";

// Owned jointly by the caller's timer handle and the loop's list, so the loop learns from the flag
// that the handle is gone and the handle need not search the list.
struct TimerEntry {
    UniqueFd fd;
    std::function<void()> tick;
    bool cancelled = false;
};

class LinuxTimer final : public CameraTimer {
public:
    explicit LinuxTimer(std::shared_ptr<TimerEntry> entry) : m_entry(std::move(entry)) {}
    // Dropping the handle stops the timer at once: the flag makes run skip the entry and erase it
    // before the next poll, and the descriptor is closed without waiting for that. The entry stays
    // alive while run holds it, so a tick may destroy its own timer.
    ~LinuxTimer() override
    {
        m_entry->cancelled = true;
        m_entry->fd = UniqueFd();
    }

private:
    std::shared_ptr<TimerEntry> m_entry;
};

// One accepted client. The started flag is set between startStream and stopStream, which keeps the
// two calls paired when a client repeats a message or leaves without a stop. Only sink clients get
// frames into the queue.
struct Connection {
    UniqueFd socket;
    StreamDirection direction = StreamDirection::source;
    CameraClient client;
    bool started = false;
    std::deque<SinkSample> queued;
};

// The request names its client by id and not by pointer, since the connection may be gone by the
// time the request is answered.
struct PendingConsume {
    std::uint64_t clientID = 0;
    std::function<void(SinkSample)> completion;
};

std::string errorText(int error)
{
    return std::system_category().message(error);
}

sockaddr_un addressOf(const fs::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // sun_path holds 108 bytes on Linux and the terminating zero must fit too, so a path of 107
    // bytes passes and one of 108 is refused instead of being cut short.
    if (text.size() >= sizeof address.sun_path)
        throw VirtualCameraError(fmt::format("The camera's socket path is too long: {}", text));
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// A listening socket at `path`, replacing a socket file left behind by a service that ended.
UniqueFd listenAt(const fs::path& path)
{
    // The address is built first, so a path that is too long throws before any file is removed.
    const sockaddr_un address = addressOf(path);
    ::unlink(path.c_str());
    // SOCK_SEQPACKET keeps the boundaries between messages on a connection. The listener does not
    // block, so accept returns at once when the client has left since the poll.
    UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // The chain stops at the first failure. bind fails on a path that already exists, hence the
    // unlink, and the mode is narrowed to the owner before listen because no client can connect
    // until then.
    if (!socket.isOpen() || ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::chmod(path.c_str(), 0600) != 0 || ::listen(socket.get(), 16) != 0)
        throw VirtualCameraError(fmt::format("The camera input {} could not be opened: {}", path.string(), errorText(errno)));
    return socket;
}

// Reads the link the kernel keeps for the running program. It yields nothing when the process has
// ended or may not be inspected, and accept then leaves the client without a signing identity.
std::optional<fs::path> executableOf(pid_t pid)
{
    std::error_code error;
    fs::path executable = fs::read_symlink(fmt::format("/proc/{}/exe", pid), error);
    if (error)
        return std::nullopt;
    return executable;
}

// V4L2's ABGR32 lies in memory as blue, green, red, alpha, so it matches BGRA despite the reversed
// name. Every other format is announced as NV12.
std::uint32_t loopbackFormat(PixelFormat format)
{
    return format == pixelFormatBGRA ? V4L2_PIX_FMT_ABGR32 : V4L2_PIX_FMT_NV12;
}

} // namespace

// Everything here except the posted queue is used without a lock, so it belongs to the thread that
// calls run. Work from another thread has to come in through post.
struct LinuxCameraHost::State {
    LinuxCameraHostSettings settings;
    fs::path applicationExecutable;
    CameraProviderSource* provider = nullptr;
    CameraStreamSource* source = nullptr;
    CameraStreamSource* sink = nullptr;
    // Index 0 is the source listener and index 1 the sink listener; accept and run both rely on
    // that order.
    UniqueFd listeners[2];
    // Held open for the moment the process runs out of descriptors: freed, it lets one arriving
    // client be accepted and closed at once.
    UniqueFd reserve;
    // No descriptor is left even for that: the listeners are not watched until a connection closes.
    bool acceptPaused = false;
    UniqueFd wake;
    std::mutex postedMutex;
    std::deque<std::function<void()>> posted;
    std::vector<std::shared_ptr<TimerEntry>> timers;
    std::map<int, Connection> connections; // by socket
    // Ids are not reused, unlike descriptor numbers, so an id kept after its client left matches
    // no later client.
    std::uint64_t nextClientID = 1;
    std::optional<PendingConsume> pendingConsume;
    std::optional<std::uint64_t> writerID; // the sink client the last sample came from
    UniqueFd loopback;
    std::optional<fs::path> loopbackPath;
    // The format the device last accepted. It starts at 0, so the first frame makes writeLoopback
    // set the format.
    PixelFormat loopbackPixelFormat = 0;
    // Kept between frames so that clearing it leaves its capacity for the next picture.
    std::vector<std::uint8_t> packed;
    std::deque<PixelBufferRef> heldForReaders;

    CameraStreamSource& stream(StreamDirection direction) { return direction == StreamDirection::sink ? *sink : *source; }
    Connection* connectionOf(std::uint64_t clientID);
    void accept(StreamDirection direction);
    void turnAway(int listener);
    void serve(int socket);
    void handle(Connection& connection, CameraWire::Received received);
    void close(int socket);
    void offerQueued();
    void findLoopback(const std::string& cardLabel);
    void writeLoopback(const MediaSample& sample);
    void runPosted();
};

// Searches one by one because the map is keyed by socket. The pointer stays valid while other
// clients come and go, as map entries do not move, but ends with close of this client.
Connection* LinuxCameraHost::State::connectionOf(std::uint64_t clientID)
{
    for (auto& [socket, connection] : connections) {
        if (connection.client.id == clientID)
            return &connection;
    }
    return nullptr;
}

LinuxCameraHost::LinuxCameraHost(LinuxCameraHostSettings settings) : m_state(std::make_unique<State>())
{
    m_state->settings = std::move(settings);
    std::error_code ignored;
    // The link under /proc names the resolved file, so symbolic links in the configured path are
    // resolved here to make the comparison in accept match. On an error the path stays empty, and
    // accept then identifies nobody.
    m_state->applicationExecutable = fs::weakly_canonical(m_state->settings.applicationExecutable, ignored);
    m_state->wake = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    m_state->reserve = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
LinuxCameraHost::~LinuxCameraHost() = default;

void LinuxCameraHost::post(std::function<void()> work)
{
    {
        std::lock_guard lock(m_state->postedMutex);
        m_state->posted.push_back(std::move(work));
    }
    // Written after the job is in the queue, so the loop that wakes finds it there. Several posts
    // add up in the counter and cost the loop a single wake-up.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_state->wake.get(), &one, sizeof one);
}

std::unique_ptr<CameraTimer> LinuxCameraHost::startTimer(std::chrono::nanoseconds interval, std::function<void()> tick)
{
    auto entry = std::make_shared<TimerEntry>();
    entry->fd = UniqueFd(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    entry->tick = std::move(tick);
    itimerspec schedule{};
    // Whole seconds and the remainder go in separately, as tv_nsec must stay below one second:
    // 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
    schedule.it_interval.tv_sec = static_cast<time_t>(interval.count() / 1'000'000'000);
    schedule.it_interval.tv_nsec = static_cast<long>(interval.count() % 1'000'000'000);
    // A zero it_value would disarm the timer instead of firing it immediately, so the smallest
    // delay is used.
    schedule.it_value.tv_nsec = 1; // the first tick is due at once
    ::timerfd_settime(entry->fd.get(), 0, &schedule, nullptr);
    // The loop polls the entry from its next round on, and does so only until the returned handle
    // is destroyed.
    m_state->timers.push_back(entry);
    return std::make_unique<LinuxTimer>(std::move(entry));
}

void LinuxCameraHost::addDevice(CameraProviderSource& provider, CameraStreamSource& source, CameraStreamSource& sink)
{
    State& state = *m_state;
    if (state.settings.runtimeFolder.empty())
        throw VirtualCameraError("The user's runtime folder is not set (XDG_RUNTIME_DIR).");
    if (!state.wake.isOpen())
        throw VirtualCameraError(fmt::format("The camera could not set up its queue: {}", errorText(errno)));
    const fs::path folder = CameraWire::socketFolder(state.settings.runtimeFolder);
    // A folder that is already there is accepted, since an earlier run may have made it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw VirtualCameraError(fmt::format("The camera's folder {} could not be created: {}", folder.string(), errorText(errno)));
    const fs::path sourcePath = CameraWire::socketPath(state.settings.runtimeFolder, StreamDirection::source);
    const fs::path sinkPath = CameraWire::socketPath(state.settings.runtimeFolder, StreamDirection::sink);
    // Both are probed before either is replaced, so a running service keeps both of its sockets.
    if (CameraWire::connectTo(sourcePath).isOpen() || CameraWire::connectTo(sinkPath).isOpen())
        throw VirtualCameraError("Another Ostrel Camera is already running.");
    // Both listeners are opened into locals, so if the second one throws, the first is closed and
    // State still has none.
    UniqueFd sourceListener = listenAt(sourcePath);
    UniqueFd sinkListener = listenAt(sinkPath);
    state.listeners[0] = std::move(sourceListener);
    state.listeners[1] = std::move(sinkListener);
    // Only the addresses are kept, so the provider and both streams must outlive the serving of
    // clients.
    state.provider = &provider;
    state.source = &source;
    state.sink = &sink;

    state.findLoopback(provider.providerProperties().name);
    // The loopback device has no connection that could send a start, so its stream is started
    // here. This must follow the storing of the streams above.
    if (state.loopback.isOpen())
        source.startStream();
}

void LinuxCameraHost::State::findLoopback(const std::string& cardLabel)
{
    const std::optional<fs::path> found = findLoopbackDevice(cardLabel);
    if (!found)
        return;
    // Opened without blocking so that a device that cannot take a frame does not hold up the loop.
    // If opening fails, loopback stays closed and the path unset, and the camera goes on with its
    // socket clients alone.
    UniqueFd device(::open(found->c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
    if (!device.isOpen())
        return;
    loopback = std::move(device);
    loopbackPath = *found;
}

void LinuxCameraHost::State::writeLoopback(const MediaSample& sample)
{
    const PixelBuffer& pixels = *sample.pixels;
    if (pixels.format() != loopbackPixelFormat) {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
        format.fmt.pix.width = static_cast<std::uint32_t>(pixels.width());
        format.fmt.pix.height = static_cast<std::uint32_t>(pixels.height());
        format.fmt.pix.pixelformat = loopbackFormat(pixels.format());
        format.fmt.pix.field = V4L2_FIELD_NONE;
        format.fmt.pix.bytesperline = static_cast<std::uint32_t>(pixels.format() == pixelFormatBGRA ? pixels.width() * 4 : pixels.width());
        format.fmt.pix.colorspace = V4L2_COLORSPACE_REC709;
        // On failure the remembered format is left as it was, so this frame is dropped and the
        // next one tries again.
        if (::ioctl(loopback.get(), VIDIOC_S_FMT, &format) != 0)
            return;
        loopbackPixelFormat = pixels.format();
    }
    // The device takes tightly packed rows.
    packed.clear();
    for (int plane = 0; plane < pixels.planeCount(); ++plane) {
        const PixelPlane& layout = pixels.layout().planes[static_cast<std::size_t>(plane)];
        // Holds for both NV12 planes, because the half-width chroma row stores two bytes per
        // sample pair. At width 1280 a BGRA row is 5120 bytes and an NV12 row 1280; the padding up
        // to bytesPerRow is left out.
        const std::size_t rowBytes = pixels.format() == pixelFormatBGRA ? static_cast<std::size_t>(pixels.width()) * 4
                                                                         : static_cast<std::size_t>(pixels.width());
        for (int row = 0; row < layout.rows; ++row) {
            const std::uint8_t* start = pixels.plane(plane) + static_cast<std::size_t>(row) * layout.bytesPerRow;
            packed.insert(packed.end(), start, start + rowBytes);
        }
    }
    [[maybe_unused]] const ssize_t written = ::write(loopback.get(), packed.data(), packed.size());
}

std::optional<fs::path> LinuxCameraHost::loopbackDevice() const
{
    return m_state->loopbackPath;
}

fs::path LinuxCameraHost::socketPath(StreamDirection direction) const
{
    return CameraWire::socketPath(m_state->settings.runtimeFolder, direction);
}

void LinuxCameraHost::send(const MediaSample& sample, std::uint64_t hostTimeInNanoseconds)
{
    State& state = *m_state;
    if (!sample.pixels)
        return;
    if (state.loopback.isOpen())
        state.writeLoopback(sample);
    // Readers get the buffer's own memory, which they can map only for reading; the camera's
    // buffers are shareable throughout, so nothing is copied per frame.
    const int memory = sample.pixels->fd();
    if (memory < 0)
        return;
    // The new frame goes in before the oldest is let go: with three held, the fourth makes the
    // size 4 and the first is released, so the last three stay referenced.
    state.heldForReaders.push_back(sample.pixels);
    if (state.heldForReaders.size() > framesHeldForReaders)
        state.heldForReaders.pop_front();
    for (auto& [socket, connection] : state.connections) {
        if (connection.direction != StreamDirection::source || !connection.started)
            continue;
        CameraWire::Message frame;
        frame.kind = CameraWire::Kind::frame;
        frame.hostTimeInNanoseconds = hostTimeInNanoseconds;
        frame.presentation = sample.presentation;
        frame.pixelFormat = sample.pixels->format();
        frame.width = sample.pixels->width();
        frame.height = sample.pixels->height();
        // A reader that does not keep up misses this frame rather than stalling the camera.
        CameraWire::send(socket, frame, memory, /*dontWait=*/true);
    }
}

void LinuxCameraHost::consumeSampleBuffer(const CameraClient& client, std::function<void(SinkSample)> completion)
{
    // A request still waiting belongs to a sink that was cleared; it ends as failed so every
    // completion runs once.
    if (m_state->pendingConsume) {
        auto abandoned = std::move(m_state->pendingConsume->completion);
        m_state->pendingConsume.reset();
        abandoned(SinkSample{std::nullopt, 0, true});
    }
    m_state->pendingConsume = PendingConsume{client.id, std::move(completion)};
    // Posted and not called directly, so the completion does not run inside this call. A
    // completion that asks for the next frame straight away would otherwise recurse once per
    // queued frame.
    post([state = m_state.get()] { state->offerQueued(); });
}

// Matches the pending request with the oldest frame of its client. It is called when either side
// may have changed: a new request, a new frame or a closed connection. With no frame queued, the
// request simply stays pending.
void LinuxCameraHost::State::offerQueued()
{
    if (!pendingConsume)
        return;
    Connection* connection = connectionOf(pendingConsume->clientID);
    // The client has left, so no frame can come; the request ends as failed instead of waiting
    // forever.
    if (!connection) {
        auto completion = std::move(pendingConsume->completion);
        pendingConsume.reset();
        completion(SinkSample{std::nullopt, 0, true});
        return;
    }
    if (connection->queued.empty())
        return;
    SinkSample sample = std::move(connection->queued.front());
    connection->queued.pop_front();
    // Remembered before the completion runs, so that an acknowledgement sent from within it
    // already goes to this client.
    writerID = connection->client.id;
    auto completion = std::move(pendingConsume->completion);
    // Cleared before the call, because the completion may ask for another frame, and
    // consumeSampleBuffer would take a request still stored here for an abandoned one.
    pendingConsume.reset();
    completion(std::move(sample));
}

void LinuxCameraHost::notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeInNanoseconds)
{
    State& state = *m_state;
    if (!state.writerID)
        return;
    // Looked up by id each time, since the writer may have disconnected after its frame was taken;
    // the acknowledgement is then dropped.
    Connection* writer = state.connectionOf(*state.writerID);
    if (!writer)
        return;
    CameraWire::Message acknowledged;
    acknowledged.kind = CameraWire::Kind::acknowledged;
    acknowledged.sequenceNumber = sequenceNumber;
    acknowledged.hostTimeInNanoseconds = hostTimeInNanoseconds;
    CameraWire::send(writer->socket.get(), acknowledged, -1, /*dontWait=*/true);
}

void LinuxCameraHost::State::accept(StreamDirection direction)
{
    const int listener = listeners[direction == StreamDirection::sink ? 1 : 0].get();
    UniqueFd socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!socket.isOpen()) {
        // The client stays queued and the listener readable: left alone, the loop would spin.
        if (errno == EMFILE || errno == ENFILE)
            turnAway(listener);
        return;
    }
    // The kernel supplies these credentials for the peer, so they do not depend on anything the
    // client sends.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return;
    Connection connection;
    connection.direction = direction;
    connection.client.id = nextClientID++;
    // The stand-in for a code signature: the studio is this user's process running the installed
    // studio program.
    const auto executable = executableOf(peer.pid);
    // All conditions must hold, or the client is still connected but without the signing identity.
    // The check for an empty path keeps an unset program from counting as a match.
    if (peer.uid == ::geteuid() && executable && !applicationExecutable.empty() && *executable == applicationExecutable)
        connection.client.signingID = settings.applicationSigningID;
    // The number is read before the move, which takes the descriptor out of the local.
    const int fd = socket.get();
    connection.socket = std::move(socket);
    const CameraClient client = connection.client;
    // Stored before the provider is told, so connectionOf already finds the client during that
    // call.
    connections.emplace(fd, std::move(connection));
    provider->connect(client);
}

void LinuxCameraHost::State::turnAway(int listener)
{
    if (reserve.isOpen()) {
        reserve = UniqueFd();
        UniqueFd turnedAway(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        reserve = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    }
    acceptPaused = !reserve.isOpen();
}

void LinuxCameraHost::State::close(int socket)
{
    auto found = connections.find(socket);
    if (found == connections.end())
        return;
    // Copied out because erasing destroys the connection, and the calls below still need these
    // values.
    const CameraClient client = found->second.client;
    const bool started = found->second.started;
    const StreamDirection direction = found->second.direction;
    connections.erase(found);
    // Erasing the connection closed its socket, and the descriptor freed by that is what allows
    // the reserve to be opened again.
    if (!reserve.isOpen())
        reserve = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    acceptPaused = false;
    if (started)
        stream(direction).stopStream();
    provider->disconnect(client);
    // The connection is already erased, so offerQueued finds no client and completes the request
    // as failed.
    if (pendingConsume && pendingConsume->clientID == client.id)
        offerQueued();
}

// Reports the properties in force after the request, with an empty text when it was accepted and
// the reason when it was refused.
static CameraWire::Message propertiesReply(const StreamProperties& properties, std::string refusal)
{
    CameraWire::Message reply;
    reply.kind = CameraWire::Kind::properties;
    reply.request.activeFormatIndex = properties.activeFormatIndex;
    reply.request.frameDuration = properties.frameDuration;
    reply.text = std::move(refusal);
    return reply;
}

static SinkSample sinkSampleOf(const CameraWire::Received& received,
    const std::optional<std::pair<std::int32_t, std::int32_t>>& pictureSize)
{
    const CameraWire::Message& message = received.message;
    // Starts out failed with its sequence number set, so each early return below still says which
    // frame it was. If the size is 1280 by 720, a header of 1920 by 1080 returns here with no
    // picture.
    SinkSample result{std::nullopt, message.sequenceNumber, true};
    // Copying a picture the camera cannot show would cost as much as its header claims.
    if (pictureSize && std::pair(message.width, message.height) != *pictureSize)
        return result;
    const auto layout = PixelLayout::of(message.pixelFormat, message.width, message.height);
    if (!layout || !received.memory.isOpen())
        return result;
    PixelBufferRef pixels = PixelBuffer::copyOfShared(received.memory.get(), *layout);
    if (!pixels)
        return result;
    const VideoFormatDescription description{message.pixelFormat, message.width, message.height};
    result.sample = MediaSample::make(std::move(pixels), description, MediaTime{1, 30}, message.presentation, MediaTime::invalid());
    result.failed = !result.sample;
    return result;
}

// Acts on one message. close erases the connection and leaves the reference dangling, so the cases
// that call it return without touching it again.
void LinuxCameraHost::State::handle(Connection& connection, CameraWire::Received received)
{
    CameraStreamSource& target = stream(connection.direction);
    const int socket = connection.socket.get();
    switch (received.message.kind) {
    case CameraWire::Kind::start: {
        if (!target.authorizedToStartStream(connection.client)) {
            CameraWire::Message refused;
            refused.kind = CameraWire::Kind::refused;
            refused.text = refusedSentence;
            CameraWire::send(socket, refused);
            close(socket);
            return;
        }
        // A repeated start is admitted again but does not start the stream twice, since close or a
        // stop gives back only one.
        if (!connection.started) {
            connection.started = true;
            target.startStream();
        }
        CameraWire::Message admitted;
        admitted.kind = CameraWire::Kind::admitted;
        CameraWire::send(socket, admitted);
        return;
    }
    case CameraWire::Kind::stop:
        // Frames queued before the stop are not shown after a later start.
        connection.queued.clear();
        if (connection.started) {
            connection.started = false;
            target.stopStream();
        }
        return;
    case CameraWire::Kind::setProperties: {
        std::string refusal;
        try {
            target.setStreamProperties(received.message.request);
        } catch (const std::runtime_error& error) {
            refusal = error.what();
        }
        // The reply is sent in both cases and reads the properties back from the stream, so a
        // refused client learns what still applies.
        CameraWire::send(socket, propertiesReply(target.streamProperties(), std::move(refusal)));
        return;
    }
    case CameraWire::Kind::frame:
        if (connection.direction != StreamDirection::sink || !connection.started)
            return;
        // Failed frames are queued as well, so they reach the device in the order they were sent.
        // run stops asking for input from this client once three are waiting.
        connection.queued.push_back(sinkSampleOf(received, settings.sinkPictureSize));
        offerQueued();
        return;
    case CameraWire::Kind::admitted:
    case CameraWire::Kind::refused:
    case CameraWire::Kind::properties:
    case CameraWire::Kind::acknowledged:
        // Only the service sends these; a client that does is confused and is let go.
        close(socket);
        return;
    }
}

void LinuxCameraHost::State::serve(int socket)
{
    auto found = connections.find(socket);
    // A job or another client handled earlier in the same round may have closed this socket.
    if (found == connections.end())
        return;
    auto received = CameraWire::receive(socket);
    // Nothing received ends the connection, and close also stops its stream and fails its pending
    // request.
    if (!received) {
        close(socket);
        return;
    }
    handle(found->second, std::move(*received));
}

void LinuxCameraHost::State::runPosted()
{
    std::uint64_t count = 0;
    // The counter is reset before the queue is taken. A job posted in between is either taken now
    // or leaves the counter set, which costs at most one empty pass; the other order could strand
    // a job.
    [[maybe_unused]] const ssize_t read = ::read(wake.get(), &count, sizeof count);
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(postedMutex);
        // Jobs run from a local queue after the lock is released, so they may call post
        // themselves. What they post waits for the next round, which lets sockets and timers have
        // their turn.
        work.swap(posted);
    }
    for (auto& job : work)
        job();
}

void LinuxCameraHost::run()
{
    State& state = *m_state;
    enum class Source { wake, listener, timer, connection };
    struct Watched {
        // The index means something different per kind: 0 or 1 for a listener, a position in the
        // timer list, or the socket itself for a connection.
        Source kind;
        int index;
    };
    for (;;) {
        // The descriptors of cancelled timers are already closed, so their entries must go before
        // the poll list is built.
        std::erase_if(state.timers, [](const auto& timer) { return timer->cancelled; });
        std::vector<pollfd> fds;
        std::vector<Watched> watched;
        // fds and watched are filled in step, so an entry's position in one finds it in the other.
        // The wake-up comes first, and posted work therefore runs ahead of timers and clients.
        fds.push_back({state.wake.get(), POLLIN, 0});
        watched.push_back({Source::wake, 0});
        for (int index = 0; index < 2; ++index) {
            fds.push_back({state.listeners[index].get(), static_cast<short>(state.acceptPaused ? 0 : POLLIN), 0});
            watched.push_back({Source::listener, index});
        }
        for (std::size_t index = 0; index < state.timers.size(); ++index) {
            fds.push_back({state.timers[index]->fd.get(), POLLIN, 0});
            watched.push_back({Source::timer, static_cast<int>(index)});
        }
        for (const auto& [socket, connection] : state.connections) {
            // A sink client with a full queue is not read until the camera takes a frame, so the
            // kernel's socket buffer holds its further frames back.
            const bool full = connection.direction == StreamDirection::sink && connection.queued.size() >= sinkQueueSize;
            // Even with no events requested, poll still reports a hang-up or an error, so a full
            // client that has gone is noticed.
            fds.push_back({socket, static_cast<short>(full ? 0 : POLLIN), 0});
            watched.push_back({Source::connection, socket});
        }
        // Waits without a time limit, as timers and posted work have descriptors of their own. A
        // signal only restarts the round, while any other failure ends run.
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A tick may cancel or start timers, so the entries polled are kept. New clients are
        // accepted last: a descriptor closed in this round may be reused by them.
        const auto timers = state.timers;
        std::vector<StreamDirection> arriving;
        for (std::size_t index = 0; index < fds.size(); ++index) {
            if (fds[index].revents == 0)
                continue;
            const Watched& item = watched[index];
            switch (item.kind) {
            case Source::wake:
                state.runPosted();
                break;
            case Source::listener:
                arriving.push_back(item.index == 1 ? StreamDirection::sink : StreamDirection::source);
                break;
            case Source::timer: {
                const auto& timer = timers[static_cast<std::size_t>(item.index)];
                std::uint64_t expirations = 0;
                // Reading returns the expirations since the last read and resets them, so a late
                // loop ticks once: three missed intervals give one tick, not three. The flag is
                // tested first because a cancelled timer's descriptor is closed.
                if (!timer->cancelled && ::read(timer->fd.get(), &expirations, sizeof expirations) > 0 && !timer->cancelled)
                    timer->tick();
                break;
            }
            case Source::connection:
                state.serve(item.index);
                break;
            }
        }
        for (StreamDirection direction : arriving)
            state.accept(direction);
    }
}

} // namespace ostrel
