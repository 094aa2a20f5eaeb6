// The outputs a compositor hands composed program frames to (the program encoder, the live
// session, the virtual camera). Every member is safe from any thread; append() never blocks for
// longer than a copy of the frame.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel {

class LiveFrameSink {
public:
    virtual ~LiveFrameSink() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Stops and keeps the output's last state on show, so a failure that ended it stays readable;
    // an output without such a state just stops.
    virtual void stopAfterFailure() { stop(); }
    // Tightly packed BGRA, width * height * 4 bytes; true when the output took the frame.
    virtual bool append(std::string_view bgra, int width, int height) = 0;
    // As append(), with the monotonic second the picture was captured (none: not known), for an
    // output that times what it sends by capture; the others ignore it.
    virtual bool appendCaptured(std::string_view bgra, int width, int height, std::optional<double> /*capturedAt*/)
    {
        return append(bgra, width, height);
    }
    [[nodiscard]] virtual bool isRunning() const = 0;
    [[nodiscard]] virtual bool ready() const = 0;
    [[nodiscard]] virtual std::string label() const = 0;
    [[nodiscard]] virtual std::string message() const = 0;
    [[nodiscard]] virtual std::string failure() const = 0;
    [[nodiscard]] virtual std::int64_t frames() const = 0;

    // What a live session watches of the program it was handed (a frozen or unchanged picture, a
    // silent microphone): each accepted frame with whether the screen is live in it, and each
    // microphone block. Other outputs watch nothing.
    virtual void watchProgramFrame(std::string_view /*bgra*/, bool /*liveScreen*/) {}
    virtual void watchProgramAudio(std::span<const float> /*samples*/, double /*sampleRate*/) {}
};

} // namespace ostrel
