/*
 * Feeds live microphone samples to an encoder through a named pipe, paced by the clock and not by
 * when samples arrive. Capture appends converted samples to a bounded queue, and a writer thread
 * drains it, filling gaps with silence. LiveAudioFeed runs once: a stop or failure is final, so
 * LiveAudioSource makes a new feed for each session and forwards samples to the current one.
 * AudioEncoderPipe ties a feed to its publishing pipe, so a failed feed counts as a stopped
 * encoder.
 */
#include "Audio/LiveAudioFeed.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

using namespace std::chrono_literals;

// At most two seconds of microphone wait for the encoder; older samples are dropped.
static constexpr std::size_t queueLimit = LiveAudioFeed::rate * 2;

LiveAudioFeed::LiveAudioFeed()
{
    // The string must be writable, since mkdtemp replaces the X characters in place.
    std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-live-audio-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create the microphone folder");
    m_folder = pattern;
    m_path = m_folder + "/microphone.fifo";
    if (::mkfifo(m_path.c_str(), 0600) != 0) {
        // The error number is saved before the cleanup, which may overwrite it. The folder is
        // removed here because a destructor does not run when its constructor throws.
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        throw std::system_error(error, std::generic_category(), "cannot create the microphone pipe");
    }
}

LiveAudioFeed::~LiveAudioFeed()
{
    stop();
}

void LiveAudioFeed::start(double connectionTimeout, std::function<void()> onFailure)
{
    std::lock_guard lock(m_lock);
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_onFailure = std::move(onFailure);
    // The thread is created under the lock, so a concurrent stop either prevents the start or
    // finds a thread to join.
    m_writer = std::thread(&LiveAudioFeed::run, this, connectionTimeout);
}

void LiveAudioFeed::stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        // Once the callback is cleared, a failure noticed after this point is not reported.
        m_onFailure = nullptr;
    }
    // The session and the encoder's worker may stop the feed at the same time; one of them joins.
    std::lock_guard join(m_joinLock);
    // The join happens without m_lock, because the writer takes that lock itself and would
    // deadlock. The id check covers a failure callback that calls stop on the writer thread, which
    // cannot join itself.
    if (m_writer.joinable() && m_writer.get_id() != std::this_thread::get_id())
        m_writer.join();
    if (!m_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
}

void LiveAudioFeed::fail(const std::string& text)
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_lock);
        if (m_stopped)
            return;
        m_failure = text;
        m_stopped = true;
        // The callback is moved out and called after the lock is released, so it may call stop or
        // failure, and it runs at most once.
        callback = std::move(m_onFailure);
        m_onFailure = nullptr;
    }
    if (callback)
        callback();
}

void LiveAudioFeed::append(const MicAudioBuffer& buffer)
{
    if (buffer.sampleRate <= 0 || !std::isfinite(buffer.sampleRate))
        return;
    const double step = buffer.sampleRate / rate;
    // At half the pipe's rate, four samples make eight outputs with a step of 0.5. The last
    // position is 3.5, where the right neighbour is clamped to index 3. An empty buffer gives a
    // count of 0 and never reaches the subtraction in the loop.
    const auto count = static_cast<std::size_t>(std::floor(buffer.samples.size() * rate / buffer.sampleRate));
    std::lock_guard lock(m_lock);
    if (m_stopped)
        return;
    for (std::size_t i = 0; i < count; ++i) {
        const double position = i * step;
        const auto left = static_cast<std::size_t>(position);
        const std::size_t right = std::min(left + 1, buffer.samples.size() - 1);
        const double fraction = position - double(left);
        m_queue.push_back(float(buffer.samples[left] * (1 - fraction) + buffer.samples[right] * fraction));
    }
    // Dropping from the front keeps the newest sound and bounds the delay.
    while (m_queue.size() > queueLimit)
        m_queue.pop_front();
}

std::string LiveAudioFeed::failure() const
{
    std::lock_guard lock(m_lock);
    return m_failure;
}

