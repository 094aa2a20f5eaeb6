// A camera host for tests: the queue runs only when the test says so, the timer ticks only when
// the test fires it, sink requests wait until the test completes them, and everything sent or
// acknowledged is recorded. addDevice can be made to refuse.
#pragma once

#include "Platform/VirtualCamera/CameraHost.hpp"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ostrel {

class FakeCameraHost final : public CameraHost {
public:
    struct Sent {
        MediaSample sample;
        std::uint64_t hostTimeInNanoseconds = 0;
    };
    struct Acknowledgement {
        std::uint64_t sequenceNumber = 0;
        std::uint64_t hostTimeInNanoseconds = 0;
        bool operator==(const Acknowledgement&) const = default;
    };

    void post(std::function<void()> work) override;
    std::unique_ptr<CameraTimer> startTimer(std::chrono::nanoseconds interval, std::function<void()> tick) override;
    void addDevice(CameraProviderSource& provider, CameraStreamSource& source, CameraStreamSource& sink) override;
    void send(const MediaSample& sample, std::uint64_t hostTimeInNanoseconds) override;
    void consumeSampleBuffer(const CameraClient& client, std::function<void(SinkSample)> completion) override;
    void notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeInNanoseconds) override;

    // Makes the next addDevice throw std::runtime_error(message).
    void refuseDevice(std::string message) { m_refusal = std::move(message); }

    // Runs the jobs posted so far, and those they post.
    void runPosted();
    // One tick of the running timer (if any), then the posted jobs. False when no timer runs.
    bool fireTimer();
    [[nodiscard]] bool isTimerRunning() const;
    [[nodiscard]] int timersStarted() const { return m_timersStarted; }
    [[nodiscard]] std::chrono::nanoseconds timerInterval() const { return m_interval; }

    // Completes the oldest outstanding sink request with `result` as the platform would (from its
    // own thread; the device's hop onto the queue happens in runPosted). False when none waits.
    bool completeRequest(SinkSample result);
    [[nodiscard]] std::size_t outstandingRequests() const { return m_requests.size(); }
    [[nodiscard]] const std::vector<CameraClient>& requestedClients() const { return m_requestedClients; }

    [[nodiscard]] const std::vector<Sent>& sent() const { return m_sent; }
    [[nodiscard]] const std::vector<Acknowledgement>& acknowledgements() const { return m_acknowledgements; }
    void clearRecords();

    [[nodiscard]] CameraProviderSource* provider() const { return m_provider; }

private:
    struct TimerState {
        std::function<void()> tick;
        bool cancelled = false;
    };
    class Timer;

    std::deque<std::function<void()>> m_posted;
    std::shared_ptr<TimerState> m_timer;
    int m_timersStarted = 0;
    std::chrono::nanoseconds m_interval{0};
    std::deque<std::function<void(SinkSample)>> m_requests;
    std::vector<CameraClient> m_requestedClients;
    std::vector<Sent> m_sent;
    std::vector<Acknowledgement> m_acknowledgements;
    std::string m_refusal;
    CameraProviderSource* m_provider = nullptr;
};

} // namespace ostrel
