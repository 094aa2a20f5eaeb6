// The compositor's recording: the claim, the stop that exactly one caller owns while every other
// waits for it, and the pointer and bubble samples noted on the movie's own clock.
#include "Composite/Compositor.hpp"

#include "Encode/CompositorRecorder.hpp"
#include "Support/FileManager.hpp"
#include "Takes/ClickClock.hpp"
#include "Studio/ClickMap.hpp"
#include "Takes/ClickRecord.hpp"
#include "Takes/ClickSampler.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <initializer_list>
#include <utility>

namespace ostrel {

// Lets callers that lose the race to stop a take wait for the one that won. It has its own mutex
// because the winner takes m_mutex again several times while it finishes, and it is held by
// shared_ptr so a waiter's copy outlives the reset of m_stopWaiters.
struct Compositor::StopGate {
    std::mutex lock;
    std::condition_variable left;
    bool open = false;
};

namespace {

// The texts that are there, joined by one space.
std::string joinedFailure(std::initializer_list<std::string> texts)
{
    std::string joined;
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        // The separator goes in only once something is there, so "" and "disk full" give "disk
        // full" without a leading space.
        if (!joined.empty())
            joined += ' ';
        joined += text;
    }
    return joined;
}

// The writer's reason when writing one of the take's files failed: the program movie's own, else
// that of a per-source file ("append take-camera.mp4.part cannot be written: No space left on
// device"); "" otherwise.
std::string writeFailureOf(const CompositorRecorder& recorder, const std::string& isoFailure)
{
    if (std::string own = recorder.writeFailure(); !own.empty())
        return own;
    // A per-source failure counts as a write failure only when its text holds this phrase, so
    // rewording that message where it is made would silently turn this into "".
    return isoFailure.find(" cannot be written: ") != std::string::npos ? isoFailure : std::string();
}

} // namespace

bool Compositor::claimEmptyRecording(const std::filesystem::path& url, RecordCodec codec, const IsoSinkFactory& iso)
{
    const std::lock_guard lock(m_mutex);
    if (m_recorder)
        return false;
    // A capture still attached is sealed and let go unfinished.
    if (m_iso)
        m_iso->seal();
    const int rate = m_pace.rate == RecordRate::fps60 ? 60 : 30;
    const bool highQuality = m_pace.quality == RecordQuality::high;
    m_recorder = std::make_shared<CompositorRecorder>(url, codec, rate, highQuality, /*recordsAudio=*/true,
        m_recorderOptions);
    m_lastIsoSourceNote.clear();
    // Runs with m_mutex held. The factory may be empty or return null, and the take then has no
    // per-source files.
    m_iso = iso ? iso(codec, rate, highQuality, static_cast<int>(m_outputLongEdge)) : nullptr;
    if (m_iso)
        m_iso->startExtras();
    m_bubbleSamples.clear();
    m_recordedBubble = false;
    m_clickSampler = std::make_shared<ClickSampler>();
    m_stoppedScreenWake.notify_all();
    return true;
}

