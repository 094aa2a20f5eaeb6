#include "Encode/CompositorRecorder.hpp"

#include "Platform/Media/BGRAPixelBuffer.hpp"
#include "Platform/Media/VideoEncoder.hpp"
#include "Studio/RecordPaceMath.hpp"

#include <algorithm>
#include <limits>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace ostrel {

namespace {

double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::int64_t evenDown(std::int64_t n)
{
    return n & ~std::int64_t {1};
}

// A microphone that has sent nothing for this long is not waited for at a stop.
constexpr double quietMicrophoneSeconds = 0.25;

// Half a second of frames may wait for a busy encoder; repeated pictures share one buffer.
int encoderQueue(int framesPerSecond)
{
    return std::max(4, framesPerSecond / 2);
}

VideoCodec videoCodec(RecordCodec codec)
{
    return codec == RecordCodec::hevc ? VideoCodec::hevc : VideoCodec::h264;
}

} // namespace

CompositorRecorder::CompositorRecorder(std::filesystem::path url, RecordCodec codec, int framesPerSecond,
    bool highQuality, bool recordsAudio)
    : CompositorRecorder(std::move(url), codec, framesPerSecond, highQuality, recordsAudio, Options {})
{
}

CompositorRecorder::CompositorRecorder(std::filesystem::path url, RecordCodec codec, int framesPerSecond,
    bool highQuality, bool recordsAudio, Options options)
    : m_url(std::move(url)), m_codec(codec), m_framesPerSecond(std::max(framesPerSecond, 1)),
      m_highQuality(highQuality), m_recordsAudio(recordsAudio),
      m_clock(options.clock ? std::move(options.clock) : SecondsClock(monotonicSeconds)),
      m_writers(options.writers ? std::move(options.writers) : standardAssetWriters()),
      m_allowsHardware(options.allowsHardware), m_finishWarning(options.finishWarning), m_stallLimit(options.stallLimit),
      m_audioClosed(!recordsAudio)
{
}

CompositorRecorder::~CompositorRecorder()
{
    // A recorder dropped without finish() releases its encoder and writer without closing the file.
    std::unique_ptr<VideoEncoder> session;
    {
        const std::lock_guard lock(m_lock);
        session = std::move(m_session);
    }
    if (session)
        session->invalidate();
}

std::optional<std::vector<std::uint8_t>> CompositorRecorder::letterbox(std::span<const std::uint8_t> bgra,
    std::int64_t frameWidth, std::int64_t frameHeight, std::int64_t width, std::int64_t height)
{
    if (width < 2 || height < 2 || frameWidth < 2 || frameHeight < 2)
        return std::nullopt;
    if (frameWidth == width && frameHeight == height)
        return std::vector<std::uint8_t>(bgra.begin(), bgra.end());
    constexpr std::int64_t largest = 16384;
    if (width > largest || height > largest || frameWidth > largest || frameHeight > largest
        || bgra.size() < static_cast<std::size_t>(frameWidth * frameHeight * 4))
        return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width * height * 4));
    BGRAPixelBuffer::letterboxInto(bgra, static_cast<int>(frameWidth), static_cast<int>(frameHeight), out.data(),
        static_cast<std::size_t>(width) * 4, static_cast<int>(width), static_cast<int>(height));
    return out;
}

std::vector<float> CompositorRecorder::resample(const std::vector<float>& samples, double from, double to)
{
    if (!std::isfinite(from) || !std::isfinite(to) || from <= 0 || to <= 0 || samples.empty())
        return {};
    if (std::abs(from - to) < 1)
        return samples;
    const auto count = static_cast<std::int64_t>(std::floor(static_cast<double>(samples.size()) / (from / to)));
    if (count <= 0)
        return {};
    std::vector<float> out(static_cast<std::size_t>(count));
    const auto last = static_cast<std::int64_t>(samples.size()) - 1;
    for (std::int64_t i = 0; i < count; ++i) {
        const double p = static_cast<double>(i) * from / to;
        const std::int64_t lo = std::min(static_cast<std::int64_t>(p), last);
        const std::int64_t hi = std::min(lo + 1, last);
        const float a = samples[static_cast<std::size_t>(lo)];
        const float b = samples[static_cast<std::size_t>(hi)];
        out[static_cast<std::size_t>(i)] = a + (b - a) * static_cast<float>(p - static_cast<double>(lo));
    }
    return out;
}

