// The screen-capture stream of a display or a window: a configuration (size, rate, pointer,
// sound) and a content filter (what is kept out) that can both be changed while it runs, frames
// and sound blocks handed to its outputs on the stream's own serial thread (the sample queue),
// and a stop callback when the stream ends by itself.
//
// On an X11 session the stream reads the X server of $DISPLAY: a display through MIT-SHM, composed from the
// windows that are not kept out (Composite), each cut to its shape (XShape) and laid in stacking
// order on the desktop's own background, whenever the filter keeps anything out; a window
// through its Composite pixmap; the pointer through XFixes. System sound is what the PulseAudio
// default sink plays, without this process's own playback when the configuration excludes it. On a Wayland session the desktop portal shares the screen
// (PortalScreenCapture). Tests use FakeScreenCapture.
//
// System sound that goes away is reported to the delegate and opened again, on the default output
// of that moment, at the next configuration update that asks for it. Sound switched off and on
// again between two frames is opened afresh too.
//
// Errors: ScreenCaptureError with the sentence the preview shows. Every member of a stream may be
// called from any thread except the stream's own callbacks, which must not stop or update it.
#pragma once

#include "Platform/Media/AudioSampleBuffer.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace ostrel {

class ScreenCaptureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScreenCaptureConfiguration {
    int width = 2;
    int height = 2;
    PixelFormat pixelFormat = pixelFormatBGRA;
    bool showsCursor = true;
    bool capturesAudio = false;
    int sampleRate = 48000;
    int channelCount = 2;
    bool excludesCurrentProcessAudio = true;
    // How many delivered frames may be held by the outputs at once; a frame beyond that is skipped.
    int queueDepth = 3;
    bool scalesToFit = false;
    // The picture keeps its aspect and is centred on black when the sizes disagree.
    bool preservesAspectRatio = true;
    std::chrono::nanoseconds minimumFrameInterval = std::chrono::seconds(1);
    // Whether a still picture is sent again at every interval (a consumer that needs one frame per
    // slot: a recording, a live stream): the same buffer as before, stamped with its new time.
    // Without it a display's frame goes out only when its picture changed, and a still screen costs
    // next to nothing (a window's capture, which no damage report follows, still reads it each time).
    bool repeatsStillFrames = true;
    std::string streamName;
    bool capturesMicrophone = false;
    bool operator==(const ScreenCaptureConfiguration&) const = default;
};

// What one stream shows. A display filter keeps out the windows named, and every window of the
// processes named except the windows excepted; windows that open later obey the same rule. A
// window filter shows that one window and nothing else.
struct ScreenContentFilter {
    enum class Kind { display, window };

    Kind kind = Kind::display;
    std::uint32_t displayID = 0;
    std::uint32_t windowID = 0;
    std::set<std::int32_t> excludedProcessIDs;
    std::set<std::uint32_t> exceptedWindowIDs;
    std::set<std::uint32_t> excludedWindowIDs;

    [[nodiscard]] static ScreenContentFilter display(std::uint32_t displayID);
    [[nodiscard]] static ScreenContentFilter window(std::uint32_t windowID);
    [[nodiscard]] bool excludesAnything() const;
    // Whether a window of `processID` (-1 for none) leaves the picture.
    [[nodiscard]] bool excludes(std::uint32_t windowID, std::int32_t processID) const;
    bool operator==(const ScreenContentFilter&) const = default;
};

// The state of a delivered frame, as the stream reports it.
enum class ScreenFrameStatus : int { complete = 0, idle = 1, blank = 2, suspended = 3, started = 4, stopped = 5 };

struct ScreenFrame {
    PixelBufferRef buffer; // BGRA at the configured size; null for a frame without picture
    std::optional<int> status; // none when the stream attached no status
    // When the picture was taken; a still picture sent again carries the time of its new slot
    // here, while its buffer keeps the time it was first taken.
    std::chrono::steady_clock::time_point capturedAt;
};

// What a stream calls. Calls come on the stream's serial thread and must not throw.
class ScreenStreamOutput {
public:
    virtual ~ScreenStreamOutput();
    virtual void streamDidOutputScreen(const ScreenFrame& frame) noexcept = 0;
    // A block of system sound as it arrived, stamped in seconds of the monotonic clock.
    virtual void streamDidOutputAudio(const AudioSampleBuffer& block) noexcept = 0;
    // The stream ended by itself (its display or window went away, the server closed).
    virtual void streamDidStop(const std::string& message) noexcept = 0;
    // The system sound ended by itself (its output went away) with the sentence why; the picture
    // goes on. The next configuration update that asks for sound opens it again.
    virtual void streamDidLoseAudio(const std::string& message) noexcept = 0;
    // The stream waits for the platform before its first picture (a desktop still busy with an
    // earlier request), with the sentence to show meanwhile; its next picture or its stop ends the
    // wait. Outputs that show nothing of it leave it.
    virtual void streamIsWaiting(const std::string& message) noexcept;
};

class ScreenStream {
public:
    virtual ~ScreenStream();
    // Both throw ScreenCaptureError when the output cannot be added; an output is held strongly.
    virtual void addScreenOutput(std::shared_ptr<ScreenStreamOutput> output) = 0;
    virtual void addAudioOutput(std::shared_ptr<ScreenStreamOutput> output) = 0;
    // Throws ScreenCaptureError when the stream cannot run: no server, no shared memory, or the
    // filter's display or window is not there. Frames follow on the stream's own thread. A stream
    // whose platform first asks a person (the desktop portal) returns at once and reports a refusal
    // through streamDidStop instead.
    virtual void startCapture() = 0;
    // Waits until no callback of this stream runs any more; throws when the stream was not running.
    virtual void stopCapture() = 0;
    virtual void updateContentFilter(const ScreenContentFilter& filter) = 0;
    virtual void updateConfiguration(const ScreenCaptureConfiguration& configuration) = 0;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture();
    // A stream that does not run yet; `delegate` hears of its stop.
    [[nodiscard]] virtual std::unique_ptr<ScreenStream> makeStream(const ScreenContentFilter& filter,
        const ScreenCaptureConfiguration& configuration, std::shared_ptr<ScreenStreamOutput> delegate) = 0;
    // Whether a display stream leaves out the windows its filter names. X11 composes the picture
    // without them; a monitor the desktop portal shares comes whole, the studio's own windows in it.
    [[nodiscard]] virtual bool keepsWindowsOut() const { return true; }

    // The desktop portal on a Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE
    // "wayland"); otherwise the X server of this session ($DISPLAY) and the default sound server.
    static ScreenCapture& standard();
};

} // namespace ostrel
