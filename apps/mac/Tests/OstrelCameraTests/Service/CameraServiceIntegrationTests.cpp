#include "OstrelCameraKit/CameraFrameError.hpp"
#include "OstrelCameraKit/CameraPixels.hpp"
#include "OstrelCameraKit/CameraStreamClient.hpp"
#include "Platform/VirtualCamera/CameraWire.hpp"
#include "Support/ChildProcess.hpp"

#include "ErrorMatchers.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace ostrel {
namespace {

using testing::ThrowsError;

fs::path runtimeFolder()
{
    return std::getenv("XDG_RUNTIME_DIR");
}

fs::path thisProgram()
{
    return fs::read_symlink("/proc/self/exe");
}

// Starts the service in the test's runtime folder, admitting `application` as the studio, and
// waits until it listens. With `descriptorLimit` it runs under prlimit with that many descriptors.
std::unique_ptr<ChildProcess> startService(const fs::path& application, std::optional<int> descriptorLimit = std::nullopt)
{
    ProcessOptions options;
    options.program = testing::builtProgram("OstrelCamera");
    if (descriptorLimit) {
        options.arguments = {"--nofile=" + std::to_string(*descriptorLimit) + ":" + std::to_string(*descriptorLimit), "--",
            options.program.string()};
        options.program = "/usr/bin/prlimit";
    }
    options.environment["OSTREL_CAMERA_APPLICATION"] = application.string();
    auto service = ChildProcess::launch(options);
    const fs::path sink = CameraWire::socketPath(runtimeFolder(), StreamDirection::sink);
    (void)testing::until([&] { return CameraWire::connectTo(sink).isOpen(); }, 5s);
    return service;
}

// Reads the camera on its own thread and notes, per BGRA frame, its host time and two pixels: one
// in the middle of the picture and the top-left corner. It maps each frame instead of copying it,
// so it keeps up even on a busy machine.
class CameraReader {
public:
    struct Seen {
        std::uint64_t hostTime;
        std::uint8_t middle;
        std::uint8_t corner;
    };

    CameraReader() : m_socket(CameraWire::connectTo(CameraWire::socketPath(runtimeFolder(), StreamDirection::source)))
    {
        EXPECT_EQ(CameraWire::send(m_socket.get(), CameraWire::Message{CameraWire::Kind::start}), CameraWire::Sent::sent);
        CameraWire::Message bgra{CameraWire::Kind::setProperties};
        bgra.request.activeFormatIndex = 1;
        EXPECT_EQ(CameraWire::send(m_socket.get(), bgra), CameraWire::Sent::sent);
        m_thread = std::jthread([this](std::stop_token stop) { read(stop); });
    }

    std::vector<Seen> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

    // The frames read once `enough` holds of them, or after several seconds.
    template<typename Predicate>
    std::vector<Seen> seenWhen(Predicate enough)
    {
        std::vector<Seen> frames;
        (void)testing::until(
            [&] {
                frames = seen();
                return enough(frames);
            },
            10s);
        return frames;
    }

private:
    void read(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            pollfd watched{m_socket.get(), POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0)
                continue;
            auto received = CameraWire::receive(m_socket.get());
            if (!received)
                return;
            const CameraWire::Message& message = received->message;
            // Frames sent before the switch to BGRA took effect are left out.
            if (message.kind != CameraWire::Kind::frame || message.pixelFormat != pixelFormatBGRA)
                continue;
            const PixelLayout layout = *PixelLayout::of(message.pixelFormat, message.width, message.height);
            void* mapped = ::mmap(nullptr, layout.byteCount, PROT_READ, MAP_SHARED, received->memory.get(), 0);
            if (mapped == MAP_FAILED)
                continue;
            const auto* bytes = static_cast<const std::uint8_t*>(mapped);
            const Seen frame{message.hostTimeInNanoseconds, bytes[540 * layout.planes[0].bytesPerRow + 960 * 4 + 1], bytes[1]};
            ::munmap(mapped, layout.byteCount);
            std::lock_guard lock(m_mutex);
            m_seen.push_back(frame);
        }
    }