std::optional<std::uint64_t> CompositorRecorder::milliseconds(const MediaTime& time)
{
    if (!time.isNumeric())
        return std::nullopt;
    const double seconds = time.seconds();
    if (!std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(std::llround(seconds * 1000));
}

bool CompositorRecorder::openSessionLocked(int width, int height)
{
    const int w = static_cast<int>(evenDown(width));
    const int h = static_cast<int>(evenDown(height));
    VideoEncoderSettings settings;
    settings.codec = videoCodec(m_codec);
    settings.width = w;
    settings.height = h;
    settings.averageBitRate = RecordPaceMath::recordBitrateBps(w, h, m_framesPerSecond, m_highQuality);
    settings.framesPerSecond = m_framesPerSecond;
    settings.allowsHardware = m_allowsHardware;
    settings.queueCapacity = encoderQueue(m_framesPerSecond);
    VideoEncoderOpened opened = openVideoEncoder(settings,
        [this](int status, std::optional<EncodedSample> sample) { didEncode(status, std::move(sample)); });
    if (!opened.encoder) {
        m_failure = "session " + std::to_string(opened.status);
        return false;
    }
    m_session = std::move(opened.encoder);
    m_pixelPool = BGRAPixelBuffer::pool(w, h);
    m_videoPool = BGRAPixelBuffer::videoPool(w, h);
    m_width = w;
    m_height = h;
    m_opened = true;
    return true;
}

bool CompositorRecorder::append(std::span<const std::uint8_t> bgra, int width, int height, std::optional<MediaTime> at,
    std::optional<double> shownAt)
{
    if (width <= 1 || height <= 1 || bgra.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    MediaTime time;
    const MediaTime duration {1, m_framesPerSecond};
    VideoEncoder* session = nullptr;
    PixelBufferPool* pool = nullptr;
    PixelBufferPool* videoPool = nullptr;
    int sessionWidth = 0;
    int sessionHeight = 0;
    std::int64_t slot = 0;
    {
        const std::lock_guard lock(m_lock);
        if (m_closed)
            return false;
        const double now = m_clock();
        // However late a picture comes, it keeps the time it was taken: what is late is dropped by
        // the pacing or fills its own slot, and never moves the picture against the sound.
        const double shown = shownAt && std::isfinite(*shownAt) ? std::min(*shownAt, now) : now;
        if (!at && !RecordPaceMath::acceptsRecordFrame(shown, m_nextRecordTime))
            return false;
        if (!m_session && !openSessionLocked(width, height))
            return false;
        if (!m_session)
            return false;
        if (!at) {
            if (!m_origin)
                m_origin = shown;
            m_nextRecordTime = RecordPaceMath::nextRecordTime(shown, *m_origin, m_framesPerSecond);
            const double seconds = std::max(0.0, shown - *m_origin);
            time = MediaTime {std::llround(seconds * 600), 600};
            // A picture that waited longer than the one before keeps its order all the same.
            if (m_acceptedStamp.isNumeric() && time.value <= m_acceptedStamp.convertScale(600).value)
                time.value = m_acceptedStamp.convertScale(600).value + 1;
            slot = std::llround(seconds * m_framesPerSecond);
        } else {
            time = *at;
        }
        ++m_submittedFrames;
        if (!m_captureOrigin) {
            m_captureOrigin = m_origin.value_or(now);
            resolveWaitingLocked();
        }
        session = m_session.get();
        pool = m_pixelPool.get();
        videoPool = m_videoPool.get();
        sessionWidth = m_width;
        sessionHeight = m_height;
    }
    // Outside the lock: the encoder's output takes it, so nothing here may wait on a caller holding
    // it. A frame of the session's size is converted straight into the encoder's layout, the one
    // pass it takes from the program picture to the codec; another is letterboxed into the pool's
    // buffer first.
    PixelBufferRef pixels;
    if (width == sessionWidth && height == sessionHeight)
        pixels = BGRAPixelBuffer::videoPlanes(bgra.data(), static_cast<std::size_t>(width) * 4, bgra.size(), width,
            height, videoPool);
    if (!pixels)
        pixels = BGRAPixelBuffer::letterboxed(bgra, width, height, sessionWidth, sessionHeight, pool);
    const std::lock_guard lock(m_lock);
    if (!pixels) {
        m_failure = "pixel";
        return false;
    }
    if (session != m_session.get())
        return false;
    if (!at)
        repeatLastPictureLocked(slot);
    const int status = session->encode(pixels, time, duration);
    // A busy encoder's full queue loses this frame, not the movie: the next one repeats the last
    // picture into the slot.
    if (status == VideoEncoder::statusQueueFull)
        return false;
    if (status != 0) {
        m_failure = "encode " + std::to_string(status);
        return false;
    }
    if (!m_pictureWall && m_origin)
        m_pictureWall = m_origin;
    m_acceptedStamp = time;
    if (!at) {
        m_lastPicture = std::move(pixels);
        m_lastSlot = slot;
    }
    return true;
}

void CompositorRecorder::repeatLastPictureLocked(std::int64_t endSlot)
{
    if (!m_lastPicture || !m_session)
        return;
    const MediaTime duration {1, m_framesPerSecond};
    // Half the encoder's queue at a time, and never its last place, so repeats never take its room
    // from the frame that follows them; an encoder that falls behind leaves the rest of the gap,
    // and the next picture keeps its own time.
    const std::int64_t last = std::min(endSlot, m_lastSlot + 1 + encoderQueue(m_framesPerSecond) / 2);
    for (std::int64_t missed = m_lastSlot + 1; missed < last; ++missed) {
        const MediaTime time {missed, m_framesPerSecond};
        if (m_session->freePlaces() < 2 || m_session->encode(m_lastPicture, time, duration) != 0)
            return;
        ++m_submittedFrames;
        ++m_repeatedFrames;
        m_acceptedStamp = time;
        m_lastSlot = missed;
    }
}

void CompositorRecorder::didEncode(int status, std::optional<EncodedSample> sample)
{
    const std::lock_guard lock(m_lock);
    if (status != 0 || !sample) {
        m_failure = "callback " + std::to_string(status);
        return;
    }
    if (m_closed)
        return;
    if (!m_writer && !openWriterLocked(*sample))
        return;
    if (m_pending.size() >= pendingLimit) {
        m_failure = "backpressure";
        m_closed = true;
        return;
    }
    m_pending.push_back(std::move(*sample));
    drainLocked();
}

bool CompositorRecorder::openWriterLocked(const EncodedSample& sample)
{
    if (!sample.format) {
        m_failure = "writer";
        return false;
    }
    std::string error;
    std::unique_ptr<AssetWriter> writer = m_writers(m_url, AssetFileType::mp4, error);
    if (!writer) {
        // The movie cannot be made where it belongs (a read-only or full disk): that is the
        // writer's failure, which stops the take and is told, not a take that runs on unrecorded.
        m_failure = "writer";
        if (!error.empty()) {
            m_writeFailure = error;
            m_failure += " " + error;
        }
        m_closed = true;
        return false;
    }
    const auto input = writer->addVideoPassthroughInput(*sample.format);
    if (!input) {
        m_failure = "add";
        return false;
    }
    std::optional<AssetWriter::Input> audio;
    if (m_recordsAudio) {
        audio = writer->addAudioInput(AudioInputSettings {audioRate, 1, 128'000});
        if (!audio) {
            m_failure = "audio add";
            return false;
        }
    }
    // The take stops once the disk is full (writeFailure), so its writer keeps room to finish in.
    writer->holdRoomForFinish();
    if (!writer->startWriting()) {
        m_failure = "start " + writer->errorDescription();
        m_writeFailure = writer->errorDescription();
        m_closed = true;
        return false;
    }
    writer->startSession(sample.presentation);
    m_sessionStart = sample.presentation;
    m_writer = std::move(writer);
    m_input = input;
    m_audioInput = audio;
    drainAudioLocked();
    return true;
}

bool CompositorRecorder::noteWriterFailedLocked(const char* step)
{
    if (m_writer->status() != AssetWriterStatus::failed)
        return false;
    if (m_writeFailure.empty()) {
        m_writeFailure = m_writer->errorDescription();
        m_failure = step + m_writeFailure;
    }
    m_pending.clear();
    m_pieces.clear();
    m_unresolved.clear();
    m_closed = true;
    return true;
}

void CompositorRecorder::drainLocked()
{
    if (!m_writer || !m_input || noteWriterFailedLocked("append ") || m_writer->status() != AssetWriterStatus::writing)
        return;
    while (!m_pending.empty()) {
        if (!m_writer->isReadyForMoreMediaData(*m_input))
            return;
        if (!m_writer->appendSample(*m_input, m_pending.front())) {
            if (!noteWriterFailedLocked("append ") && m_writer->status() != AssetWriterStatus::writing) {
                m_failure = "append " + m_writer->errorDescription();
                m_pending.clear();
                m_closed = true;
            }
            return; // or its queue filled between the test and the append
        }
        m_pending.pop_front();
        ++m_encodedFrames;
    }
    drainAudioLocked();
}

// Audio.

void CompositorRecorder::appendMicrophone(const std::vector<float>& samples, double sampleRate,
    std::optional<double> capturedAt)
{
    if (samples.empty())
        return;
    const double rate = std::isfinite(sampleRate) && sampleRate > 0 ? sampleRate : audioRate;
    std::vector<float> resampled = resample(samples, rate, audioRate);
    if (resampled.empty())
        return;
    if (capturedAt && !std::isfinite(*capturedAt))
        capturedAt.reset();
    const std::lock_guard lock(m_lock);
    if (m_audioClosed || m_closed)
        return;
    m_lastMicArrival = monotonicSeconds();
    if (!m_captureOrigin)
        m_unresolved.push_back({std::move(resampled), capturedAt});
    else
        placeLocked(std::move(resampled), capturedAt);
    capWaitingLocked();
    // Once the writer is open the queue is bounded too: a writer that stopped taking audio must
    // not let the microphone grow memory without end.
    if (m_writer && queuedAudioLocked() > queuedAudioLimit) {
        m_failure = "backpressure";
        m_pieces.clear();
    }
    drainAudioLocked();
}

void CompositorRecorder::placeLocked(std::vector<float> samples, std::optional<double> capturedAt)
{
    if (!capturedAt || !m_captureOrigin) {
        std::int64_t end = m_audioWritten;
        for (const MicPiece& piece : m_pieces)
            end = std::max(end, piece.start + static_cast<std::int64_t>(piece.samples.size()));
        enqueueLocked(std::move(samples), end);
        return;
    }
    const double offset = *capturedAt - *m_captureOrigin;
    if (!std::isfinite(offset))
        return;
    if (offset < 0) {
        const auto skip = static_cast<std::int64_t>(-offset * audioRate);
        if (skip >= static_cast<std::int64_t>(samples.size()))
            return;
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(skip));
        enqueueLocked(std::move(samples), 0);
        return;
    }
    enqueueLocked(std::move(samples), static_cast<std::int64_t>(offset * audioRate));
}

void CompositorRecorder::enqueueLocked(std::vector<float> samples, std::int64_t start)
{
    if (m_soundEnd) {
        if (start >= *m_soundEnd)
            return;
        if (start + static_cast<std::int64_t>(samples.size()) > *m_soundEnd)
            samples.resize(static_cast<std::size_t>(*m_soundEnd - start));
    }
    if (samples.empty())
        return;
    if (start < m_audioWritten) {
        const std::int64_t cut = m_audioWritten - start;
        if (cut >= static_cast<std::int64_t>(samples.size()))
            return;
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(cut));
        start = m_audioWritten;
    }
    m_pieces.push_back({std::move(samples), start});
}

void CompositorRecorder::resolveWaitingLocked()
{
    std::vector<WaitingMic> waiting = std::move(m_unresolved);
    m_unresolved.clear();
    for (WaitingMic& block : waiting)
        placeLocked(std::move(block.samples), block.capturedAt);
}

std::int64_t CompositorRecorder::queuedAudioLocked() const
{
    std::int64_t total = 0;
    for (const WaitingMic& block : m_unresolved)
        total += static_cast<std::int64_t>(block.samples.size());
    for (const MicPiece& piece : m_pieces)
        total += static_cast<std::int64_t>(piece.samples.size());
    return total;
}

void CompositorRecorder::capWaitingLocked()
{
    if (m_writer)
        return;
    std::int64_t excess = queuedAudioLocked() - waitingAudioLimit;
    while (excess > 0 && !m_unresolved.empty()) {
        auto& first = m_unresolved.front().samples;
        if (excess >= static_cast<std::int64_t>(first.size())) {
            excess -= static_cast<std::int64_t>(first.size());
            m_unresolved.erase(m_unresolved.begin());
            continue;
        }
        first.erase(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(excess));
        excess = 0;
    }
    while (excess > 0 && !m_pieces.empty()) {
        MicPiece& first = m_pieces.front();
        const std::int64_t cut = std::min(excess, static_cast<std::int64_t>(first.samples.size()));
        first.samples.erase(first.samples.begin(), first.samples.begin() + static_cast<std::ptrdiff_t>(cut));
        first.start += cut;
        excess -= cut;
        if (first.samples.empty())
            m_pieces.erase(m_pieces.begin());
    }
}

void CompositorRecorder::trimPiecesLocked()
{
    std::stable_sort(m_pieces.begin(), m_pieces.end(), [](const MicPiece& a, const MicPiece& b) { return a.start < b.start; });
    while (!m_pieces.empty()) {
        MicPiece& first = m_pieces.front();
        const std::int64_t end = first.start + static_cast<std::int64_t>(first.samples.size());
        if (end <= m_audioWritten) {
            m_pieces.erase(m_pieces.begin());
            continue;
        }
        if (first.start >= m_audioWritten)
            return;
        const std::int64_t cut = m_audioWritten - first.start;
        first.samples.erase(first.samples.begin(), first.samples.begin() + static_cast<std::ptrdiff_t>(cut));
        first.start = m_audioWritten;
        return;
    }
}

std::optional<std::int64_t> CompositorRecorder::silenceGapLocked() const
{
    if (m_pieces.empty() || m_pieces.front().start <= m_audioWritten)
        return std::nullopt;
    return m_pieces.front().start - m_audioWritten;
}

bool CompositorRecorder::writeAudioLocked(std::vector<float> chunk)
{
    const auto length = static_cast<std::int64_t>(chunk.size());
    const MediaTime presentation = *m_sessionStart + MediaTime {m_audioWritten, audioRate};
    if (!m_writer->appendAudio(*m_audioInput, std::move(chunk), presentation)) {
        if (!noteWriterFailedLocked("audio ")) {
            m_failure = "audio " + m_writer->errorDescription();
            m_pieces.clear();
            m_unresolved.clear();
        }
        return false;
    }
    m_audioWritten += length;
    return true;
}

bool CompositorRecorder::writeSilenceLocked(std::int64_t gap)
{
    constexpr std::int64_t chunk = 1024;
    // Past the track's first chunk (which sets where the track starts), a gap of more than a
    // second goes a second at a time: one chunk at its end, the writer filling what lies before
    // it with silence itself. Minutes of a microphone away then take moments to catch up, within
    // the microphone's queue while the take runs and within the drain at the stop.
    if (gap > audioRate && m_audioWritten > 0)
        m_audioWritten += audioRate - chunk;
    return writeAudioLocked(std::vector<float>(static_cast<std::size_t>(std::min(gap, chunk)), 0.0F));
}

void CompositorRecorder::drainAudioLocked()
{
    if (!m_audioInput || !m_writer || noteWriterFailedLocked("audio ") || m_writer->status() != AssetWriterStatus::writing
        || !m_sessionStart)
        return;
    trimPiecesLocked();
    if (!m_writer->isReadyForMoreMediaData(*m_audioInput))
        return;
    for (;;) {
        if (const auto gap = silenceGapLocked()) {
            if (!writeSilenceLocked(*gap))
                return;
        } else {
            if (m_pieces.empty())
                return;
            // A short last piece waits for more, unless the recording is ending.
            if (m_pieces.size() == 1 && !m_audioClosed && m_pieces.front().samples.size() < 1024)
                return;
            MicPiece& first = m_pieces.front();
            if (first.samples.empty()) {
                m_pieces.erase(m_pieces.begin());
                continue;
            }
            const std::size_t count = std::min<std::size_t>(first.samples.size(), 1024);
            std::vector<float> chunk(first.samples.begin(), first.samples.begin() + static_cast<std::ptrdiff_t>(count));
            if (!writeAudioLocked(std::move(chunk)))
                return;
            first.samples.erase(first.samples.begin(), first.samples.begin() + static_cast<std::ptrdiff_t>(count));
            first.start += static_cast<std::int64_t>(count);
            if (first.samples.empty())
                m_pieces.erase(m_pieces.begin());
        }
        trimPiecesLocked();
        if (!m_writer->isReadyForMoreMediaData(*m_audioInput))
            return;
    }
}

// Finishing.

// The sound track ends with the picture, at the stop (the picture's last frame starts by it): what
// the sound had not reached by then (the microphone's last block still on its way, or a sound
// device that went away and did not come back) is silence, and sound captured past it is left out.
// A movie whose tracks end apart plays its last moments with a still picture or none.
void CompositorRecorder::endSoundWithPictureLocked()
{
    if (!m_audioInput || !m_sessionStart || !m_acceptedStamp.isNumeric())
        return;
    const MediaTime pictureEnd = m_acceptedStamp + MediaTime {1, m_framesPerSecond};
    const auto end = std::min(m_soundEnd.value_or(std::numeric_limits<std::int64_t>::max()),
        static_cast<std::int64_t>(std::llround((pictureEnd - *m_sessionStart).seconds() * audioRate)));
    std::int64_t sound = m_audioWritten;
    for (auto piece = m_pieces.begin(); piece != m_pieces.end();) {
        if (piece->start >= end) {
            piece = m_pieces.erase(piece);
            continue;
        }
        const std::int64_t pieceEnd = piece->start + static_cast<std::int64_t>(piece->samples.size());
        if (pieceEnd > end)
            piece->samples.resize(static_cast<std::size_t>(end - piece->start));
        sound = std::max(sound, std::min(pieceEnd, end));
        ++piece;
    }
    if (end <= sound)
        return;
    // One chunk of silence that ends with the picture: the gap before it is written as any gap
    // is, a chunk at a time, so a long one never sits in memory whole.
    const std::int64_t last = std::min<std::int64_t>(end - sound, 1024);
    m_pieces.push_back({std::vector<float>(static_cast<std::size_t>(last), 0.0F), end - last});
}

void CompositorRecorder::holdLastPicture(double until)
{
    PixelBufferRef picture;
    VideoEncoder* session = nullptr;
    std::int64_t from = 0;
    std::int64_t last = 0;
    {
        const std::lock_guard lock(m_lock);
        if (m_closed || !m_lastPicture || !m_session || !m_origin || !std::isfinite(until))
            return;
        picture = m_lastPicture;
        session = m_session.get();
        from = m_lastSlot + 1;
        // The last slot that starts by the stop: the movie then lasts until the stop, or a
        // fraction of a frame past it.
        last = static_cast<std::int64_t>(std::floor((until - *m_origin) * m_framesPerSecond + 1e-6));
    }
    // Outside the lock, which the encoder's output takes: a full queue is waited for, within the
    // drain's limit. Nothing else appends any more; finish() alone uses the session now.
    const MediaTime duration {1, m_framesPerSecond};
    const double deadline = monotonicSeconds() + drainSeconds;
    for (std::int64_t slot = from; slot <= last;) {
        if (session->freePlaces() < 1) {
            if (monotonicSeconds() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const MediaTime time {slot, m_framesPerSecond};
        if (session->encode(picture, time, duration) != 0)
            return;
        const std::lock_guard lock(m_lock);
        ++m_submittedFrames;
        ++m_repeatedFrames;
        m_acceptedStamp = time;
        m_lastSlot = slot;
        ++slot;
    }
}

std::int64_t CompositorRecorder::soundEndLocked() const
{
    std::int64_t end = m_audioWritten;
    for (const MicPiece& piece : m_pieces)
        end = std::max(end, piece.start + static_cast<std::int64_t>(piece.samples.size()));
    return end;
}

void CompositorRecorder::awaitSoundUntil(double until)
{
    {
        const std::lock_guard lock(m_lock);
        if (m_closed || !m_recordsAudio || !m_captureOrigin || !std::isfinite(until))
            return;
        m_soundEnd = std::max<std::int64_t>(0, std::llround((until - *m_captureOrigin) * audioRate));
    }
    // Blocks come a few tens of milliseconds after their first sample, later on a busy machine.
    const double deadline = monotonicSeconds() + soundWaitSeconds;
    for (;;) {
        {
            const std::lock_guard lock(m_lock);
            const double now = monotonicSeconds();
            if (soundEndLocked() >= *m_soundEnd || !m_lastMicArrival || now - *m_lastMicArrival > quietMicrophoneSeconds
                || now >= deadline)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CompositorRecorder::finish(std::optional<double> heldUntil)
{
    if (heldUntil) {
        holdLastPicture(*heldUntil);
        awaitSoundUntil(*heldUntil);
    }
    std::unique_ptr<VideoEncoder> session;
    {
        const std::lock_guard lock(m_lock);
        m_lastPicture.reset();
        m_audioClosed = true;
        if (heldUntil)
            endSoundWithPictureLocked();
        session = std::move(m_session);
    }
    if (session) {
        session->completeFrames();
        session->invalidate();
    }
    const double deadline = monotonicSeconds() + drainSeconds;
    while (monotonicSeconds() < deadline) {
        std::int64_t remaining = 0;
        {
            const std::lock_guard lock(m_lock);
            if (m_audioInput && m_audioWritten == 0 && m_pieces.empty() && m_unresolved.empty() && !m_audioSilenceSent) {
                m_pieces.push_back({std::vector<float>(1024, 0.0F), 0});
                m_audioSilenceSent = true;
            }
            drainLocked();
            drainAudioLocked();
            remaining = static_cast<std::int64_t>(m_pending.size()) + (m_audioInput ? queuedAudioLocked() : 0);
        }
        if (remaining == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::unique_ptr<AssetWriter> writer;
    {
        const std::lock_guard lock(m_lock);
        if (!m_pending.empty() || !m_pieces.empty() || !m_unresolved.empty()) {
            m_failure = "queued";
            m_pending.clear();
            m_pieces.clear();
            m_unresolved.clear();
            m_closed = true;
        }
        writer = std::move(m_writer);
        m_input.reset();
        m_audioInput.reset();
    }
    if (!writer)
        return;
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;
    writer->finishWriting(m_stallLimit, [&] {
        const std::lock_guard lock(doneLock);
        done = true;
        doneChanged.notify_all();
    });
    {
        std::unique_lock lock(doneLock);
        if (!doneChanged.wait_for(lock, m_finishWarning, [&] { return done; })) {
            {
                const std::lock_guard recorderLock(m_lock);
                if (m_failure.empty())
                    m_failure = "finish timed out";
            }
            doneChanged.wait(lock, [&] { return done; });
        }
    }
    const std::lock_guard lock(m_lock);
    if (m_writeFailure.empty())
        m_writeFailure = writer->outOfRoom();
    if (writer->status() == AssetWriterStatus::completed) {
        if (m_failure == "finish timed out")
            m_failure.clear();
    } else if (writer->finishStalled()) {
        m_failure = "finish timed out";
    } else if (m_writeFailure.empty()) {
        const std::string error = writer->errorDescription();
        m_failure = "finish " + (error.empty() ? std::to_string(static_cast<int>(writer->status())) : error);
        // A file the finish could not write, finish or put in place (a full disk, a folder that
        // turned read-only): the writer's reason is the take's.
        if (writer->status() == AssetWriterStatus::failed && error.find(" cannot be ") != std::string::npos)
            m_writeFailure = error;
    }
}

std::string CompositorRecorder::writeFailure() const
{
    const std::lock_guard lock(m_lock);
    if (m_writeFailure.empty() && m_writer)
        return m_writer->outOfRoom();
    return m_writeFailure;
}

std::int64_t CompositorRecorder::submittedFrames() const
{
    const std::lock_guard lock(m_lock);
    return m_submittedFrames;
}

std::int64_t CompositorRecorder::repeatedFrames() const
{
    const std::lock_guard lock(m_lock);
    return m_repeatedFrames;
}

std::int64_t CompositorRecorder::encodedFrames() const
{
    const std::lock_guard lock(m_lock);
    return m_encodedFrames;
}

std::string CompositorRecorder::failure() const
{
    const std::lock_guard lock(m_lock);
    return m_failure;
}

std::uint64_t CompositorRecorder::mediaDurationMs() const
{
    const std::lock_guard lock(m_lock);
    if (!m_acceptedStamp.isNumeric())
        return 0;
    return milliseconds(m_acceptedStamp + MediaTime {1, m_framesPerSecond}).value_or(0);
}

std::optional<double> CompositorRecorder::firstPictureTime() const
{
    const std::lock_guard lock(m_lock);
    return m_pictureWall;
}

MediaTime CompositorRecorder::acceptedPresentation() const
{
    const std::lock_guard lock(m_lock);
    return m_acceptedStamp;
}

std::pair<int, int> CompositorRecorder::size() const
{
    const std::lock_guard lock(m_lock);
    return {m_width, m_height};
}

} // namespace ostrel
