/*
 * Writes one source's sound as a single gapless run of samples at the file's own rate, counted
 * from the session origin. Each block is resampled on the caller's thread, then placed on the
 * media queue as a piece with a start sample; the first piece that survives opens the writer.
 * Draining sorts the pieces, fills holes with silence and cuts overlaps, and m_written marks both
 * the end of the file and the time of the next write. Finishing stops new blocks, drains what
 * waits and hands the writer over to be closed.
 */
#include "Capture/IsoMicrophoneFile.hpp"

#include "Capture/IsoMedia.hpp"
#include "Capture/IsoWriterFinish.hpp"
#include "Support/FileManager.hpp"
#include "Support/StoredFile.hpp"
#include "Support/Text.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace fs = std::filesystem;

// 128 bits, because a time's value multiplied by the file rate can exceed 64 bits before the
// division brings it back down.
__extension__ typedef __int128 Wide;

// Opens nothing: the writer waits for the first usable sound. An origin that is not numeric counts
// as zero.
IsoMicrophoneFile::IsoMicrophoneFile(fs::path url, MediaTime origin, IsoWriting writing)
    : m_url(std::move(url)), m_origin(origin.isNumeric() ? origin : MediaTime::zero()), m_writing(std::move(writing))
{
}

IsoMicrophoneFile::~IsoMicrophoneFile() = default;

// Linear interpolation between the two nearest input samples. From 24000 to 48000 the ratio is
// 0.5, so 4 samples become 8; the last sits at position 3.5, where `high` is held at index 3 and
// the final sample repeats.
std::vector<float> IsoMicrophoneFile::resample(const std::vector<float>& samples, double from, double to)
{
    if (!std::isfinite(from) || !std::isfinite(to) || from <= 0 || to <= 0 || samples.empty())
        return {};
    // Rates less than 1 Hz apart count as equal, and the samples pass through unchanged.
    if (std::abs(from - to) < 1)
        return samples;
    const double ratio = from / to;
    // Rounds down, so a very short block can vanish: 1 sample at a ratio of 3 gives 0, and
    // append() then drops it.
    const double count = std::floor(static_cast<double>(samples.size()) / ratio);
    if (!(count > 0))
        return {};
    const std::size_t last = samples.size() - 1;
    std::vector<float> out(static_cast<std::size_t>(count));
    for (std::size_t index = 0; index < out.size(); ++index) {
        const double position = ratio * static_cast<double>(index);
        const std::size_t low = std::min(last, static_cast<std::size_t>(position));
        const std::size_t high = std::min(low + 1, last);
        out[index] = samples[low] + (samples[high] - samples[low]) * static_cast<float>(position - static_cast<double>(low));
    }
    return out;
}

void IsoMicrophoneFile::append(const std::vector<float>& samples, double sampleRate, std::optional<MediaTime> capturedAt)
{
    // An unusable rate is taken as the file's own, which leaves the samples as they came.
    const double rate = std::isfinite(sampleRate) && sampleRate > 0 ? sampleRate : fileRate;
    auto resampled = resample(samples, rate, fileRate);
    if (resampled.empty())
        return;
    // Without a usable capture time the block goes behind everything already placed.
    if (capturedAt && !capturedAt->isNumeric())
        capturedAt.reset();
    IsoMedia::run([&] {
        if (m_stopped || m_failed)
            return;
        // The cap on waiting audio: a writer that takes nothing would otherwise let it grow
        // without bound. The block is dropped and the file ends; what waits is still written.
        if (m_writer && pendingLocked() + static_cast<std::int64_t>(resampled.size()) > pendingLimit) {
            failLocked("backpressure");
            return;
        }
        placeLocked(std::move(resampled), capturedAt);
        if (!m_writer) {
            // The whole block lay before the origin, so no file is made for it yet.
            if (m_pieces.empty())
                return;
            open();
            // Nothing can ever write what waits: without this the finish would spend its whole
            // drain limit on it and then call the file "queued" instead of saying why it failed.
            if (m_failed) {
                m_pieces.clear();
                return;
            }
        }
        drainLocked();
    });
}

