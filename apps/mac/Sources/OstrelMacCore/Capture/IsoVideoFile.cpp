#include "Capture/IsoVideoFile.hpp"

#include "Capture/IsoMedia.hpp"
#include "Capture/IsoWriterFinish.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"
#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Media/PixelBufferPool.hpp"
#include "Studio/RecordPaceMath.hpp"

#include <algorithm>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

__extension__ typedef __int128 Wide;

// floor(time × rate) for a time of either sign; 0 for a time that is not numeric.
std::int64_t wholeSteps(MediaTime time, int rate, bool roundUp)
{
    if (!time.isNumeric() || time.timescale <= 0)
        return 0;
    const Wide scaled = static_cast<Wide>(time.value) * rate;
    Wide steps = scaled / time.timescale;
    const Wide rest = scaled % time.timescale;
    if (rest < 0)
        --steps;
    if (roundUp && rest != 0)
        ++steps;
    return static_cast<std::int64_t>(steps);
}

std::size_t byteCount(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

bool sizesUsable(int width, int height, int canvasWidth, int canvasHeight)
{
    return width >= 2 && height >= 2 && canvasWidth >= 2 && canvasHeight >= 2;
}

} // namespace

IsoVideoFile::IsoVideoFile(fs::path url, RecordCodec codec, int framesPerSecond, bool highQuality, IsoWriting writing)
    : m_url(std::move(url)), m_codec(codec), m_framesPerSecond(framesPerSecond < 2 ? 1 : framesPerSecond),
      m_highQuality(highQuality), m_writing(std::move(writing)), m_schedule{m_framesPerSecond, std::nullopt}
{
}

IsoVideoFile::~IsoVideoFile() = default;

std::optional<std::vector<std::uint8_t>> IsoVideoFile::letterbox(std::span<const std::uint8_t> bgra, int width, int height,
    int canvasWidth, int canvasHeight)
{
    if (!sizesUsable(width, height, canvasWidth, canvasHeight) || bgra.size() < byteCount(width, height))
        return std::nullopt;
    std::vector<std::uint8_t> canvas(byteCount(canvasWidth, canvasHeight));
    BGRAPixelBuffer::letterboxInto(bgra, width, height, canvas.data(), static_cast<std::size_t>(canvasWidth) * 4,
        canvasWidth, canvasHeight);
    return canvas;
}

void IsoVideoFile::append(std::span<const std::uint8_t> bgra, int width, int height, MediaTime at)
{
    auto admitted = IsoMedia::run([&] { return admitLocked(width, height, bgra.size(), at); });
    if (!admitted || !opened(*admitted))
        return;
    auto pixels = picture(*admitted, bgra, width, height);
    IsoMedia::run([&] { enqueueLocked(std::move(pixels), at); });
}

std::optional<IsoVideoFile::Admitted> IsoVideoFile::admitLocked(int width, int height, std::size_t bytes, MediaTime at)
{
    if (width < 2 || height < 2 || bytes < byteCount(width, height) || !at.isNumeric() || m_stopped || m_failed)
        return std::nullopt;
    Admitted admitted;
    if (m_writer) {
        admitted = {m_writer->pixelBufferPool(*m_input), m_width, m_height, false};
    } else if (m_opening) {
        admitted = {nullptr, m_width, m_height, false};
    } else {
        const int evenWidth = width - width % 2;
        const int evenHeight = height - height % 2;
        if (evenWidth < 2 || evenHeight < 2) {
            failLocked("size");
            return std::nullopt;
        }
        m_opening = true;
        m_width = evenWidth;
        m_height = evenHeight;
        admitted = {nullptr, evenWidth, evenHeight, true};
    }
    // Paced before any pixel work, so a fast source costs nothing for the frames it loses.
    if (m_schedule.nextDue && at < *m_schedule.nextDue - IsoFrameSchedule::tolerance())
        return std::nullopt;
    if (!m_schedule.nextDue)
        m_gridOrigin = at;
    // The frame's own time sets the next deadline, not the presentation time it may be given.
    m_schedule.nextDue = IsoFrameSchedule::deadline(at, m_schedule.nextDue, m_framesPerSecond);
    return admitted;
}

bool IsoVideoFile::opened(Admitted& admitted)
{
    if (!admitted.opens)
        return true;
    if (!m_writing.opensAside)
        return install(open(admitted.width, admitted.height), &admitted);
    IsoMedia::run([&] {
        m_opener = std::jthread([this, width = admitted.width, height = admitted.height] {
            (void)install(open(width, height), nullptr);
        });
    });
    return true;
}