void LiveAudioFeed::run(double connectionTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(connectionTimeout);
    int fd = -1;
    while (!m_stopped) {
        // A non-blocking open for writing fails while no reader has the pipe open, so it is
        // retried every 5 ms, and a stop can end the wait.
        fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            fail("The live microphone pipe did not connect within 5 seconds.");
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
    if (fd < 0)
        return;
    const auto origin = std::chrono::steady_clock::now();
    std::uint64_t written = 0;
    std::vector<std::int16_t> block;
    while (!m_stopped) {
        const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
        // The target runs a twentieth of a second ahead of the clock: after one second, 1.05
        // seconds of frames are due.
        const auto due = static_cast<std::uint64_t>(elapsed * rate) + rate / 20;
        if (due > written) {
            const std::size_t frames = std::size_t(due - written);
            // Zeros fill the block first, so frames the queue can't supply go out as silence and
            // the stream keeps time. Each mono sample is then written to both channels.
            block.assign(frames * 2, 0);
            {
                std::lock_guard lock(m_lock);
                for (std::size_t i = 0; i < frames && !m_queue.empty(); ++i) {
                    const float sample = std::clamp(m_queue.front(), -1.0f, 1.0f);
                    m_queue.pop_front();
                    block[i * 2] = block[i * 2 + 1] = static_cast<std::int16_t>(std::lround(sample * 32767.0f));
                }
            }
            const char* bytes = reinterpret_cast<const char*>(block.data());
            std::size_t left = block.size() * sizeof(std::int16_t);
            while (left > 0 && !m_stopped) {
                pollfd wait{fd, POLLOUT, 0};
                // Waiting at most 50 ms per round lets a stop be noticed while the reader is slow.
                if (::poll(&wait, 1, 50) <= 0)
                    continue;
                const ssize_t count = ::write(fd, bytes, left);
                if (count < 0) {
                    if (errno == EAGAIN || errno == EINTR)
                        continue;
                    ::close(fd);
                    return;
                }
                // A write may take only part of the block, so the rest is sent in the next rounds.
                bytes += count;
                left -= std::size_t(count);
            }
            written = due;
        }
        std::this_thread::sleep_for(10ms);
    }
    ::close(fd);
}

std::shared_ptr<LiveAudioFeed> LiveAudioSource::replace()
{
    std::shared_ptr<LiveAudioFeed> old;
    {
        std::lock_guard lock(m_lock);
        old = std::move(m_feed);
    }
    // The old feed is stopped outside the lock, since stop may wait for its writer and would hold
    // up appendMicrophone. If making the new feed throws, no feed is set and the stored failure
    // stays.
    if (old)
        old->stop();
    auto feed = std::make_shared<LiveAudioFeed>();
    std::lock_guard lock(m_lock);
    m_feed = feed;
    m_storedFailure.clear();
    return feed;
}

std::string LiveAudioSource::failure() const
{
    std::lock_guard lock(m_lock);
    // The current feed's own failure comes before the stored text.
    if (m_feed) {
        if (auto text = m_feed->failure(); !text.empty())
            return text;
    }
    return m_storedFailure;
}

void LiveAudioSource::setFailure(std::string text)
{
    std::lock_guard lock(m_lock);
    m_storedFailure = std::move(text);
}

void LiveAudioSource::appendMicrophone(const MicAudioBuffer& buffer)
{
    std::shared_ptr<LiveAudioFeed> feed;
    {
        std::lock_guard lock(m_lock);
        feed = m_feed;
    }
    if (feed)
        feed->append(buffer);
}

void LiveAudioSource::stop()
{
    std::shared_ptr<LiveAudioFeed> feed;
    {
        std::lock_guard lock(m_lock);
        // The feed is copied, not cleared, so its failure can still be read after the stop.
        feed = m_feed;
    }
    if (feed)
        feed->stop();
}

AudioEncoderPipe::AudioEncoderPipe(std::shared_ptr<PublishPipe> pipe, std::shared_ptr<LiveAudioFeed> feed)
    : m_pipe(std::move(pipe)), m_feed(std::move(feed))
{
}

bool AudioEncoderPipe::isRunning()
{
    return m_pipe->isRunning() && m_feed->failure().empty();
}

bool AudioEncoderPipe::write(std::string_view bytes)
{
    if (!isRunning())
        return false;
    return m_pipe->write(bytes);
}

void AudioEncoderPipe::terminate()
{
    // Unless this runs on the writer thread, the writer has ended before the publishing pipe is
    // terminated.
    m_feed->stop();
    m_pipe->terminate();
}

} // namespace ostrel
