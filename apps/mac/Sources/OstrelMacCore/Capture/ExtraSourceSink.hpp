// What the capture of one extra source hands its media to: it paces pictures to the feed's rate,
// packs and fits them to its long edge, hands on float samples of sound, makes a small preview
// picture or a sound level every half second of media time, and reports at most one failure,
// after which (or after close()) nothing more is delivered.
//
// The screen stream calls it as its output; a camera or microphone session's handlers call
// receive…() directly. Each capture delivers on one thread of its own, so the pacing and preview
// state need no lock; only the closed gate is shared.
#pragma once

#include "Capture/IsoFrameSchedule.hpp"
#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"
#include "Platform/ScreenCapture/ScreenCapture.hpp"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ostrel {


// A small picture of a video source for the project page's tile; tightly packed BGRA.
struct ExtraSourcePicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgra;
};

class ExtraSourceSink final : public ScreenStreamOutput {
public:
    using OnVideo = std::function<void(std::vector<std::uint8_t> bgra, int width, int height, MediaTime presentation)>;
    using OnAudio = std::function<void(const std::vector<float>& samples, double sampleRate, MediaTime presentation)>;
    using OnPreview = std::function<void(std::shared_ptr<const ExtraSourcePicture> picture, float level)>;
    using OnFailure = std::function<void(const std::string& text)>;

    static constexpr int previewLongEdge = 320;

    ExtraSourceSink(int longEdge, int framesPerSecond, bool video, OnVideo onVideo, OnAudio onAudio, OnPreview onPreview,
        OnFailure onFailure);

    // Pictures of a camera session and of the screen stream (BGRA, rows of any length).
    void receiveVideo(const PixelBuffer& pixels, MediaTime presentation);
    // Float samples at a rate, as the microphone and the system sound deliver them. Blocks that
    // follow one another are gathered to at least 10 ms before they are handed on: a sound server
    // may deliver a monitor's sound in blocks of half a millisecond, and each hand-over costs the
    // receiver a visit to its queue.
    void receiveAudio(const std::vector<float>& samples, double sampleRate, MediaTime presentation);

    // The failure report: the first one closes the sink and reaches the failure handler; later
    // ones, and any after close(), are dropped.
    void fail(const std::string& text);
    void close();
    [[nodiscard]] bool isClosed() const;

    // ScreenStreamOutput: a frame passes only when its status says complete (or says nothing).
    void streamDidOutputScreen(const ScreenFrame& frame) noexcept override;
    void streamDidOutputAudio(const AudioSampleBuffer& block) noexcept override;
    void streamDidStop(const std::string& message) noexcept override;
    // The system sound's output went away: for a sound feed that is its device leaving.
    void streamDidLoseAudio(const std::string& message) noexcept override;

private:
    [[nodiscard]] bool isDuePreview(MediaTime presentation);
    void handOnAudio();

    const int m_longEdge;
    const bool m_video;
    const OnVideo m_onVideo;
    const OnAudio m_onAudio;
    const OnPreview m_onPreview;
    const OnFailure m_onFailure;
    mutable std::mutex m_gate;
    bool m_closed = false;
    // The capture's own thread only.
    IsoFrameSchedule m_schedule;
    double m_lastPreview = -std::numeric_limits<double>::infinity();
    std::vector<float> m_gathered;
    double m_gatheredRate = 0;
    MediaTime m_gatheredAt;
};

} // namespace ostrel