bool IsoVideoFile::install(Opening opening, Admitted* admitted)
{
    const bool installed = IsoMedia::run([&] {
        m_opening = false;
        if (!opening.failure.empty()) {
            failLocked(std::move(opening.failure));
            m_pending.clear();
            return false;
        }
        if (m_stopped || m_failed)
            return false;
        m_writer = std::move(opening.writer);
        m_input = opening.input;
        if (admitted)
            admitted->pool = m_writer->pixelBufferPool(*m_input);
        drain();
        return true;
    });
    // A writer the file no longer wants (it stopped meanwhile) is cancelled off the queue.
    if (opening.writer)
        opening.writer->cancelWriting();
    return installed;
}

PixelBufferRef IsoVideoFile::picture(const Admitted& file, std::span<const std::uint8_t> bgra, int width, int height)
{
    // A frame of the file's size is copied once into a buffer of the writer's pool; any other is
    // letterboxed straight into one.
    return BGRAPixelBuffer::letterboxed(bgra, width, height, file.width, file.height, file.pool.get());
}

void IsoVideoFile::enqueueLocked(PixelBufferRef pixels, MediaTime at)
{
    if (m_stopped || m_failed || (!m_writer && !m_opening))
        return;
    // While the writer is being made, what waits for it is bounded apart from the writer's own
    // backpressure: a late writer costs frames, not the file.
    if (!m_writer && m_pending.size() >= pendingLimit / 2)
        return;
    if (!pixels) {
        failLocked("pixel");
        return;
    }
    const std::int64_t slot = slotOf(at);
    repeatLastPicture(slot);
    if (m_failed)
        return;
    MediaTime presentation = at;
    if (m_lastStamp && !(presentation > *m_lastStamp))
        presentation = *m_lastStamp + IsoFrameSchedule::tolerance();
    if (m_lastPicture && !(presentation > m_lastPicture->presentation))
        presentation = m_lastPicture->presentation + IsoFrameSchedule::tolerance();
    if (m_pending.size() >= pendingLimit) {
        failLocked("backpressure");
        return;
    }
    m_pending.push_back({pixels, presentation});
    m_lastPicture = Frame{std::move(pixels), presentation};
    m_lastSlot = std::max(m_lastSlot, slot);
    drain();
}

std::int64_t IsoVideoFile::slotOf(MediaTime at) const
{
    if (!m_gridOrigin)
        return 0;
    return wholeSteps(at - *m_gridOrigin + IsoFrameSchedule::tolerance(), m_framesPerSecond, false);
}

void IsoVideoFile::repeatLastPicture(std::int64_t endSlot)
{
    if (!m_lastPicture || !m_gridOrigin)
        return;
    for (std::int64_t slot = m_lastSlot + 1; slot < endSlot; ++slot) {
        // Repeats go in only while the writer keeps up: behind one that falls behind they would
        // add to its work and crowd the frames themselves, so the rest of the gap stays.
        if (m_pending.size() >= 4)
            drain();
        if (m_failed)
            return;
        if (m_pending.size() >= 4) {
            m_heldSlots += endSlot - slot;
            return;
        }
        const MediaTime at = *m_gridOrigin + MediaTime{slot, m_framesPerSecond};
        if (!(at > m_lastPicture->presentation) || (m_lastStamp && !(at > *m_lastStamp)))
            continue;
        m_pending.push_back({m_lastPicture->pixels, at});
        m_lastPicture->presentation = at;
        m_lastSlot = slot;
    }
}

IsoVideoFile::Opening IsoVideoFile::open(int width, int height) const
{
    Opening opening;
    // Through the file manager, so a session folder in the data folder that went away is not made
    // again; the file then fails with that sentence.
    try {
        FileManager::standard().createDirectories(m_url.parent_path());
    } catch (const std::exception& refused) {
        opening.failure = withoutClosingStops(StoredFile::failure(refused));
        return opening;
    }
    std::error_code ignored;
    fs::remove(m_url, ignored);
    std::string error;
    auto writer = m_writing.makeWriter(m_url, AssetFileType::mp4, error);
    if (!writer) {
        opening.failure = "writer";
        return opening;
    }
    const VideoInputSettings settings{m_codec == RecordCodec::hevc ? VideoCodec::hevc : VideoCodec::h264, width, height,
        RecordPaceMath::recordBitrateBps(width, height, m_framesPerSecond, m_highQuality), m_framesPerSecond, m_writing.allowsHardware};
    const auto input = writer->addVideoInput(settings);
    if (!input) {
        opening.failure = "add";
        return opening;
    }
    if (!writer->startWriting()) {
        opening.failure = "start " + writer->errorDescription();
        return opening;
    }
    writer->startSession(MediaTime::zero());
    opening.writer = std::move(writer);
    opening.input = input;
    return opening;
}