// Moves the recording out under the lock, finishes it without the lock, then stores the results
// and opens the gate. Only the caller that found m_recorder set gets the movie's path; the others
// return nullopt, after a wait if a stop was under way.
std::optional<std::filesystem::path> Compositor::stopRecording()
{
    std::shared_ptr<CompositorRecorder> recorder;
    std::shared_ptr<IsoSink> iso;
    std::shared_ptr<ClickSampler> clicks;
    std::vector<BubbleSample> samples;
    bool drewBubble = false;
    std::string shape;
    std::shared_ptr<StopGate> gate;
    double stoppedAt = 0;
    {
        const std::lock_guard lock(m_mutex);
        // Read under the lock, so the movie's end and the moment the recorder is detached agree
        // even if the caller had to wait for the mutex.
        stoppedAt = secondsNow();
        if (!m_recorder) {
            gate = m_stopWaiters;
        } else {
            recorder = std::move(m_recorder);
            iso = std::move(m_iso);
            // Sealed with the claim: the per-source files end where the movie ends.
            if (iso)
                iso->seal();
            m_sealedIso = iso;
            m_sealedRecorder = recorder;
            clicks = std::move(m_clickSampler);
            samples = std::move(m_bubbleSamples);
            m_recorder.reset();
            m_iso.reset();
            m_clickSampler.reset();
            m_bubbleSamples.clear();
            drewBubble = std::exchange(m_recordedBubble, false);
            shape = std::string(m_bubbleShape.rawValue());
            // The gate and the flag are set in the same locked step that empties m_recorder, so a
            // second caller finds either the recording or a gate to wait at.
            m_stopWaiters = std::make_shared<StopGate>();
            m_stopping = true;
            gate = m_stopWaiters;
        }
    }
    if (!recorder) {
        // Without a gate no stop is under way and there is nothing to wait for.
        if (gate) {
            std::unique_lock wait(gate->lock);
            // The predicate covers spurious wake-ups and a gate that opened before this caller got
            // here.
            gate->left.wait(wait, [&] { return gate->open; });
        }
        return std::nullopt;
    }
    // From the claim on, frames and pointer samples find no recording. The pictures still on their
    // way (being read or drawn) are lost with it, so the movie holds its last picture to the claim,
    // as the per-source files hold theirs to the seal; the sound captured before the claim still
    // reaches it, and its track ends at the claim too.
    recorder->finish(stoppedAt);
    {
        const std::lock_guard lock(m_mutex);
        // Another take may have been claimed and stopped meanwhile; its recorder must stay in
        // place.
        if (m_sealedRecorder == recorder)
            m_sealedRecorder.reset();
    }
    std::string isoNote;
    std::string isoFailure;
    if (iso) {
        iso->finishSession();
        {
            const std::lock_guard lock(m_mutex);
            if (m_sealedIso == iso)
                m_sealedIso.reset();
        }
        isoNote = iso->note();
        isoFailure = iso->failure();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_lastIsoSourceNote = isoNote;
    }
    const std::uint64_t duration = recorder->mediaDurationMs();
    if (clicks)
        ClickRecord::store(clicks->finish(), recorder->url(), duration, FileManager::standard());
    const std::optional<double> firstPicture = recorder->firstPictureTime();
    {
        const std::lock_guard lock(m_mutex);
        m_lastEncodedFrames = recorder->encodedFrames();
        // Time from the first picture to the claim: 100.25 s to 103.75 s gives 3500 ms. A claim
        // before the first picture's time gives 0, and a take without a picture gives nullopt.
        m_lastRecordingClock = firstPicture
            ? std::optional(static_cast<std::uint64_t>(std::llround(std::max(0.0, stoppedAt - *firstPicture) * 1000)))
            : std::nullopt;
        m_lastRecordingFailure = joinedFailure({recorder->failure(), isoFailure});
        m_lastRecordingWriteFailure = writeFailureOf(*recorder, isoFailure);
    }
    if (duration > 0 && drewBubble)
        BubbleSidecar::store(BubbleSidecar::segments(duration, shape, samples), recorder->url(), FileManager::standard());
    {
        // The results of the take are already stored, so a caller released by the gate can read
        // how it ended.
        const std::lock_guard lock(m_mutex);
        m_stopping = false;
        m_stopWaiters.reset();
    }
    {
        // Set under the gate's lock: otherwise the notification could fall between a waiter's
        // check and its sleep, and that waiter would never wake.
        const std::lock_guard open(gate->lock);
        gate->open = true;
    }
    gate->left.notify_all();
    return recorder->url();
}

// Turns false at the claim, while isFinishingRecording stays true until the files are done.
bool Compositor::isRecording() const
{
    const std::lock_guard lock(m_mutex);
    return m_recorder != nullptr;
}

bool Compositor::isFinishingRecording() const
{
    const std::lock_guard lock(m_mutex);
    return m_stopping;
}

std::optional<std::filesystem::path> Compositor::recordingURL() const
{
    const std::lock_guard lock(m_mutex);
    return m_recorder ? std::optional(m_recorder->url()) : std::nullopt;
}

// Speaks only of the running take; once a stop has claimed it this is empty, and
// lastRecordingFailure takes over when the finish is done.
std::string Compositor::recordingFailure() const
{
    const std::lock_guard lock(m_mutex);
    return joinedFailure({m_recorder ? m_recorder->failure() : "", m_iso ? m_iso->failure() : ""});
}

std::string Compositor::recordingWriteFailure() const
{
    const std::lock_guard lock(m_mutex);
    return m_recorder ? writeFailureOf(*m_recorder, m_iso ? m_iso->failure() : "") : "";
}

std::string Compositor::lastRecordingWriteFailure() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastRecordingWriteFailure;
}

std::string Compositor::isoSourceNote() const
{
    const std::lock_guard lock(m_mutex);
    return m_iso ? m_iso->note() : m_lastIsoSourceNote;
}

std::shared_ptr<IsoSink> Compositor::isoSink() const
{
    const std::lock_guard lock(m_mutex);
    return m_iso;
}

std::string Compositor::lastRecordingFailure() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastRecordingFailure;
}

std::int64_t Compositor::lastEncodedFrames() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastEncodedFrames;
}

std::optional<std::uint64_t> Compositor::lastRecordingClock() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastRecordingClock;
}

// Pointer and bubble samples.

std::optional<std::uint64_t> Compositor::pictureMilliseconds(std::chrono::steady_clock::time_point now)
{
    std::shared_ptr<CompositorRecorder> recorder;
    {
        const std::lock_guard lock(m_mutex);
        recorder = m_recorder;
    }
    const std::optional<double> first = recorder ? recorder->firstPictureTime() : std::nullopt;
    if (!first)
        return std::nullopt;
    // firstPictureTime is in seconds and is taken as time since the steady clock's epoch, so it
    // must come from that same clock.
    const auto since = std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(*first)));
    return ClickClock::milliseconds(since, now);
}