    UniqueFd m_socket;
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::jthread m_thread;
};

constexpr std::uint8_t idleGray = 14;

TEST(CameraService, RefusesAWriterThatIsNotTheStudioButLetsItRead)
{
    const auto service = startService(testing::builtProgram("OstrelCamera"));
    CameraStreamClient writer(StreamDirection::sink, runtimeFolder());
    EXPECT_THAT([&] { writer.start(5s); }, ThrowsError<CameraFrameError>("Ostrel Camera takes its picture only from Ostrel."));
    CameraStreamClient reader(StreamDirection::source, runtimeFolder());
    reader.start(5s);
    EXPECT_THAT([&] { (void)reader.setProperties({2, std::nullopt}, 5s); },
        ThrowsError<CameraFrameError>("Choose a supported camera format."));
    auto frame = reader.next(5s);
    ASSERT_TRUE(frame && frame->sample);
    EXPECT_EQ(frame->sample->pixels->format(), pixelFormat420v);
}

TEST(CameraService, RelaysTheStudiosFramesInOrderAtTheTickRateThenShowsTheIdlePicture)
{
    const auto service = startService(thisProgram());
    CameraReader reader;
    CameraStreamClient writer(StreamDirection::sink, runtimeFolder());
    writer.start(5s);
    CameraStreamClient second(StreamDirection::sink, runtimeFolder());
    EXPECT_THAT([&] { second.start(5s); }, ThrowsError<CameraFrameError>("Ostrel Camera takes its picture only from Ostrel."));

    const CameraPixels pixels(pixelFormatBGRA, /*shareable=*/true, 1920, 1080);
    std::uint64_t lastAcknowledged = 0;
    for (std::uint64_t sequence = 1; sequence <= 8; ++sequence) {
        PixelBufferRef buffer = pixels.makeBuffer();
        std::memset(buffer->plane(0), static_cast<int>(100 + sequence * 10), buffer->bytesPerRow(0) * 1080);
        ASSERT_TRUE(writer.write(CameraPixels::sampleBuffer(buffer, MediaTime{static_cast<std::int64_t>(sequence), 30}), sequence));
        const auto acknowledged = writer.next(5s);
        ASSERT_TRUE(acknowledged);
        EXPECT_EQ(acknowledged->sequenceNumber, sequence);
        lastAcknowledged = acknowledged->hostTimeInNanoseconds;
    }

    const auto seen = reader.seenWhen([&](const auto& frames) {
        return !frames.empty() && frames.back().corner == idleGray && frames.back().hostTime > lastAcknowledged;
    });
    ASSERT_GE(seen.size(), 10U);

    // The studio's shades arrive in the order written, each shown for at least one tick.
    std::vector<std::uint8_t> shades;
    for (const auto& frame : seen) {
        if (frame.corner != idleGray && (shades.empty() || shades.back() != frame.middle))
            shades.push_back(frame.middle);
    }
    EXPECT_EQ(shades, (std::vector<std::uint8_t>{110, 120, 130, 140, 150, 160, 170, 180}));

    // 30 frames a second by the service's host clock: never more frames than ticks, and most
    // frames about one tick apart (a busy machine delays ticks; the unit tests pin the interval).
    const std::uint64_t span = seen.back().hostTime - seen.front().hostTime;
    EXPECT_LE(seen.size() - 1, span / 33'333'333 + 2);
    std::vector<std::uint64_t> intervals;
    for (std::size_t index = 1; index < seen.size(); ++index)
        intervals.push_back(seen[index].hostTime - seen[index - 1].hostTime);
    std::nth_element(intervals.begin(), intervals.begin() + static_cast<std::ptrdiff_t>(intervals.size() / 2), intervals.end());
    EXPECT_GE(intervals[intervals.size() / 2], 25'000'000U);
    EXPECT_LE(intervals[intervals.size() / 2], 100'000'000U);

    // The last frame stays up for one second after it was taken, then the idle picture shows.
    const auto firstIdle = std::find_if(seen.begin(), seen.end(),
        [&](const auto& frame) { return frame.hostTime > lastAcknowledged && frame.corner == idleGray; });
    ASSERT_NE(firstIdle, seen.end());
    EXPECT_GE(firstIdle->hostTime - lastAcknowledged, 1'000'000'000U);
    EXPECT_LT(firstIdle->hostTime - lastAcknowledged, 2'000'000'000U);
    EXPECT_EQ(std::prev(firstIdle)->middle, 180);

    // Once the studio disconnects, a new studio instance is admitted.
    writer.stop();
    { CameraStreamClient ended = std::move(writer); }
    // Admitted as soon as the service has seen the first studio go.
    EXPECT_TRUE(testing::until(
        [&] {
            second = CameraStreamClient(StreamDirection::sink, runtimeFolder());
            try {
                second.start(5s);
                return true;
            } catch (const CameraFrameError&) {
                return false;
            }
        },
        5s));
}

TEST(CameraService, AcknowledgesFramesItCannotShowAndKeepsTheIdlePicture)
{
    const auto service = startService(thisProgram());
    CameraReader reader;
    // The wire itself, so the test can send what the studio's own client never would.
    UniqueFd writer = CameraWire::connectTo(CameraWire::socketPath(runtimeFolder(), StreamDirection::sink));
    ASSERT_EQ(CameraWire::send(writer.get(), CameraWire::Message{CameraWire::Kind::start}), CameraWire::Sent::sent);
    ASSERT_EQ(CameraWire::receive(writer.get())->message.kind, CameraWire::Kind::admitted);

    const CameraPixels small(pixelFormatBGRA, /*shareable=*/true, 1280, 720);
    PixelBufferRef smallPicture = small.makeBuffer();
    std::memset(smallPicture->plane(0), 200, smallPicture->bytesPerRow(0) * 720);
    UniqueFd unsealed(::memfd_create("unsealed", MFD_CLOEXEC));
    ASSERT_EQ(::ftruncate(unsealed.get(), static_cast<off_t>(PixelLayout::of(pixelFormatBGRA, 1920, 1080)->byteCount)), 0);
    struct Case {
        const char* label;
        int memory;
        std::int32_t width, height;
    };
    std::uint64_t sequence = 0;
    for (const Case& c : {Case{"720p picture", smallPicture->fd(), 1280, 720},
             Case{"memory that could shrink", unsealed.get(), 1920, 1080}, Case{"no memory", -1, 1920, 1080}}) {
        SCOPED_TRACE(c.label);
        CameraWire::Message frame{CameraWire::Kind::frame};
        frame.sequenceNumber = ++sequence;
        frame.pixelFormat = pixelFormatBGRA;
        frame.width = c.width;
        frame.height = c.height;
        ASSERT_EQ(CameraWire::send(writer.get(), frame, c.memory), CameraWire::Sent::sent);
        auto acknowledged = CameraWire::receive(writer.get());
        ASSERT_TRUE(acknowledged);
        EXPECT_EQ(acknowledged->message.kind, CameraWire::Kind::acknowledged);
        EXPECT_EQ(acknowledged->message.sequenceNumber, sequence);
    }
    const auto seen = reader.seenWhen([](const auto& frames) { return frames.size() >= 5; });
    ASSERT_GE(seen.size(), 5U);
    for (const auto& frame : seen)
        EXPECT_EQ(frame.corner, idleGray);
}

// A number from /proc/<pid>/status ("VmHWM", "VmRSS", ...), in KiB.
std::size_t statusKiB(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":"))
            return std::stoul(line.substr(field.size() + 1));
    }
    return 0;
}

