// The virtual camera feed against the real OstrelCamera service: the program picture reaches the
// camera's readers at most 30 times a second, a service that dies fails the feed with its
// sentence, and a restarted service is written into again within a second.
#include "VirtualCamera/CameraSinkOutput.hpp"
#include "VirtualCamera/VirtualCameraFeed.hpp"

#include "Platform/VirtualCamera/CameraWire.hpp"
#include "Support/ChildProcess.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/mman.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace ostrel {
namespace {

fs::path runtimeFolder()
{
    return std::getenv("XDG_RUNTIME_DIR");
}

std::unique_ptr<ChildProcess> startService()
{
    ProcessOptions options;
    options.program = testing::builtProgram("OstrelCamera");
    options.environment["OSTREL_CAMERA_APPLICATION"] = fs::read_symlink("/proc/self/exe").string();
    auto service = ChildProcess::launch(options);
    const fs::path sink = CameraWire::socketPath(runtimeFolder(), StreamDirection::sink);
    EXPECT_TRUE(testing::until([&] { return CameraWire::connectTo(sink).isOpen(); }, 5s));
    return service;
}

// A reader of the camera's source socket, noting when each BGRA frame showing the program (a
// shade of 200) came.
class Reader {
public:
    Reader() : m_socket(CameraWire::connectTo(CameraWire::socketPath(runtimeFolder(), StreamDirection::source)))
    {
        EXPECT_EQ(CameraWire::send(m_socket.get(), CameraWire::Message {CameraWire::Kind::start}), CameraWire::Sent::sent);
        CameraWire::Message bgra {CameraWire::Kind::setProperties};
        bgra.request.activeFormatIndex = 1;
        EXPECT_EQ(CameraWire::send(m_socket.get(), bgra), CameraWire::Sent::sent);
        m_thread = std::jthread([this](std::stop_token stop) { read(stop); });
    }

    std::vector<std::uint64_t> programTimes()
    {
        const std::lock_guard lock(m_mutex);
        return m_times;
    }

private:
    void read(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            pollfd watched {m_socket.get(), POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0)
                continue;
            auto received = CameraWire::receive(m_socket.get());
            if (!received)
                return;
            const CameraWire::Message& message = received->message;
            if (message.kind != CameraWire::Kind::frame || message.pixelFormat != pixelFormatBGRA)
                continue;
            const PixelLayout layout = *PixelLayout::of(message.pixelFormat, message.width, message.height);
            void* mapped = ::mmap(nullptr, layout.byteCount, PROT_READ, MAP_SHARED, received->memory.get(), 0);
            if (mapped == MAP_FAILED)
                continue;
            const std::uint8_t middle = static_cast<const std::uint8_t*>(mapped)[540 * layout.planes[0].bytesPerRow + 960 * 4 + 1];
            ::munmap(mapped, layout.byteCount);
            // The camera's scaler may move a shade by a step or two.
            if (middle >= 190 && middle <= 210) {
                const std::lock_guard lock(m_mutex);
                m_times.push_back(message.hostTimeInNanoseconds);
            }
        }
    }

    UniqueFd m_socket;
    std::mutex m_mutex;
    std::vector<std::uint64_t> m_times;
    std::jthread m_thread;
};

// Offers program frames at 60 a second from a thread of its own, as a compositor would.
class Program {
public:
    explicit Program(VirtualCameraFeed& feed) : m_feed(feed)
    {
        m_thread = std::jthread([this](std::stop_token stop) {
            std::string frame(1280 * 720 * 4, '\xC8');
            while (!stop.stop_requested()) {
                (void)m_feed.append(frame, 1280, 720);
                std::this_thread::sleep_for(16ms);
            }
        });
    }

private:
    VirtualCameraFeed& m_feed;
    std::jthread m_thread;
};

TEST(VirtualCameraFeedService, DeliversAtMostThirtyASecondAndFollowsTheServiceThroughARestart)
{
    auto service = startService();
    Reader reader;
    VirtualCameraFeed feed(std::make_shared<CameraSinkOutput>(runtimeFolder()), {1920, 1080});
    feed.start();
    Program program(feed);

    ASSERT_TRUE(testing::until([&] { return reader.programTimes().size() >= 45; }, 10s))
        << feed.failure() << " after " << feed.frames() << " frames";
    const auto times = reader.programTimes();
    const double seconds = static_cast<double>(times.back() - times.front()) / 1e9;
    const double rate = static_cast<double>(times.size() - 1) / seconds;
    EXPECT_LE(rate, 30.5) << "the reader gets at most 30 program frames a second";
    EXPECT_EQ(feed.failure(), "");

    service->kill();
    (void)service->wait();
    // A frame already being admitted when the service dies reads "Ostrel Camera stopped." first; the
    // next attempt, a second later, finds nothing listening.
    EXPECT_TRUE(testing::until(
        [&] { return feed.failure() == "Ostrel Camera is not running. Turn it on in Settings, then try again."; }, 5s))
        << feed.failure();
    EXPECT_FALSE(feed.ready());

    service = startService();
    const auto restarted = std::chrono::steady_clock::now();
    const std::int64_t before = feed.frames();
    ASSERT_TRUE(testing::until([&] { return feed.frames() > before; }, 5s));
    EXPECT_LE(std::chrono::steady_clock::now() - restarted, 1500ms) << "reopened within the one-second retry";
    EXPECT_EQ(feed.failure(), "");
    feed.stop();
    service->terminate();
    (void)service->wait();
}

} // namespace
} // namespace ostrel
