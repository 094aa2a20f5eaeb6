#include "Platform/ScreenCapture/PortalScreenCapture.hpp"

#include "Platform/ScreenCapture/PipeWireVideoStream.hpp"
#include "Platform/ScreenCapture/PortalScreenCast.hpp"
#include "Platform/ScreenCapture/ScreenCastChoices.hpp"
#include "Platform/ScreenCapture/ScreenFrameFitter.hpp"
#include "Platform/ScreenCapture/ScreenStreamSound.hpp"
#include "Platform/UserDefaults/UserDefaults.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace ostrel {

namespace {

// While the desktop still holds an earlier request of the studio's (its chooser open, or hung).
constexpr const char* waitingText = "Waiting for the desktop…";

// The words the X11 stream uses for a display or window that went away.
std::string lostText(ScreenContentFilter::Kind kind)
{
    return kind == ScreenContentFilter::Kind::window ? "The window is gone." : "The display is not available.";
}

class PortalScreenStream final : public ScreenStream {
public:
    PortalScreenStream(UserDefaults& settings, std::optional<std::string> busAddress, std::chrono::milliseconds callTimeout,
        const ScreenContentFilter& filter, const ScreenCaptureConfiguration& configuration,
        std::shared_ptr<ScreenStreamOutput> delegate)
        : m_settings(settings)
        , m_busAddress(std::move(busAddress))
        , m_callTimeout(callTimeout)
        , m_filter(filter)
        , m_configuration(configuration)
        , m_delegate(std::move(delegate))
    {
    }

    ~PortalScreenStream() override { halt(); }

    PortalScreenStream(const PortalScreenStream&) = delete;
    PortalScreenStream& operator=(const PortalScreenStream&) = delete;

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

    // Returns at once: the desktop may show its chooser, and a person takes a while to pick. The
    // session opens on the stream's thread, whose first act it is; a desktop that refuses stops the
    // stream with the sentence why.
    void startCapture() override
    {
        if (m_thread.joinable())
            throw ScreenCaptureError("The stream is already running.");
        PortalScreenCastRequest request;
        ScreenContentFilter asked;
        {
            const std::lock_guard lock(m_mutex);
            m_kind = m_filter.kind;
            asked = m_filter;
            m_castIDs = {ScreenCastChoices::sourceID(m_filter)};
            request.embedsCursor = m_configuration.showsCursor;
            m_lost.reset();
            m_newest.reset();
            m_newestDelivered = false;
            m_waiting.reset();
        }
        request.source = m_kind == ScreenContentFilter::Kind::window ? PortalScreenCastRequest::Source::window
                                                                      : PortalScreenCastRequest::Source::monitor;
        request.busAddress = m_busAddress;
        request.callTimeout = m_callTimeout;
        const std::uint32_t askedID = ScreenCastChoices::sourceID(asked);
        if (const auto choice = ScreenCastChoices::find(m_settings, asked.kind, askedID))
            request.restoreToken = choice->token;
        m_thread = std::jthread([this, request, kind = asked.kind, askedID](std::stop_token stop) {
            try {
                open(request, kind, askedID, stop);
            } catch (const ScreenCaptureError& error) {
                if (!stop.stop_requested() && m_delegate)
                    m_delegate->streamDidStop(error.what());
                return;
            }
            run(stop);
        });
    }

    void stopCapture() override
    {
        if (!m_thread.joinable())
            throw ScreenCaptureError("The stream is not running.");
        halt();
    }

    // Another source in the catalogue is another cast: the running one closes and the desktop is
    // asked for the new one. The choice the running cast was kept under counts as its own source.
    // A cast that was lost opens again for any source, the same one too (with its kept token).
    void updateContentFilter(const ScreenContentFilter& filter) override
    {
        bool switched = false;
        {
            const std::lock_guard lock(m_mutex);
            switched = m_thread.joinable()
                && (m_lost || filter.kind != m_kind
                    || std::find(m_castIDs.begin(), m_castIDs.end(), ScreenCastChoices::sourceID(filter)) == m_castIDs.end());
            m_filter = filter;
        }
        if (!switched)
            return;
        halt();
        startCapture();
    }

