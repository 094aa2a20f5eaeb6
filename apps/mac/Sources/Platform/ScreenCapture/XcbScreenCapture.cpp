/*
 * Runs a screen stream on a thread of its own that grabs frames on a schedule and hands them to
 * the registered outputs. Callers change filter, configuration and outputs under one mutex; the
 * thread copies them at the start of each round and calls out without the lock. An eventfd cuts
 * its sleeps short when a setting changes, the sound needs attention or the stream ends. A failed
 * grab ends the thread and is told to the delegate.
 */
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"

#include "Platform/ScreenCapture/ScreenStreamSound.hpp"
#include "Platform/ScreenCapture/XcbScreenGrabber.hpp"
#include "Platform/VirtualCamera/UniqueFd.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

namespace {

class XcbScreenStream final : public ScreenStream {
public:
    XcbScreenStream(std::string display, const ScreenContentFilter& filter,
        const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate)
        : m_display(std::move(display)), m_filter(filter), m_configuration(configuration), m_delegate(std::move(delegate))
    {
    }

    ~XcbScreenStream() override { halt(); }

    XcbScreenStream(const XcbScreenStream&) = delete;
    XcbScreenStream& operator=(const XcbScreenStream&) = delete;

    void addScreenOutput(std::shared_ptr<ScreenStreamOutput> output) override
    {
        const std::lock_guard lock(m_mutex);
        m_screenOutputs.push_back(std::move(output));
    }

    void addAudioOutput(std::shared_ptr<ScreenStreamOutput> output) override
    {
        const std::lock_guard lock(m_mutex);
        m_audioOutputs.push_back(std::move(output));
    }

    void startCapture() override
    {
        // A thread that ended by itself after a failed grab is still joinable, so the stream must
        // be stopped before it can start again.
        if (m_thread.joinable())
            throw ScreenCaptureError("The stream is already running.");
        // Made once and kept for later starts; non-blocking, so a read without a pending wake
        // returns at once instead of hanging the thread.
        if (!m_wakeFd.isOpen())
            m_wakeFd = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!m_wakeFd.isOpen())
            throw ScreenCaptureError("The capture thread could not be set up.");
        // Connecting and checking the target happen on the caller's thread, so that a missing
        // server or window is thrown to the caller; afterwards the grabber belongs to the capture
        // thread alone.
        auto grabber = std::make_unique<XcbScreenGrabber>(m_display);
        {
            const std::lock_guard lock(m_mutex);
            grabber->checkTarget(m_filter);
        }
        m_thread = std::jthread([this, grabber = std::move(grabber)](std::stop_token stop) mutable {
            pthread_setname_np(pthread_self(), "ostrel.screen");
            run(*grabber, stop);
        });
    }

    void stopCapture() override
    {
        if (!m_thread.joinable())
            throw ScreenCaptureError("The stream is not running.");
        halt();
    }

    void updateContentFilter(const ScreenContentFilter& filter) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_filter = filter;
        }
        wake();
    }

    void updateConfiguration(const ScreenCaptureConfiguration& configuration) override
    {
        {
            const std::lock_guard lock(m_mutex);
            // Compared before m_configuration is overwritten, and kept until taken: going from 1 s
            // to 100 ms sets it, and a later update back to 1 s does not clear it.
            m_sooner = m_sooner || configuration.minimumFrameInterval < m_configuration.minimumFrameInterval;
            m_configuration = configuration;
            ++m_configurationUpdates;
            // Remembered because off and on again between two frames would otherwise look like no
            // change to the thread.
            m_audioSwitchedOff = m_audioSwitchedOff || !configuration.capturesAudio;
        }
        wake();
    }