void IsoMicrophoneFile::placeLocked(std::vector<float> samples, std::optional<MediaTime> capturedAt)
{
    // Pieces may wait out of order, so the end is the furthest one of all, not that of the last
    // added.
    if (!capturedAt) {
        std::int64_t end = m_written;
        for (const auto& piece : m_pieces)
            end = std::max(end, piece.start + static_cast<std::int64_t>(piece.samples.size()));
        enqueueLocked(std::move(samples), end);
        return;
    }
    const MediaTime offset = *capturedAt - m_origin;
    if (!offset.isNumeric())
        return;
    // Whole samples of the offset, cut toward zero, counted exactly rather than through seconds
    // in floating point, which would lose a sample at many offsets.
    const auto whole = static_cast<std::int64_t>(static_cast<Wide>(offset.value) * fileRate / offset.timescale);
    // Only the part from the origin on is kept. At a file rate of 48000, a block taken 0.01 s
    // early loses its first 480 samples and the rest starts at 0.
    if (offset < MediaTime::zero()) {
        const std::int64_t skip = -whole;
        if (skip >= static_cast<std::int64_t>(samples.size()))
            return;
        samples.erase(samples.begin(), samples.begin() + skip);
        enqueueLocked(std::move(samples), 0);
        return;
    }
    enqueueLocked(std::move(samples), whole);
}

void IsoMicrophoneFile::enqueueLocked(std::vector<float> samples, std::int64_t start)
{
    if (samples.empty())
        return;
    // What is written can't be changed, even if it was silence. With m_written at 1000, a block of
    // 300 samples starting at 900 loses 100, and the other 200 start at 1000.
    if (start < m_written) {
        const std::int64_t late = m_written - start;
        if (late >= static_cast<std::int64_t>(samples.size()))
            return;
        samples.erase(samples.begin(), samples.begin() + late);
        start = m_written;
    }
    m_pieces.push_back({std::move(samples), start});
}

// Leaves the earliest piece in front, starting at or after m_written, so sound covered by two
// pieces is written once. If pieces cover 0 to 480 and 400 to 880, the second loses 80 samples
// once the first is written. Equal starts keep their order.
void IsoMicrophoneFile::trimLocked()
{
    std::stable_sort(m_pieces.begin(), m_pieces.end(), [](const Piece& lhs, const Piece& rhs) { return lhs.start < rhs.start; });
    while (!m_pieces.empty()) {
        Piece& first = m_pieces.front();
        const std::int64_t end = first.start + static_cast<std::int64_t>(first.samples.size());
        if (end <= m_written) {
            m_pieces.erase(m_pieces.begin());
            continue;
        }
        if (first.start >= m_written)
            return;
        first.samples.erase(first.samples.begin(), first.samples.begin() + (m_written - first.start));
        first.start = m_written;
        return;
    }
}

// Relies on trimLocked() having just sorted the pieces.
std::optional<std::int64_t> IsoMicrophoneFile::silenceGapLocked() const
{
    if (m_pieces.empty() || m_pieces.front().start <= m_written)
        return std::nullopt;
    return m_pieces.front().start - m_written;
}

void IsoMicrophoneFile::drainLocked()
{
    if (!m_writer || !m_input || m_writer->status() != AssetWriterStatus::writing)
        return;
    for (;;) {
        trimLocked();
        // What is left stays in m_pieces until the next append() or finish() drains again.
        if (!m_writer->isReadyForMoreMediaData(*m_input))
            return;
        // Silence goes out in chunks too, and each one moves m_written, so the loop returns here
        // until the gap is closed.
        if (const auto gap = silenceGapLocked()) {
            if (!writeLocked(std::vector<float>(static_cast<std::size_t>(std::min<std::int64_t>(*gap, chunkSamples)), 0.0F)))
                return;
            continue;
        }
        if (m_pieces.empty())
            return;
        // A lone short piece waits for more sound to follow it; once m_stopped is set it goes out
        // as it is.
        if (m_pieces.size() == 1 && !m_stopped && m_pieces.front().samples.size() < chunkSamples)
            return;
        Piece& first = m_pieces.front();
        if (first.samples.empty()) {
            m_pieces.erase(m_pieces.begin());
            continue;
        }
        const std::size_t count = std::min(first.samples.size(), chunkSamples);
        // Writes a copy, since a refused chunk must stay in the piece. After a refusal `first`
        // must not be touched: writeLocked() may have cleared m_pieces.
        if (!writeLocked(std::vector<float>(first.samples.begin(), first.samples.begin() + static_cast<std::ptrdiff_t>(count))))
            return;
        first.samples.erase(first.samples.begin(), first.samples.begin() + static_cast<std::ptrdiff_t>(count));
        first.start += static_cast<std::int64_t>(count);
        if (first.samples.empty())
            m_pieces.erase(m_pieces.begin());
    }
}