    void updateConfiguration(const ScreenCaptureConfiguration& configuration) override
    {
        const std::lock_guard lock(m_mutex);
        m_sooner = m_sooner || configuration.minimumFrameInterval < m_configuration.minimumFrameInterval;
        m_configuration = configuration;
        ++m_configurationUpdates;
        m_audioSwitchedOff = m_audioSwitchedOff || !configuration.capturesAudio;
        m_wake.notify_all();
    }

private:
    // On the stream's thread: the desktop's session and its PipeWire stream. A restore token the
    // desktop refused is dropped, and the desktop asked once more without it.
    void open(PortalScreenCastRequest request, ScreenContentFilter::Kind kind, std::uint32_t askedID,
        std::stop_token stop)
    {
        std::unique_ptr<PortalScreenCast> cast;
        bool refused = false;
        try {
            cast = askDesktop(request, stop);
        } catch (const PortalScreenCastRefused&) {
            refused = true;
        }
        if (refused) {
            // The choice keeps its name until the desktop shares again, so the new token lands
            // under the same choice; only a second failure loses it.
            request.restoreToken.reset();
            if (stop.stop_requested())
                throw ScreenCaptureError("The desktop did not share the screen.");
            try {
                cast = askDesktop(request, stop);
            } catch (...) {
                // A stop is no answer of the desktop's: the choice stays.
                if (!stop.stop_requested())
                    ScreenCastChoices::forget(m_settings, kind, askedID);
                throw;
            }
        }
        if (const std::optional<std::string>& token = cast->restoreToken()) {
            const std::uint32_t kept = ScreenCastChoices::keep(m_settings, kind, askedID, cast->shared(), *token);
            const std::lock_guard lock(m_mutex);
            m_castIDs.push_back(kept);
        } else if (refused) {
            ScreenCastChoices::forget(m_settings, kind, askedID);
        }
        PipeWireVideoHandlers handlers;
        handlers.onPicture = [this](const PipeWirePicture& picture) { keepPicture(picture); };
        handlers.onLost = [this] { markLost(); };
        m_video = std::make_unique<PipeWireVideoStream>(cast->takeRemote(), cast->node(), std::move(handlers));
        m_cast = std::move(cast);
    }

    // Until the desktop shares, the stream says it waits for it: a first start shows the desktop's
    // chooser, and a desktop still busy with an earlier request of ours takes nothing new meanwhile.
    // A desktop that did not reply in time may be busy with a request of ours it still holds (its
    // chooser open), or hung: it is asked once more, after the Close of the request it did not
    // answer, and then again and again in the same way while the stream says that it does not
    // answer, so the screen comes as soon as it answers.
    std::unique_ptr<PortalScreenCast> askDesktop(const PortalScreenCastRequest& request, std::stop_token stop)
    {
        std::string words = waitingText;
        std::string said;
        const auto waiting = [this, stop, &words, &said] {
            if (stop.stop_requested() || !m_delegate || said == words)
                return;
            said = words;
            m_delegate->streamIsWaiting(words);
        };
        waiting();
        for (int tries = 1;; ++tries) {
            try {
                return std::make_unique<PortalScreenCast>(request, [this] { markLost(); }, stop, waiting);
            } catch (const PortalScreenCastUnanswered& error) {
                if (stop.stop_requested())
                    throw;
                if (tries >= 2)
                    words = error.what();
            }
            waiting();
        }
    }

