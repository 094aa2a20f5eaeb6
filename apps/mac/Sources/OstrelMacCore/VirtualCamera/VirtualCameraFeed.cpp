/*
 * Passes frames from the caller's thread to a serial worker, with room for a single frame between
 * them: append() sets the pending flag and finish() on the worker clears it. The lock guards the
 * flags, counters and problem text, while the open state, retry time and pixel buffers belong to
 * the worker alone. start() and stop() both raise the generation, which lets the worker recognise
 * a frame from an earlier run and drop it.
 */
#include "VirtualCamera/VirtualCameraFeed.hpp"

#include "OstrelCameraKit/CameraFrameError.hpp"
#include "OstrelCameraKit/CameraPixels.hpp"
#include "Support/SerialQueue.hpp"
#include "VirtualCamera/VirtualCameraOutput.hpp"

#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <span>

namespace ostrel {

static double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

VirtualCameraFeed::VirtualCameraFeed(std::shared_ptr<VirtualCameraOutput> output, OutputFrame outputSize,
    SecondsClock clock)
    : m_output(std::move(output)), m_clock(clock ? std::move(clock) : SecondsClock(monotonicSeconds)),
      m_outputSize(outputSize), m_worker(std::make_unique<SerialQueue>("com.ostrel.camera.output"))
{
}

VirtualCameraFeed::~VirtualCameraFeed()
{
    // stop() posts to the worker, so it has to come before the reset.
    stop();
    m_worker.reset();
}

void VirtualCameraFeed::start()
{
    const std::lock_guard lock(m_lock);
    if (m_running)
        return;
    m_running = true;
    ++m_generation;
    // Without a last accepted time the first frame of a run passes the rate check at once. The
    // pending flag is left alone, as a frame of the previous run may still be on the worker and
    // will clear it.
    m_lastAccepted.reset();
    m_frameCount = 0;
    m_problem.clear();
}

void VirtualCameraFeed::stop()
{
    {
        // Done before posting, so a frame already queued finds itself out of date and finishes
        // early instead of opening the output.
        const std::lock_guard lock(m_lock);
        m_running = false;
        ++m_generation;
    }
    std::promise<void> done;
    std::future<void> closed = done.get_future();
    m_worker->post([this, &done] {
        m_output->stop();
        m_opened = false;
        // Forgetting the last attempt lets the next run open the output without waiting out the
        // retry second.
        m_lastOpenAttempt.reset();
        m_pixels.reset();
        done.set_value();
    });
    // The posted task refers to the promise on this stack, so the function may not return before
    // the task has set it.
    closed.wait();
}

bool VirtualCameraFeed::append(std::string_view bgra, int width, int height)
{
    // A 1920 × 1080 frame must have exactly 8,294,400 bytes; padded rows are refused.
    if (width < 1 || width > 16384 || height < 1 || height > 16384
        || bgra.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return false;
    std::unique_lock lock(m_lock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    const double t = m_clock();
    // At 60 frames a second the gap is about 0.0167 s, so every other frame is refused; at 30 it
    // is 0.033333 s, just over the minimum. A clock that steps back is refused too.
    if (!m_running || m_pending || !std::isfinite(t) || (m_lastAccepted && t - *m_lastAccepted < minimumGap))
        return false;
    m_pending = true;
    m_lastAccepted = t;
    const std::uint64_t generation = m_generation;
    lock.unlock();
    // The bytes are copied because the view is the caller's, and after unlocking so that the
    // getters need not wait for the copy.
    m_worker->post([this, generation, t, bytes = std::string(bgra), width, height]() mutable {
        work(generation, t, std::move(bytes), width, height);
    });
    return true;
}

void VirtualCameraFeed::fail(const std::string& sentence)
{
    {
        const std::lock_guard lock(m_lock);
        m_problem = sentence;
    }
    // The output is closed but the feed keeps running, so later frames are still accepted and can
    // open it again.
    m_output->stop();
    m_opened = false;
}

void VirtualCameraFeed::finish()
{
    const std::lock_guard lock(m_lock);
    m_pending = false;
}

// Each way out goes through finish(); a path without it would leave the pending flag set and
// append() would refuse every later frame.
void VirtualCameraFeed::work(std::uint64_t generation, double time, std::string bytes, int width, int height)
{
    const auto current = [&] {
        const std::lock_guard lock(m_lock);
        return m_running && m_generation == generation;
    };
    if (!current())
        return finish();
    if (m_opened && !m_output->isConnected()) {
        m_output->stop();
        m_opened = false;
    }
    try {
        if (!m_opened) {
            if (m_lastOpenAttempt && time - *m_lastOpenAttempt < openRetry)
                return finish();
            // Noted before start(), so an attempt that throws counts as well. After a failure at
            // 10.0 s a frame at 10.5 s is dropped and one at 11.0 s tries again.
            m_lastOpenAttempt = time;
            m_output->start();
            m_opened = true;
        }
        // A full output is no failure: the frame is dropped and the problem text stays as it was.
        if (!m_output->hasSpace())
            return finish();
        if (!m_pixels)
            m_pixels = std::make_unique<CameraPixels>(pixelFormatBGRA, m_output->requiresIOSurface(), m_outputSize.width,
                m_outputSize.height);
        const PixelBufferRef pixels = m_pixels->letterbox(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), width, height);
        // The time is the one append() took, not the moment of delivery; 0.5 s becomes 500,000,000
        // ns.
        const MediaSample sample
            = CameraPixels::sampleBuffer(pixels, MediaTime::fromNanoseconds(std::llround(time * 1e9)));
        // Checked again because opening and scaling take time, in which stop() may have been
        // called.
        if (!current())
            return finish();
        if (m_output->enqueue(sample)) {
            const std::lock_guard lock(m_lock);
            ++m_frameCount;
            m_problem.clear();
        } else if (m_output->hasSpace()) {
            // Refused with room to spare: the output is broken; a later frame opens it again.
            m_output->stop();
            m_opened = false;
        }
    } catch (const std::exception& error) {
        fail(error.what());
    }
    finish();
}

bool VirtualCameraFeed::isRunning() const
{
    const std::lock_guard lock(m_lock);
    return m_running;
}

bool VirtualCameraFeed::ready() const
{
    const std::lock_guard lock(m_lock);
    return m_running && m_problem.empty();
}

std::string VirtualCameraFeed::label() const
{
    return isRunning() ? "Ostrel Camera on" : "Ostrel Camera off";
}

std::string VirtualCameraFeed::message() const
{
    const std::lock_guard lock(m_lock);
    return m_problem;
}

std::string VirtualCameraFeed::failure() const
{
    return message();
}

bool VirtualCameraFeed::isBusy() const
{
    const std::lock_guard lock(m_lock);
    return m_pending;
}

std::int64_t VirtualCameraFeed::frames() const
{
    const std::lock_guard lock(m_lock);
    return m_frameCount;
}

} // namespace ostrel
