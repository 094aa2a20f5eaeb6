// Screen-capture streams that a test drives by hand: frames, sound and stops are emitted on the
// test's thread as if it were the stream's sample queue. Any call can be made to fail once, a
// stream can stall (emits nothing) or drop a number of frames.
#pragma once

#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <map>
#include <mutex>
#include <vector>

namespace ostrel {

// The record of one stream the fake made; it outlives the stream object.
class FakeScreenStream {
public:
    enum class Call { addScreenOutput, addAudioOutput, startCapture, stopCapture, updateContentFilter, updateConfiguration };

    // Delivers to every screen output; false when the stream is not running, stalls or drops it.
    bool emitFrame(PixelBufferRef buffer, std::optional<int> status = std::nullopt);
    bool emitAudio(const AudioSampleBuffer& block);
    // The stream stops by itself: it is no longer running and the delegate hears `message`.
    void emitStop(const std::string& message);
    // The system sound goes away: the delegate hears `message`; the stream runs on.
    void emitAudioLoss(const std::string& message);
    // The stream waits for the platform: the delegate hears `message`; the stream runs on.
    void emitWaiting(const std::string& message);

    // The next call of that kind throws ScreenCaptureError(message).
    void failNext(Call call, std::string message);
    void setStalled(bool stalled);
    void dropFrames(int count);

    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] ScreenContentFilter filter() const;
    [[nodiscard]] ScreenCaptureConfiguration configuration() const;
    [[nodiscard]] int calls(Call call) const;
    [[nodiscard]] std::size_t screenOutputs() const;
    [[nodiscard]] std::size_t audioOutputs() const;

    // Used by the stream object.
    void record(Call call);
    void addOutput(Call call, std::shared_ptr<ScreenStreamOutput> output);
    void setRunning(bool running);
    void setFilter(const ScreenContentFilter& filter);
    void setConfiguration(const ScreenCaptureConfiguration& configuration);
    void setDelegate(std::shared_ptr<ScreenStreamOutput> delegate);

private:
    [[nodiscard]] std::shared_ptr<ScreenStreamOutput> currentDelegate() const;

    mutable std::mutex m_mutex;
    ScreenContentFilter m_filter;
    ScreenCaptureConfiguration m_configuration;
    std::shared_ptr<ScreenStreamOutput> m_delegate;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_screenOutputs;
    std::vector<std::shared_ptr<ScreenStreamOutput>> m_audioOutputs;
    std::map<Call, int> m_calls;
    std::map<Call, std::string> m_failures;
    bool m_running = false;
    bool m_stalled = false;
    int m_drops = 0;
};

class FakeScreenCapture final : public ScreenCapture {
public:
    std::unique_ptr<ScreenStream> makeStream(const ScreenContentFilter& filter,
        const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate) override;

    // Every stream made so far, oldest first.
    [[nodiscard]] std::vector<std::shared_ptr<FakeScreenStream>> streams() const;
    [[nodiscard]] std::shared_ptr<FakeScreenStream> latest() const;
    // The next makeStream returns a stream whose `call` fails once with `message`.
    void failNextStream(FakeScreenStream::Call call, std::string message);
    [[nodiscard]] bool keepsWindowsOut() const override { return m_keepsWindowsOut; }
    // As a desktop that shares monitors whole.
    void setKeepsWindowsOut(bool keeps) { m_keepsWindowsOut = keeps; }

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<FakeScreenStream>> m_streams;
    std::optional<std::pair<FakeScreenStream::Call, std::string>> m_nextFailure;
    bool m_keepsWindowsOut = true;
};

} // namespace ostrel