    void halt()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_wake.notify_all();
            m_thread.join();
            m_thread = std::jthread();
        }
        // Both were made on the thread, which has ended. The video first: it reads into this
        // stream until it is gone.
        m_video.reset();
        m_cast.reset();
    }

    // On PipeWire's thread: the picture goes straight into a frame of the configured size, the
    // one copy it takes, stamped with its arrival on the monotonic clock. When the outputs still
    // hold every frame they may, it waits in a copy of its own for the next tick, so the last
    // change of a screen that then stands still is not lost.
    void keepPicture(const PipeWirePicture& picture)
    {
        const auto arrived = std::chrono::steady_clock::now();
        ScreenCaptureConfiguration configuration;
        {
            const std::lock_guard lock(m_mutex);
            configuration = m_configuration;
        }
        const auto alpha = picture.hasAlpha ? ScreenFrameFitter::Alpha::kept : ScreenFrameFitter::Alpha::undefined;
        PixelBufferRef frame;
        try {
            const std::lock_guard fitting(m_fitMutex);
            frame = m_fitter.fit(picture.pixels, picture.width, picture.height, picture.bytesPerRow, configuration,
                alpha, /*kept=*/1);
        } catch (const ScreenCaptureError& error) {
            markLost(error.what());
            return;
        }
        if (frame)
            frame->setCapturedAt(arrived);
        const std::lock_guard lock(m_mutex);
        if (frame) {
            m_newest = std::move(frame);
            m_newestDelivered = false;
            m_waiting.reset();
            m_wake.notify_all();
            return;
        }
        const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
        WaitingPicture waiting {std::vector<std::uint8_t>(rowBytes * static_cast<std::size_t>(picture.height)),
            picture.width, picture.height, alpha, arrived};
        for (int row = 0; row < picture.height; ++row)
            std::memcpy(waiting.pixels.data() + rowBytes * static_cast<std::size_t>(row),
                picture.pixels + picture.bytesPerRow * static_cast<std::size_t>(row), rowBytes);
        m_waiting = std::move(waiting);
        m_wake.notify_all();
    }

    // On the pacing thread: the frame to deliver at `tick`, from a waiting picture, or refitted when
    // the configured size changed since the newest one was made. A picture goes out once with the
    // time it arrived; after that the screen still shows it at each tick (the desktop would have
    // sent another), so where the configuration repeats still frames its own buffer goes out again,
    // stamped with the tick, the way an X11 grab does. None before the first picture, for a tick
    // with no room for a copy, and for a still picture that is not repeated.
    std::optional<ScreenFrame> frameToDeliver(const ScreenCaptureConfiguration& configuration,
        std::chrono::steady_clock::time_point tick)
    {
        std::optional<WaitingPicture> waiting;
        PixelBufferRef newest;
        bool repeated = false;
        {
            const std::lock_guard lock(m_mutex);
            waiting = std::exchange(m_waiting, std::nullopt);
            newest = m_newest;
            repeated = m_newestDelivered;
        }
        PixelBufferRef copied;
        {
            const std::lock_guard fitting(m_fitMutex);
            if (waiting) {
                copied = m_fitter.fit(waiting->pixels.data(), waiting->width, waiting->height,
                    static_cast<std::size_t>(waiting->width) * 4, configuration, waiting->alpha, 1);
                if (copied)
                    copied->setCapturedAt(waiting->arrived);
            } else if (newest && (newest->width() != configuration.width || newest->height() != configuration.height)) {
                copied = m_fitter.fit(newest->plane(0), newest->width(), newest->height(), newest->bytesPerRow(0),
                    configuration,
                    newest->alphaUndefined() ? ScreenFrameFitter::Alpha::undefined : ScreenFrameFitter::Alpha::kept, 1);
                if (copied)
                    copied->setCapturedAt(repeated ? std::optional(tick) : newest->capturedAt());
            }
        }
        const auto complete = static_cast<int>(ScreenFrameStatus::complete);
        const std::lock_guard lock(m_mutex);
        if (m_newest != newest) {
            // A newer picture arrived meanwhile: it goes out instead.
        } else if (copied) {
            m_newest = copied;
        } else if (waiting) {
            if (!m_waiting)
                m_waiting = std::move(waiting); // still no room: next tick
            return std::nullopt;
        } else if (!m_newest) {
            return std::nullopt;
        } else if (repeated) {
            if (!configuration.repeatsStillFrames)
                return std::nullopt;
            return ScreenFrame {m_newest, complete, tick};
        }
        m_newestDelivered = true;
        return ScreenFrame {m_newest, complete, m_newest->capturedAt().value_or(tick)};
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

    void markLost(std::optional<std::string> why = std::nullopt)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_lost)
            m_lost = why ? *why : lostText(m_kind);
        m_wake.notify_all();
    }

    // The stream's sample queue: the newest picture once per interval on the monotonic clock; a
    // late frame moves the schedule on instead of bursting to catch up. An update to a shorter
    // interval delivers the next picture at once, as on X11.
    void run(std::stop_token stop) noexcept
    {
        auto next = std::chrono::steady_clock::now();
        while (!stop.stop_requested()) {
            ScreenCaptureConfiguration configuration;
            std::vector<std::shared_ptr<ScreenStreamOutput>> outputs;
            std::optional<std::string> lost;
            ScreenStreamSound::Request audio;
            {
                const std::lock_guard lock(m_mutex);
                configuration = m_configuration;
                outputs = m_screenOutputs;
                lost = m_lost;
                audio = {m_configuration.capturesAudio && !m_audioOutputs.empty(), m_configurationUpdates,
                    std::exchange(m_audioSwitchedOff, false)};
            }
            if (lost) {
                m_sound.endSession();
                if (m_delegate)
                    m_delegate->streamDidStop(*lost);
                return;
            }
            m_sound.follow(configuration, audio, m_delegate.get());
            try {
                const auto tick = std::chrono::steady_clock::now();
                if (const std::optional<ScreenFrame> frame = frameToDeliver(configuration, tick)) {
                    for (const auto& output : outputs)
                        output->streamDidOutputScreen(*frame);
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
            // A still picture that is not repeated waits for the desktop's next one, a configuration
            // update or the loss of the sound; the next frame keeps its time all the same.
            if (!configuration.repeatsStillFrames)
                m_wake.wait(lock, stop, [&] {
                    return m_lost.has_value() || !m_newestDelivered || m_waiting.has_value()
                        || m_configurationUpdates != audio.updates || std::exchange(m_soundLost, false);
                });
            m_wake.wait_until(lock, stop, next, [this] { return m_lost.has_value() || m_sooner; });
            if (std::exchange(m_sooner, false))
                next = std::chrono::steady_clock::now();
        }
        m_sound.endSession();
    }

    UserDefaults& m_settings;
    const std::optional<std::string> m_busAddress;
    const std::chrono::milliseconds m_callTimeout;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    ScreenContentFilter m_filter;
    ScreenContentFilter::Kind m_kind = ScreenContentFilter::Kind::display; // of the running cast
    // The catalogue's ids of the running cast: the one asked for, and the choice its token is kept
    // under.
    std::vector<std::uint32_t> m_castIDs;
    ScreenCaptureConfiguration m_configuration;
    const std::shared_ptr<ScreenStreamOutput> m_delegate;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_screenOutputs;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_audioOutputs;
    std::uint64_t m_configurationUpdates = 0;
    bool m_audioSwitchedOff = false;
    bool m_sooner = false; // an update asked for a shorter interval since the pacing thread last looked
    std::optional<std::string> m_lost;
    bool m_soundLost = false; // the system sound went away since the pacing thread last looked
    // The newest frame, repeated at every tick until the desktop sends another picture; delivered
    // once already when set.
    PixelBufferRef m_newest;
    bool m_newestDelivered = false;
    struct WaitingPicture {
        std::vector<std::uint8_t> pixels; // BGRA or BGRx without padding
        int width = 0;
        int height = 0;
        ScreenFrameFitter::Alpha alpha = ScreenFrameFitter::Alpha::kept;
        std::chrono::steady_clock::time_point arrived;
    };
    std::optional<WaitingPicture> m_waiting;
    // Used by PipeWire's thread and the pacing thread in turn.
    std::mutex m_fitMutex;
    ScreenFrameFitter m_fitter;
    // System sound, as on X11: the default output's monitor. Used by the pacing thread only.
    ScreenStreamSound m_sound {[this](const AudioSampleBuffer& block) { deliverAudio(block); }, [this] {
                                   const std::lock_guard lock(m_mutex);
                                   m_soundLost = true;
                                   m_wake.notify_all();
                               }};
    std::unique_ptr<PortalScreenCast> m_cast;
    std::unique_ptr<PipeWireVideoStream> m_video;
    std::jthread m_thread;
};

} // namespace

PortalScreenCapture::PortalScreenCapture(UserDefaults& settings, std::optional<std::string> busAddress,
    std::chrono::milliseconds callTimeout)
    : m_settings(settings), m_busAddress(std::move(busAddress)), m_callTimeout(callTimeout)
{
}

std::unique_ptr<ScreenStream> PortalScreenCapture::makeStream(const ScreenContentFilter& filter,
    const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate)
{
    return std::make_unique<PortalScreenStream>(m_settings, m_busAddress, m_callTimeout, filter, configuration,
        std::move(delegate));
}

} // namespace ostrel
