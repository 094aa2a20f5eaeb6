// The camera-extension service that carries the virtual camera to other processes: it publishes
// the device with its two streams, hands the requests of connecting clients to the provider and
// the streams, delivers the frames the application writes into the sink, and passes the frames the
// device sends on its source to every reader.
//
// Every call into CameraProviderSource and CameraStreamSource, every timer tick and every posted
// job runs on the host's one serial queue; the camera's objects need no locks. Consume completions
// may arrive on any thread. LinuxCameraHost is the real service; FakeCameraHost drives tests.
#pragma once

#include "Platform/VirtualCamera/MediaSample.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel {

enum class StreamDirection { source, sink };

// A connected process. Two clients are the same client only when they are the same connection;
// `signingID` is the code-signing identity the host established for the process, if any.
struct CameraClient {
    std::uint64_t id = 0;
    std::optional<std::string> signingID;
};
[[nodiscard]] inline bool operator==(const CameraClient& lhs, const CameraClient& rhs)
{
    return lhs.id == rhs.id;
}

// What a client asks to change on a stream; absent members are left alone.
struct StreamPropertyRequest {
    std::optional<std::int64_t> activeFormatIndex;
    std::optional<MediaTime> frameDuration;
};

// What a stream reports; the sink members are absent on a source stream.
struct StreamProperties {
    std::int64_t activeFormatIndex = 0;
    MediaTime frameDuration;
    std::optional<std::int64_t> sinkBufferQueueSize;
    std::optional<std::int64_t> sinkBuffersRequiredForStartup;
    std::optional<std::int64_t> sinkBufferUnderrunCount;
    std::optional<bool> sinkEndOfData;
    bool operator==(const StreamProperties&) const = default;
};

// The outcome of one sink request: a sample (absent when the client sent none or a malformed
// one), the client's sequence number, and whether the transport reported an error.
struct SinkSample {
    std::optional<MediaSample> sample;
    std::uint64_t sequenceNumber = 0;
    bool failed = false;
};

struct ProviderProperties {
    std::string name;
    std::string manufacturer;
    bool operator==(const ProviderProperties&) const = default;
};

class CameraStreamSource {
public:
    virtual ~CameraStreamSource();
    [[nodiscard]] virtual StreamProperties streamProperties() const = 0;
    // Throws a std::runtime_error whose what() the host returns to the client as the refusal.
    virtual void setStreamProperties(const StreamPropertyRequest& request) = 0;
    [[nodiscard]] virtual bool authorizedToStartStream(const CameraClient& client) = 0;
    virtual void startStream() = 0;
    virtual void stopStream() = 0;
};

class CameraProviderSource {
public:
    virtual ~CameraProviderSource();
    [[nodiscard]] virtual ProviderProperties providerProperties() const = 0;
    virtual void connect(const CameraClient& client) = 0;
    virtual void disconnect(const CameraClient& client) = 0;
};

// A repeating timer on the host's queue; destroying it cancels it.
class CameraTimer {
public:
    virtual ~CameraTimer();
};

class CameraHost {
public:
    virtual ~CameraHost();

    // Runs `work` on the queue later, never inside this call. Any thread.
    virtual void post(std::function<void()> work) = 0;
    // A timer whose first tick is immediate and which then repeats every `interval`.
    [[nodiscard]] virtual std::unique_ptr<CameraTimer> startTimer(std::chrono::nanoseconds interval, std::function<void()> tick) = 0;
    // Publishes the device with its streams. Throws a std::runtime_error (what() is the sentence
    // for a person) when it cannot; nothing is published then.
    virtual void addDevice(CameraProviderSource& provider, CameraStreamSource& source, CameraStreamSource& sink) = 0;
    // Sends one sample to every reader of the source stream.
    virtual void send(const MediaSample& sample, std::uint64_t hostTimeInNanoseconds) = 0;
    // Asks for the next sample that `client` queued on the sink; `completion` runs exactly once,
    // possibly much later and on any thread.
    virtual void consumeSampleBuffer(const CameraClient& client, std::function<void(SinkSample)> completion) = 0;
    // Tells the writer of the sink that the sample with `sequenceNumber` was taken.
    virtual void notifyScheduledOutputChanged(std::uint64_t sequenceNumber, std::uint64_t hostTimeInNanoseconds) = 0;
};

} // namespace ostrel