void IsoVideoFile::drain()
{
    if (!m_writer || !m_input || m_writer->status() != AssetWriterStatus::writing)
        return;
    while (!m_pending.empty() && m_writer->isReadyForMoreMediaData(*m_input)) {
        Frame& frame = m_pending.front();
        if (m_writer->appendPixelBuffer(*m_input, frame.pixels, frame.presentation)) {
            m_lastStamp = frame.presentation;
            m_accepted = true;
            m_pending.pop_front();
            continue;
        }
        if (m_writer->status() == AssetWriterStatus::failed) {
            m_pending.clear();
            failLocked("append " + m_writer->errorDescription());
        }
        return;
    }
}

void IsoVideoFile::holdLastPicture(std::optional<MediaTime> stop)
{
    if (!stop || !stop->isNumeric() || m_stopped || m_failed || !m_writer || !m_lastPicture)
        return;
    // The slots up to the last whole one before the stop; the picture at the stop follows.
    if (m_gridOrigin)
        repeatLastPicture(wholeSteps(*stop - IsoFrameSchedule::tolerance() - *m_gridOrigin, m_framesPerSecond, true) - 1);
    if (*stop > m_lastPicture->presentation + MediaTime{1, m_framesPerSecond} && m_pending.size() < pendingLimit) {
        m_pending.push_back({m_lastPicture->pixels, *stop});
        m_lastPicture->presentation = *stop;
        drain();
    }
}

void IsoVideoFile::failLocked(std::string reason)
{
    m_failure = std::move(reason);
    m_failed = true;
}

void IsoVideoFile::finish(std::optional<MediaTime> extendingTo)
{
    // A writer being made for the first frames is waited for (making one always ends), so those
    // frames are written and the file exists.
    std::jthread opener;
    IsoMedia::run([&] { opener = std::move(m_opener); });
    if (opener.joinable())
        opener.join();
    IsoMedia::run([&] { holdLastPicture(extendingTo); });
    IsoWriterFinish::drainWithin(m_writing.drainLimit, [&]() -> std::size_t {
        if (m_opening)
            return 1;
        m_stopped = true;
        drain();
        return static_cast<std::size_t>(m_pending.size());
    });
    auto kept = IsoMedia::run([&]() -> std::unique_ptr<AssetWriter> {
        m_stopped = true;
        drain();
        if (!m_pending.empty()) {
            m_failure = "queued";
            m_pending.clear();
        }
        auto writer = std::move(m_writer);
        const auto input = m_input;
        m_input.reset();
        m_lastPicture.reset();
        if (!writer)
            return nullptr;
        if (!m_accepted) {
            writer->cancelWriting();
            return nullptr;
        }
        writer->markAsFinished(*input);
        return writer;
    });
    IsoWriterFinish::settle(std::move(kept), m_writing.finishStallLimit, m_failure);
}

std::string IsoVideoFile::failure() const
{
    return IsoMedia::run([&] { return m_failure; });
}

bool IsoVideoFile::failed() const
{
    return IsoMedia::run([&] { return m_failed; });
}

std::pair<int, int> IsoVideoFile::size() const
{
    return IsoMedia::run([&] { return std::pair{m_width, m_height}; });
}

std::optional<double> IsoVideoFile::heldSeconds() const
{
    return IsoMedia::run([&]() -> std::optional<double> {
        // Under half a second is a moment's wait on a machine that keeps up, not worth a word.
        if (m_heldSlots * 2 < m_framesPerSecond)
            return std::nullopt;
        return static_cast<double>(m_heldSlots) / m_framesPerSecond;
    });
}

std::size_t IsoVideoFile::pendingFrames() const
{
    return IsoMedia::run([&] { return m_pending.size(); });
}

} // namespace ostrel
