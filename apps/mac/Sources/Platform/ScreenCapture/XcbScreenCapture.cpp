#include "Platform/ScreenCapture/XcbScreenCapture.hpp"

#include "Platform/ScreenCapture/ScreenStreamSound.hpp"
#include "Platform/ScreenCapture/XcbScreenGrabber.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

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
        if (m_thread.joinable())
            throw ScreenCaptureError("The stream is already running.");
        auto grabber = std::make_unique<XcbScreenGrabber>(m_display);
        {
            const std::lock_guard lock(m_mutex);
            grabber->checkTarget(m_filter);
        }
        m_thread = std::jthread([this, grabber = std::move(grabber)](std::stop_token stop) mutable {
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
        const std::lock_guard lock(m_mutex);
        m_filter = filter;
        m_wake.notify_all();
    }

    void updateConfiguration(const ScreenCaptureConfiguration& configuration) override
    {
        const std::lock_guard lock(m_mutex);
        m_configuration = configuration;
        ++m_configurationUpdates;
        m_audioSwitchedOff = m_audioSwitchedOff || !configuration.capturesAudio;
        m_wake.notify_all();
    }

private:
    void halt()
    {
        if (!m_thread.joinable())
            return;
        m_thread.request_stop();
        m_wake.notify_all();
        m_thread.join();
        m_thread = std::jthread();
    }

    void deliverAudio(const AudioSampleBuffer& block) noexcept
    {
        std::vector<std::shared_ptr<ScreenStreamOutput>> outputs;
        {
            const std::lock_guard lock(m_mutex);
            outputs = m_audioOutputs;
        }
        for (const auto& output : outputs)
            output->streamDidOutputAudio(block);
    }

    // The capture thread, the stream's sample queue: one frame per interval on the monotonic
    // clock; a late frame moves the schedule on instead of bursting to catch up.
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
                audio = {m_configuration.capturesAudio && !m_audioOutputs.empty(), m_configurationUpdates,
                    std::exchange(m_audioSwitchedOff, false)};
            }
            m_sound.follow(configuration, audio, m_delegate.get());
            try {
                const auto capturedAt = std::chrono::steady_clock::now();
                if (PixelBufferRef buffer = grabber.grab(filter, configuration)) {
                    buffer->setCapturedAt(capturedAt);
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
            next += interval;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now;
            std::unique_lock lock(m_mutex);
            m_wake.wait_until(lock, stop, next, [] { return false; });
        }
        m_sound.endSession();
    }

    const std::string m_display;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    ScreenContentFilter m_filter;
    ScreenCaptureConfiguration m_configuration;
    const std::shared_ptr<ScreenStreamOutput> m_delegate;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_screenOutputs;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_audioOutputs;
    std::uint64_t m_configurationUpdates = 0;
    bool m_audioSwitchedOff = false;
    // Used by the capture thread only.
    ScreenStreamSound m_sound {[this](const AudioSampleBuffer& block) { deliverAudio(block); }};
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
