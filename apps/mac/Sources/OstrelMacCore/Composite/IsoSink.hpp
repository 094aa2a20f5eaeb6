// The per-source capture of a project session, as the compositor that records the session movie
// sees it: the raw studio frames and microphone blocks it routes to their own files beside the
// movie, the seal at the stop claim, the finish after the movie and the texts it leaves.
// Capture/IsoCapture implements it; the compositor holds it through this so that it does not depend
// on the capture floor above it.
//
// Threads: every member is safe from any thread. The frame and sound members are called under the
// compositor's lock and never call back into the compositor (lock order: the compositor's lock,
// then the capture's media queue); finishSession() blocks and is called outside that lock.
#pragma once

#include "Studio/RecordCodec.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ostrel {

class IsoSink {
public:
    enum class Input { screen, camera, secondCamera };

    virtual ~IsoSink() = default;

    // A project session with a source selection: studio inputs are routed to the sources they
    // feed. Without one, each studio display, camera and microphone gets a file as it comes.
    [[nodiscard]] virtual bool hasSelection() const = 0;
    // One raw, uncomposed frame of a studio input (tightly packed BGRA), written at the monotonic
    // seconds it was taken at, or now when the capture did not say.
    virtual void appendStudioFrame(Input input, const std::optional<std::string>& id, const std::string& label,
        std::span<const std::uint8_t> bgra, int width, int height, std::optional<double> capturedAt) = 0;
    // One filtered microphone block, with the monotonic seconds of its first sample when known.
    virtual void appendStudioMicrophone(const std::optional<std::string>& deviceID, const std::string& label,
        const std::vector<float>& samples, double sampleRate, std::optional<double> capturedAt) = 0;

    // Opens the feeds of the sources the studio does not carry.
    virtual void startExtras() = 0;
    // No media after it; the stop time is the moment of the first seal.
    virtual void seal() = 0;
    // Finishes every file and writes the session's manifest. Blocks.
    virtual void finishSession() = 0;
    [[nodiscard]] virtual std::string note() const = 0;
    [[nodiscard]] virtual std::string failure() const = 0;
};

// Makes the per-source capture of a recording with the recorder's codec, frame rate, quality and the
// compositor's output long edge; none when the session's sources cannot be planned.
using IsoSinkFactory = std::function<std::shared_ptr<IsoSink>(RecordCodec codec, int framesPerSecond, bool highQuality,
    int longEdge)>;

} // namespace ostrel