// Half-open on both axes: a display at x = -1440 with width 1440 holds -1440 to -1, and 0 belongs
// to its right-hand neighbour. The sums are 64-bit so a frame near the 32-bit limit cannot wrap.
static bool contains(const ClickDisplay& frame, std::int32_t x, std::int32_t y)
{
    return x >= frame.x && y >= frame.y && static_cast<std::int64_t>(x) < frame.x + static_cast<std::int64_t>(frame.width)
        && static_cast<std::int64_t>(y) < frame.y + static_cast<std::int64_t>(frame.height);
}

void Compositor::notePointer(const ClickPointer& pointer, const std::vector<ClickDisplay>& displays, std::uint64_t milliseconds)
{
    std::shared_ptr<ClickSampler> sampler;
    ClickComposition composition;
    std::int64_t longEdge = 1920;
    std::optional<ClickDisplay> frame;
    std::shared_ptr<CompositorRecorder> recorder;
    bool held = false;
    {
        const std::lock_guard lock(m_mutex);
        sampler = m_clickSampler;
        composition = ClickComposition {m_layout, m_cameraEnabled && !m_bubbleHidden && m_cameraFrame.has_value(), m_picture};
        longEdge = m_outputLongEdge;
        frame = m_captureFrame;
        recorder = m_recorder;
        held = m_captureHeld;
    }
    if (!sampler)
        return;
    // While the capture is held no key and no position is recorded, but the sampler still learns
    // the button state.
    if (held) {
        sampler->suspend(pointer.buttons);
        return;
    }
    const auto [canvasWidth, canvasHeight] = recorder ? recorder->size() : std::pair {0, 0};
    for (const std::string& key : pointer.keys)
        sampler->noteKey(milliseconds, key);
    // Points become pixels before placing: with area.x 100, width 1440 and pixelWidth 2880,
    // pointer x 820 gives 2880 * 720 / 1440 = 1440. The lower bound of 1 keeps a display without a
    // size from dividing by zero.
    const auto mapped = [&](const ClickDisplay& area) -> std::optional<std::pair<std::int32_t, std::int32_t>> {
        const std::int64_t pixelWidth = std::max<std::int64_t>(area.pixelWidth, 1);
        const std::int64_t pixelHeight = std::max<std::int64_t>(area.pixelHeight, 1);
        const std::int64_t px = pixelWidth * (pointer.x - area.x) / std::max<std::int64_t>(area.width, 1);
        const std::int64_t py = pixelHeight * (pointer.y - area.y) / std::max<std::int64_t>(area.height, 1);
        return ClickMap::place(px, py, pixelWidth, pixelHeight, longEdge, composition, canvasWidth, canvasHeight);
    };
    if (frame) {
        if (contains(*frame, pointer.x, pointer.y)) {
            if (const auto point = mapped(*frame)) {
                sampler->push(milliseconds, point->first, point->second, frame->id, pointer.buttons, true);
                return;
            }
        }
        // Outside the capture: presses there make no click; a press that began inside still ends.
        sampler->push(milliseconds, 0, 0, frame->id, pointer.buttons, false);
        return;
    }
    for (const ClickDisplay& display : displays) {
        if (!contains(display, pointer.x, pointer.y))
            continue;
        // A point the layout does not place is kept relative to its display, in points.
        if (const auto point = mapped(display))
            sampler->push(milliseconds, point->first, point->second, display.id, pointer.buttons, true);
        else
            sampler->push(milliseconds, pointer.x - display.x, pointer.y - display.y, display.id, pointer.buttons, true);
        return;
    }
    sampler->push(milliseconds, pointer.x, pointer.y, 0, pointer.buttons, true);
}

// Needs m_mutex held by the caller. Gives the slot's share of the canvas width, so 480 of 1920 is
// 0.25, capped at 1; without a usable slot the set size stands in.
double Compositor::recordedBubbleSizeLocked() const
{
    if (m_bubblePoints > 0 && m_canvasWidth > 0 && m_bubbleSlot && m_bubbleSlot->width > 0) {
        const double quotient = static_cast<double>(m_bubbleSlot->width) / static_cast<double>(m_canvasWidth);
        if (std::isfinite(quotient) && quotient > 0)
            return std::min(quotient, 1.0);
    }
    return m_bubbleSize;
}

// Needs m_mutex held by the caller. Adds a sample only on a change, so each one holds until the
// next.
void Compositor::noteBubbleSampleLocked(const MediaTime& time)
{
    const auto atMs = CompositorRecorder::milliseconds(time);
    if (!atMs)
        return;
    const BubbleSample sample {*atMs, m_bubbleX, m_bubbleY, recordedBubbleSizeLocked(), std::string(m_bubbleShape.rawValue())};
    if (!m_bubbleSamples.empty()) {
        // Compared with the last stored sample, not the last one seen, so slow movement is not
        // lost: two steps of 0.00006 add up to 0.00012 and are stored.
        const BubbleSample& last = m_bubbleSamples.back();
        if (last.shape == sample.shape && std::abs(last.x - sample.x) < 0.0001 && std::abs(last.y - sample.y) < 0.0001
            && std::abs(last.size - sample.size) < 0.0001)
            return;
    }
    m_bubbleSamples.push_back(sample);
}

} // namespace ostrel
