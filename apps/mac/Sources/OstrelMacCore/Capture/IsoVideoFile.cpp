#include "Capture/IsoVideoFile.hpp"

#include "Capture/IsoMedia.hpp"
#include "Capture/IsoWriterFinish.hpp"
#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Media/PixelBufferPool.hpp"

#include <algorithm>
#include <cstring>

namespace ostrel {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t opaqueBlack = 0xFF000000; // bytes 0, 0, 0, 255 in memory order

std::size_t byteCount(int width, int height)
{
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void fillBlack(std::uint8_t* row, int pixels)
{
    for (int x = 0; x < pixels; ++x)
        std::memcpy(row + static_cast<std::size_t>(x) * 4, &opaqueBlack, 4);
}

// The letterbox into rows of `stride` bytes; the sizes are checked by the caller.
void letterboxInto(const std::uint8_t* source, int width, int height, std::uint8_t* canvas, std::size_t stride,
    int canvasWidth, int canvasHeight)
{
    const double scale = std::min(static_cast<double>(canvasWidth) / width, static_cast<double>(canvasHeight) / height);
    const auto fitted = [](double side, int limit) {
        int value = std::max(2, static_cast<int>(side));
        value -= value % 2;
        return std::min(value, limit);
    };
    const int fittedWidth = fitted(scale * width, canvasWidth);
    const int fittedHeight = fitted(scale * height, canvasHeight);
    const int x0 = (canvasWidth - fittedWidth) / 2 / 2 * 2;
    const int y0 = (canvasHeight - fittedHeight) / 2 / 2 * 2;

    std::vector<int> columns(static_cast<std::size_t>(fittedWidth));
    for (int column = 0; column < fittedWidth; ++column)
        columns[static_cast<std::size_t>(column)]
            = static_cast<int>(std::min<std::int64_t>(std::int64_t(column) * width / fittedWidth, width - 1));
    const std::size_t sourceStride = static_cast<std::size_t>(width) * 4;
    const int right = std::min(canvasWidth, x0 + fittedWidth);
    for (int y = 0; y < canvasHeight; ++y) {
        std::uint8_t* row = canvas + stride * static_cast<std::size_t>(y);
        const int line = y - y0;
        if (line < 0 || line >= fittedHeight) {
            fillBlack(row, canvasWidth);
            continue;
        }
        fillBlack(row, x0);
        fillBlack(row + static_cast<std::size_t>(right) * 4, canvasWidth - right);
        const auto sourceRow = static_cast<int>(std::min<std::int64_t>(std::int64_t(line) * height / fittedHeight, height - 1));
        const std::uint8_t* from = source + sourceStride * static_cast<std::size_t>(sourceRow);
        std::uint8_t* to = row + static_cast<std::size_t>(x0) * 4;
        for (int column = 0; column < right - x0; ++column)
            std::memcpy(to + static_cast<std::size_t>(column) * 4, from + static_cast<std::size_t>(columns[static_cast<std::size_t>(column)]) * 4, 4);
    }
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

std::int64_t IsoVideoFile::bitRate(int width, int height, int framesPerSecond, bool highQuality)
{
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(width, 0)) * static_cast<std::uint64_t>(std::max(height, 0))
        * static_cast<std::uint64_t>(std::max(framesPerSecond, 0));
    const std::uint64_t rate = pixels / 5 + (highQuality ? pixels / 10 : 0);
    return static_cast<std::int64_t>(std::clamp<std::uint64_t>(rate, 6'000'000, 80'000'000));
}

std::optional<std::vector<std::uint8_t>> IsoVideoFile::letterbox(std::span<const std::uint8_t> bgra, int width, int height,
    int canvasWidth, int canvasHeight)
{
    if (!sizesUsable(width, height, canvasWidth, canvasHeight) || bgra.size() < byteCount(width, height))
        return std::nullopt;
    std::vector<std::uint8_t> canvas(byteCount(canvasWidth, canvasHeight));
    letterboxInto(bgra.data(), width, height, canvas.data(), static_cast<std::size_t>(canvasWidth) * 4, canvasWidth, canvasHeight);
    return canvas;
}

void IsoVideoFile::append(std::span<const std::uint8_t> bgra, int width, int height, MediaTime at)
{
    const auto admitted = IsoMedia::run([&] { return admitLocked(width, height, bgra.size(), at); });
    if (!admitted)
        return;
    auto pixels = picture(*admitted, bgra, width, height);
    IsoMedia::run([&] { enqueueLocked(std::move(pixels), at); });
}

std::optional<IsoVideoFile::Admitted> IsoVideoFile::admitLocked(int width, int height, std::size_t bytes, MediaTime at)
{
    if (width < 2 || height < 2 || bytes < byteCount(width, height) || !at.isNumeric() || m_stopped || m_failed)
        return std::nullopt;
    if (!m_writer) {
        open(width, height);
        if (!m_writer)
            return std::nullopt;
    }
    // Paced before any pixel work, so a fast source costs nothing for the frames it loses.
    if (m_schedule.nextDue && at < *m_schedule.nextDue - IsoFrameSchedule::tolerance())
        return std::nullopt;
    // The frame's own time sets the next deadline, not the presentation time it may be given.
    m_schedule.nextDue = IsoFrameSchedule::deadline(at, m_schedule.nextDue, m_framesPerSecond);
    return Admitted{m_writer->pixelBufferPool(*m_input), m_width, m_height};
}

PixelBufferRef IsoVideoFile::picture(const Admitted& file, std::span<const std::uint8_t> bgra, int width, int height)
{
    // A frame of the file's size is copied once into a buffer of the writer's pool; any other is
    // letterboxed straight into one.
    if (width == file.width && height == file.height)
        return BGRAPixelBuffer::make(bgra, width, height, file.pool.get());
    if (file.pool) {
        if (auto pixels = file.pool->makeBuffer(BGRAPixelBuffer::poolAllocationThreshold)) {
            letterboxInto(bgra.data(), width, height, pixels->plane(0), pixels->bytesPerRow(0), file.width, file.height);
            return pixels;
        }
    }
    const auto fitted = letterbox(bgra, width, height, file.width, file.height);
    return fitted ? BGRAPixelBuffer::make(*fitted, file.width, file.height, nullptr) : nullptr;
}

void IsoVideoFile::enqueueLocked(PixelBufferRef pixels, MediaTime at)
{
    if (m_stopped || m_failed || !m_writer)
        return;
    if (!pixels) {
        failLocked("pixel");
        return;
    }
    MediaTime presentation = at;
    if (m_lastStamp && !(presentation > *m_lastStamp))
        presentation = *m_lastStamp + IsoFrameSchedule::tolerance();
    if (m_pending.size() >= pendingLimit) {
        failLocked("backpressure");
        return;
    }
    m_pending.push_back({pixels, presentation});
    m_lastPicture = Frame{std::move(pixels), presentation};
    drain();
}

void IsoVideoFile::open(int width, int height)
{
    const int evenWidth = width - width % 2;
    const int evenHeight = height - height % 2;
    if (evenWidth < 2 || evenHeight < 2) {
        failLocked("size");
        return;
    }
    std::error_code ignored;
    fs::create_directories(m_url.parent_path(), ignored);
    fs::remove(m_url, ignored);
    std::string error;
    auto writer = m_writing.makeWriter(m_url, AssetFileType::mp4, error);
    if (!writer) {
        failLocked("writer");
        return;
    }
    const VideoInputSettings settings{m_codec == RecordCodec::hevc ? VideoCodec::hevc : VideoCodec::h264, evenWidth, evenHeight,
        bitRate(evenWidth, evenHeight, m_framesPerSecond, m_highQuality), m_framesPerSecond, m_writing.allowsHardware};
    const auto input = writer->addVideoInput(settings);
    if (!input) {
        failLocked("add");
        return;
    }
    if (!writer->startWriting()) {
        failLocked("start " + writer->errorDescription());
        return;
    }
    writer->startSession(MediaTime::zero());
    m_writer = std::move(writer);
    m_input = input;
    m_width = evenWidth;
    m_height = evenHeight;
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
    IsoMedia::run([&] { holdLastPicture(extendingTo); });
    IsoWriterFinish::drainWithin(m_writing.drainLimit, [&]() -> std::size_t {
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

std::size_t IsoVideoFile::pendingFrames() const
{
    return IsoMedia::run([&] { return m_pending.size(); });
}

} // namespace ostrel
