// Carries the program picture into the virtual camera: a frame sink the compositor treats like a
// live output. It accepts at most 30 frames a second, one at a time, and never makes the
// compositor wait (append only tries the lock); on its own worker queue
// ("com.ostrel.camera.output") it letterboxes each accepted frame into the camera's size, stamps
// it with its capture time and hands it to the output, opening the output on the first frame and
// again at most once a second after it failed or lost its device.
//
// Nothing fails towards the caller: refused frames answer false, failures of the worker become
// `failure()` (the output's or the camera kit's sentence) until the next frame is taken or a
// start. start(), append() and the getters may be called from any thread; stop() waits for the
// frame in hand and must not be called from the worker queue.
#pragma once

#include "Composite/LiveFrameSink.hpp"
#include "Studio/OutputFrame.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ostrel {

class CameraPixels;
class SerialQueue;
class VirtualCameraOutput;

class VirtualCameraFeed final : public LiveFrameSink {
public:
    using SecondsClock = std::function<double()>;

    static constexpr double minimumGap = 0.03333233333333333; // a thirtieth of a second less a microsecond
    static constexpr double openRetry = 1.0;

    // The clock is the monotonic clock in seconds unless given.
    VirtualCameraFeed(std::shared_ptr<VirtualCameraOutput> output, OutputFrame outputSize, SecondsClock clock = {});
    ~VirtualCameraFeed() override;

    void start() override;
    void stop() override;
    // Takes tightly packed BGRA (width × height × 4 bytes, sides 1 ... 16384) for delivery.
    bool append(std::string_view bgra, int width, int height) override;
    bool isRunning() const override;
    bool ready() const override;
    std::string label() const override; // "Ostrel Camera on" / "Ostrel Camera off"
    std::string message() const override;
    std::string failure() const override;
    std::int64_t frames() const override;
    // An accepted frame is still on the worker.
    [[nodiscard]] bool isBusy() const;

private:
    void work(std::uint64_t generation, double time, std::string bytes, int width, int height);
    void fail(const std::string& sentence);
    void finish();

    const std::shared_ptr<VirtualCameraOutput> m_output;
    const SecondsClock m_clock;
    const OutputFrame m_outputSize;
    mutable std::mutex m_lock;
    bool m_running = false;
    bool m_pending = false;
    std::uint64_t m_generation = 0;
    std::optional<double> m_lastAccepted;
    std::int64_t m_frameCount = 0;
    std::string m_problem;
    // Worker queue only.
    std::unique_ptr<CameraPixels> m_pixels;
    bool m_opened = false;
    std::optional<double> m_lastOpenAttempt;
    // Last, so it is destroyed (and its queued work run) before the members it uses.
    std::unique_ptr<SerialQueue> m_worker;
};

} // namespace ostrel
