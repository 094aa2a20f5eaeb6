// The video file of one display, window or camera of a project session: an MP4 in H.264 or HEVC
// whose size is fixed by the first frame it accepts (each side rounded down to even), with at most
// one frame per interval of the session's rate on the session's time line, every later frame of
// another size letterboxed into that size, and the last picture held to the session's stop time.
//
// The frames keep the grid of the rate from the first frame: a slot that no frame reached (the
// source fell behind, the machine was busy) repeats the last picture at the slot's own time, so the
// file holds the session's frame count and its pictures stay at their capture times. Behind an
// encoder that falls behind, the slots are left and the picture before them holds on in the file
// until the next; heldSeconds() counts that time.
//
// All state is read and written on the iso media queue (IsoMedia); append() enters it. finish()
// blocks and must not be called on the queue. Failures are texts in failure(): "size", "writer",
// "add", "start <error>", "pixel", "backpressure" (a frame while 60 wait), "append <error>",
// "queued", and the finish report of IsoWriterFinish.
#pragma once

#include "Capture/IsoFrameSchedule.hpp"
#include "Capture/IsoWriting.hpp"
#include "Studio/RecordCodec.hpp"
#include "Platform/Media/MediaTime.hpp"
#include "Platform/Media/PixelBuffer.hpp"

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace ostrel {

class PixelBufferPool;

class IsoVideoFile {
public:
    static constexpr std::size_t pendingLimit = 60;

    // A rate below 2 is kept as 1. Nothing is created on disk until the first frame.
    IsoVideoFile(std::filesystem::path url, RecordCodec codec, int framesPerSecond, bool highQuality, IsoWriting writing = {});
    ~IsoVideoFile();
    IsoVideoFile(const IsoVideoFile&) = delete;
    IsoVideoFile& operator=(const IsoVideoFile&) = delete;

    // Tightly packed BGRA at `at` on the session's time line. Ignored silently: a side below 2,
    // too few bytes, a time that is not numeric, a stopped or failed file, a frame the pacing drops.
    // The pixels are copied into the writer's buffer off the queue, between two short visits to it,
    // so a large frame does not hold up the other files.
    void append(std::span<const std::uint8_t> bgra, int width, int height, MediaTime at);

    // append() in its four steps, for a caller that must check its own state on the queue around
    // them (IsoCapture): admitLocked() and enqueueLocked() run on the iso media queue, opened() and
    // picture() off it. A frame admitted moves the pacing on; the first one opens the file, its
    // writer made off the queue (opening an encoder takes a good part of a second on a busy
    // machine, which would hold up every other source's file), on a thread of its own unless the
    // writing says otherwise; frames admitted meanwhile wait in the pending queue (at most half of
    // it; later ones are dropped until the writer is there). A picture, none when it cannot be
    // made, is then enqueued.
    struct Admitted {
        std::shared_ptr<PixelBufferPool> pool;
        int width = 0;
        int height = 0;
        bool opens = false;
    };
    [[nodiscard]] std::optional<Admitted> admitLocked(int width, int height, std::size_t bytes, MediaTime at);
    // For a frame that opens the file: makes the writer and installs it, or starts doing so on the
    // file's own thread. False when the file could not open or stopped meanwhile; the frame is
    // then dropped.
    [[nodiscard]] bool opened(Admitted& admitted);
    [[nodiscard]] static PixelBufferRef picture(const Admitted& file, std::span<const std::uint8_t> bgra, int width, int height);
    void enqueueLocked(PixelBufferRef pixels, MediaTime at);
    // Holds the last picture to `extendingTo` (when given), drains within the drain limit, drops
    // the rest as "queued" and waits for the file. A file that opened but took no frame is
    // cancelled; one that never opened makes nothing. Once.
    void finish(std::optional<MediaTime> extendingTo);

    [[nodiscard]] const std::filesystem::path& url() const { return m_url; }
    [[nodiscard]] std::string failure() const;
    [[nodiscard]] bool failed() const;
    // 0 by 0 until the file opened.
    [[nodiscard]] std::pair<int, int> size() const;
    [[nodiscard]] std::size_t pendingFrames() const;
    // How long, in all, the file held a picture over slots left to spare an encoder that fell
    // behind; none under half a second.
    [[nodiscard]] std::optional<double> heldSeconds() const;

    // The frame fitted by nearest neighbour into a canvas of opaque black, centred with even
    // offsets; none when a side is below 2 or the bytes are too few.
    [[nodiscard]] static std::optional<std::vector<std::uint8_t>> letterbox(std::span<const std::uint8_t> bgra,
        int width, int height, int canvasWidth, int canvasHeight);

private:
    struct Frame {
        PixelBufferRef pixels;
        MediaTime presentation;
    };

    struct Opening {
        std::unique_ptr<AssetWriter> writer;
        std::optional<AssetWriter::Input> input;
        std::string failure;
    };

    // Off the queue: reads only the file's fixed settings.
    [[nodiscard]] Opening open(int width, int height) const;
    // Off the queue: installs the writer (the pool into `admitted` when given) and writes what
    // waited for it; false when it failed or the file stopped meanwhile.
    bool install(Opening opening, Admitted* admitted);
    void drain();
    // The grid slot of a time, and the last picture repeated at every slot from the one after the
    // last queued frame up to (not including) `endSlot`, as far as the pending frames leave room.
    [[nodiscard]] std::int64_t slotOf(MediaTime at) const;
    void repeatLastPicture(std::int64_t endSlot);
    void holdLastPicture(std::optional<MediaTime> stop);
    void failLocked(std::string reason);

    const std::filesystem::path m_url;
    const RecordCodec m_codec;
    const int m_framesPerSecond;
    const bool m_highQuality;
    const IsoWriting m_writing;
    std::string m_failure;
    std::unique_ptr<AssetWriter> m_writer;
    std::optional<AssetWriter::Input> m_input;
    int m_width = 0;
    int m_height = 0;
    std::deque<Frame> m_pending;
    std::optional<MediaTime> m_lastStamp;
    std::optional<Frame> m_lastPicture;
    IsoFrameSchedule m_schedule;
    // The first admitted frame's time, the grid's zero; the slot of the last frame queued.
    std::optional<MediaTime> m_gridOrigin;
    std::int64_t m_lastSlot = 0;
    std::int64_t m_heldSlots = 0;
    bool m_accepted = false;
    // The writer is being made; frames admitted meanwhile wait in `pending`.
    bool m_opening = false;
    bool m_stopped = false;
    bool m_failed = false;
    // Makes the writer when it opens aside; last, so it is joined before the rest goes.
    std::jthread m_opener;
};

} // namespace ostrel