// The time stamp comes from m_written, which moves only when the writer accepts the samples, so a
// retry carries the same time.
bool IsoMicrophoneFile::writeLocked(std::vector<float> samples)
{
    const auto count = static_cast<std::int64_t>(samples.size());
    if (m_writer->appendAudio(*m_input, std::move(samples), MediaTime{m_written, fileRate})) {
        m_written += count;
        return true;
    }
    // A full queue: the samples stay pending and the next drain tries again.
    if (m_writer->status() != AssetWriterStatus::failed)
        return false;
    m_pieces.clear();
    failLocked("audio " + m_writer->errorDescription());
    return false;
}

void IsoMicrophoneFile::open()
{
    // Through the file manager, so a session folder in the data folder that went away is not made
    // again; the file then fails with that sentence.
    try {
        FileManager::standard().createDirectories(m_url.parent_path());
    } catch (const std::exception& refused) {
        failLocked(withoutClosingStops(StoredFile::failure(refused)));
        return;
    }
    std::error_code ignored;
    // Clears a file left at this path before the writer is made.
    fs::remove(m_url, ignored);
    std::string error;
    auto writer = m_writing.makeWriter(m_url, AssetFileType::m4a, error);
    if (!writer) {
        failLocked("writer");
        return;
    }
    const auto input = writer->addAudioInput({fileRate, 1, 128'000});
    if (!input) {
        failLocked("audio add");
        return;
    }
    if (!writer->startWriting()) {
        const auto description = writer->errorDescription();
        failLocked(description.empty() ? "start" : description);
        return;
    }
    writer->startSession(MediaTime::zero());
    // Kept only once every step has succeeded, so after a failed open m_writer stays null.
    m_writer = std::move(writer);
    m_input = input;
}

// m_failed turns later blocks away in append(), while pieces already waiting can still be drained.
void IsoMicrophoneFile::failLocked(std::string reason)
{
    m_failure = std::move(reason);
    m_failed = true;
}

// Counts waiting samples only: the silence before a piece is left out, and overlapping pieces
// count in full.
std::int64_t IsoMicrophoneFile::pendingLocked() const
{
    std::int64_t pending = 0;
    for (const auto& piece : m_pieces)
        pending += static_cast<std::int64_t>(piece.samples.size());
    return pending;
}

void IsoMicrophoneFile::finish()
{
    // Setting m_stopped first keeps new blocks out and releases a short last piece, so the count
    // can reach zero.
    IsoWriterFinish::drainWithin(m_writing.drainLimit, [&]() -> std::size_t {
        m_stopped = true;
        drainLocked();
        return static_cast<std::size_t>(pendingLocked());
    });
    auto kept = IsoMedia::run([&]() -> std::unique_ptr<AssetWriter> {
        m_stopped = true;
        drainLocked();
        if (pendingLocked() > 0) {
            m_failure = "queued";
            m_pieces.clear();
        }
        // Moved out of the member, so the wait for the file to close happens outside this block on
        // the queue, and a second finish() finds no writer.
        auto writer = std::move(m_writer);
        const auto input = m_input;
        m_input.reset();
        if (!writer)
            return nullptr;
        // Nothing was ever written, so the writer is cancelled instead of finished.
        if (m_written <= 0) {
            writer->cancelWriting();
            return nullptr;
        }
        writer->markAsFinished(*input);
        return writer;
    });
    IsoWriterFinish::settle(std::move(kept), m_writing.finishStallLimit, m_failure);
}

// Can hold text while failed() is false: finish() notes "queued" without setting m_failed.
std::string IsoMicrophoneFile::failure() const
{
    return IsoMedia::run([&] { return m_failure; });
}

bool IsoMicrophoneFile::failed() const
{
    return IsoMedia::run([&] { return m_failed; });
}

// Includes the silence put into gaps.
std::int64_t IsoMicrophoneFile::written() const
{
    return IsoMedia::run([&] { return m_written; });
}

std::int64_t IsoMicrophoneFile::pendingSamples() const
{
    return IsoMedia::run([&] { return pendingLocked(); });
}

} // namespace ostrel