// The CPU time the process used so far, in clock ticks.
long cpuTicks(pid_t pid)
{
    const std::string text = testing::readText("/proc/" + std::to_string(pid) + "/stat");
    // The fields after the command's closing parenthesis; user and system time are the 12th and 13th.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int index = 0; index < 13 && fields >> field; ++index) {
        if (index >= 11)
            ticks += std::stol(field);
    }
    return ticks;
}

TEST(CameraService, RefusesAFrameOfTheWrongSizeBeforeReadingIt)
{
    const auto service = startService(thisProgram());
    UniqueFd writer = CameraWire::connectTo(CameraWire::socketPath(runtimeFolder(), StreamDirection::sink));
    ASSERT_EQ(CameraWire::send(writer.get(), CameraWire::Message{CameraWire::Kind::start}), CameraWire::Sent::sent);
    ASSERT_EQ(CameraWire::receive(writer.get())->message.kind, CameraWire::Kind::admitted);

    // 8192 × 8192 BGRA, 256 MiB of sealed memory that nobody has touched: copying it in would
    // make the service that big and hold every reader up meanwhile.
    const PixelLayout layout = *PixelLayout::of(pixelFormatBGRA, 8192, 8192);
    UniqueFd memory(::memfd_create("oversized", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    ASSERT_EQ(::ftruncate(memory.get(), static_cast<off_t>(layout.byteCount)), 0);
    ASSERT_EQ(::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
    const std::size_t before = statusKiB(service->pid(), "VmHWM");
    CameraWire::Message frame{CameraWire::Kind::frame};
    frame.sequenceNumber = 1;
    frame.pixelFormat = pixelFormatBGRA;
    frame.width = 8192;
    frame.height = 8192;
    ASSERT_EQ(CameraWire::send(writer.get(), frame, memory.get()), CameraWire::Sent::sent);
    const auto acknowledged = CameraWire::receive(writer.get());
    ASSERT_TRUE(acknowledged);
    EXPECT_EQ(acknowledged->message.kind, CameraWire::Kind::acknowledged);
    EXPECT_EQ(acknowledged->message.sequenceNumber, 1U);
    EXPECT_LT(statusKiB(service->pid(), "VmHWM"), before + 32 * 1024) << "KiB at the peak";
}

TEST(CameraService, WaitsCalmlyWhileOutOfDescriptorsAndServesOnceOneFrees)
{
    const auto service = startService(thisProgram(), /*descriptorLimit=*/32);
    // More clients than the service has descriptors for; the rest wait in the listener's queue.
    std::vector<UniqueFd> clients;
    for (int count = 0; count < 30; ++count) {
        clients.push_back(CameraWire::connectTo(CameraWire::socketPath(runtimeFolder(), StreamDirection::source)));
        ASSERT_TRUE(clients.back().isOpen());
    }
    const long before = cpuTicks(service->pid());
    const long tick = ::sysconf(_SC_CLK_TCK);
    EXPECT_TRUE(testing::stillFalseAfter([&] { return cpuTicks(service->pid()) - before > tick / 3; }, 1s))
        << "the service spins on its listener";

    clients.clear();
    CameraStreamClient reader(StreamDirection::source, runtimeFolder());
    reader.start(5s);
    const auto frame = reader.next(5s);
    ASSERT_TRUE(frame && frame->sample);
}

TEST(CameraService, FailureToStartIsReportedWithExitStatusOne)
{
    const auto running = startService(thisProgram());
    struct Case {
        const char* label;
        bool withoutRuntimeFolder;
        const char* message;
    };
    for (const Case& c : {Case{"second service", false, "Another Ostrel Camera is already running."},
             Case{"no runtime folder", true, "The user's runtime folder is not set (XDG_RUNTIME_DIR)."}}) {
        SCOPED_TRACE(c.label);
        ProcessOptions options;
        options.program = testing::builtProgram("OstrelCamera");
        if (c.withoutRuntimeFolder)
            options.removedEnvironment.push_back("XDG_RUNTIME_DIR");
        const ProcessResult result = runProcess(options, 10s);
        EXPECT_EQ(result.exit, (ProcessExit{1, false}));
        EXPECT_EQ(result.error, std::string("Ostrel Camera could not start: ") + c.message + "\n");
    }
}

} // namespace
} // namespace ostrel