private:
    void halt()
    {
        if (!m_thread.joinable())
            return;
        // The stop request alone does not end a poll, so the wake follows it; a thread not yet
        // asleep finds the eventfd readable and does not stay asleep.
        m_thread.request_stop();
        wake();
        m_thread.join();
        m_thread = std::jthread();
    }

    // Ends the capture thread's wait, also one that has not begun yet.
    void wake() noexcept
    {
        if (!m_wakeFd.isOpen())
            return;
        // The eventfd adds the value to its counter, which stays readable until it is read, so
        // several wakes merge into one and none is lost before the poll.
        const std::uint64_t one = 1;
        while (::write(m_wakeFd.get(), &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    // Until `deadline` (none: without end), a wake, or, when `watchesServer`, anything the server
    // sends.
    void waitUntil(std::optional<std::chrono::steady_clock::time_point> deadline, int server, bool watchesServer) noexcept
    {
        std::array<pollfd, 2> fds {{{m_wakeFd.get(), POLLIN, 0}, {server, POLLIN, 0}}};
        int timeout = -1;
        if (deadline) {
            // Rounded up, as 0.4 ms cut to 0 would make the caller's loop spin until the deadline.
            // The clamp turns a passed deadline into no wait and caps one poll at a minute; the
            // loop then waits again.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 60'000));
        }
        // With one descriptor, unread server data does not end the wait; otherwise pending reports
        // would keep waking a thread that waits for the next frame's time.
        if (::poll(fds.data(), watchesServer ? 2 : 1, timeout) > 0 && (fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            static_cast<void>(::read(m_wakeFd.get(), &count, sizeof count));
        }
    }

    void deliverAudio(const AudioSampleBuffer& block) noexcept
    {
        // Copied so that an output is called without the lock and may add outputs or update the
        // stream from its callback.
        std::vector<std::shared_ptr<ScreenStreamOutput>> outputs;
        {
            const std::lock_guard lock(m_mutex);
            outputs = m_audioOutputs;
        }
        for (const auto& output : outputs)
            output->streamDidOutputAudio(block);
    }

    // Whether an update asked for a shorter interval since the capture thread last looked.
    bool takeSooner()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_sooner, false);
    }

    // The capture thread, the stream's sample queue: at most one frame per interval on the
    // monotonic clock; a late frame moves the schedule on instead of bursting to catch up. While
    // the last frame stands until the server reports a change, the thread sleeps until one comes.
    // An update to a shorter interval takes the next frame at once: a slow stream that a
    // recording now needs does not keep it waiting out the slow interval.
    void run(XcbScreenGrabber& grabber, std::stop_token stop) noexcept
    {
        auto next = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            ScreenContentFilter filter;
            ScreenCaptureConfiguration configuration;
            std::vector<std::shared_ptr<ScreenStreamOutput>> outputs;
            ScreenStreamSound::Request audio;
            {
                const std::lock_guard lock(m_mutex);
                filter = m_filter;
                configuration = m_configuration;
                outputs = m_screenOutputs;
                // Takes the switched-off mark in the same locked step as the configuration, so a
                // change after it counts for the next round.
                audio = {m_configuration.capturesAudio && !m_audioOutputs.empty(), m_configurationUpdates,
                    std::exchange(m_audioSwitchedOff, false)};
            }
            m_sound.follow(configuration, audio, m_delegate.get());
            try {
                const auto capturedAt = std::chrono::steady_clock::now();
                if (PixelBufferRef buffer = grabber.grab(filter, configuration, capturedAt)) {
                    const ScreenFrame frame {std::move(buffer), static_cast<int>(ScreenFrameStatus::complete), capturedAt};
                    for (const auto& output : outputs)
                        output->streamDidOutputScreen(frame);
                }
            } catch (const std::exception& error) {
                m_sound.endSession();
                if (m_delegate)
                    m_delegate->streamDidStop(error.what());
                return;
            }
            const auto interval = std::max<std::chrono::nanoseconds>(configuration.minimumFrameInterval,
                std::chrono::milliseconds(1));
            // With a 100 ms interval a frame due at 0 and done at 30 puts the next at 100; one
            // done at 250 puts it at 250, and the frames due at 100 and 200 are skipped.
            next += interval;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now;
            if (stop.stop_requested())
                break;
            const bool awaits = grabber.awaitsChange(filter, configuration);
            // XCB may already have read events into its own queue, where a poll on the socket
            // cannot see them, so that queue is emptied before sleeping.
            if (awaits && !grabber.changeReported(configuration))
                waitUntil(std::nullopt, grabber.fileDescriptor(), true);
            // A change comes at the next frame's time, not before.
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < next) {
                if (takeSooner()) {
                    next = std::chrono::steady_clock::now();
                    break;
                }
                waitUntil(next, grabber.fileDescriptor(), false);
            }
        }
        m_sound.endSession();
    }

    const std::string m_display;
    std::mutex m_mutex;
    UniqueFd m_wakeFd; // written to end the capture thread's wait
    ScreenContentFilter m_filter;
    ScreenCaptureConfiguration m_configuration;
    const std::shared_ptr<ScreenStreamOutput> m_delegate;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_screenOutputs;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_audioOutputs;
    std::uint64_t m_configurationUpdates = 0;
    bool m_audioSwitchedOff = false;
    bool m_sooner = false;
    // Used by the capture thread only.
    ScreenStreamSound m_sound {[this](const AudioSampleBuffer& block) { deliverAudio(block); }, [this] { wake(); }};
    std::jthread m_thread;
};

} // namespace

XcbScreenCapture::XcbScreenCapture(std::string display) : m_display(std::move(display)) {}

std::unique_ptr<ScreenStream> XcbScreenCapture::makeStream(const ScreenContentFilter& filter,
    const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate)
{
    return std::make_unique<XcbScreenStream>(m_display, filter, configuration, std::move(delegate));
}

} // namespace ostrel
