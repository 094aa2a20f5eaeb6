/*
 * Feeds microphone audio to an encoder through a named pipe in a private folder. append()
 * resamples captured buffers into the ring, while a writer thread opens the pipe, takes a chunk
 * from the ring per tick and writes what the pipe will accept. The ring's anchor and the tick
 * schedule are fixed at construction, so a late connection does not move the audio timeline. A
 * failure stops the feed, is kept for failure() and is reported once through a callback.
 * LiveAudioSource swaps feeds between encoder runs, and AudioEncoderPipe makes the encoder and its
 * feed live and end together.
 */
#include "Live/LiveAudioFeed.hpp"

#include "Audio/AudioResampler.hpp"
#include "Live/Publisher.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/UUID.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ostrel {

using namespace std::chrono_literals;

static constexpr auto tickPeriod = 10ms;
// Much shorter than a tick, so bytes the pipe refused are offered again several times before the
// next chunk is due.
static constexpr auto idleSleep = 1ms;
static constexpr auto connectionRetrySleep = 5ms;
static constexpr auto drainLimit = 1s;

static constexpr std::string_view createFailure = "The live microphone pipe could not be created.";
static constexpr std::string_view connectFailure = "The live microphone pipe did not connect within 5 seconds.";
static constexpr std::string_view writeFailure = "The live microphone pipe stopped. Restart Go Live to reconnect.";
static constexpr std::string_view behindFailure =
    "The live microphone pipe is more than one second behind. Reconnecting the encoder.";
// The constructor and sweepLeftovers() both rely on this prefix; folders made under another prefix
// are not swept.
static constexpr std::string_view folderPrefix = "ostrel-live-audio-";
static constexpr std::string_view clockFailure = "The live microphone clock changed. Reconnecting the encoder.";
static constexpr std::string_view drainFailure = "The live microphone pipe could not drain before stopping.";

// The bytes the pipe has not taken yet: `written` leading bytes of `pending` are already out.
struct LiveAudioFeed::Output {
    std::string pending;
    std::size_t written = 0;

    [[nodiscard]] std::size_t waiting() const { return pending.size() - written; }

    // Writes until the pipe would block; throws PublishError when the pipe broke.
    void drain(int descriptor)
    {
        // The pipe may take part of the bytes: if 3 of 10 are accepted, `written` becomes 3 and
        // the next write starts at the fourth byte.
        while (written < pending.size()) {
            const ssize_t count = ::write(descriptor, pending.data() + written, pending.size() - written);
            if (count > 0) {
                written += std::size_t(count);
                continue;
            }
            // A full pipe or an interrupted call is no failure; the rest stays in `pending` for a
            // later pass.
            if (count == 0 || errno == EAGAIN || errno == EINTR)
                return;
            throw PublishError(std::string(writeFailure));
        }
        pending.clear();
        written = 0;
    }
};

LiveAudioFeed::LiveAudioFeed(const std::filesystem::path& root, std::shared_ptr<LiveAudioRing> ring, const Clock& clock)
    : m_ring(ring ? std::move(ring) : std::make_shared<LiveAudioRing>()), m_clock(clock)
{
    std::filesystem::create_directories(root);
    // The process id in the name is what isHeldByARunningStudio() later reads to tell a leftover
    // from a folder in use.
    m_directory = root / (std::string(folderPrefix) + std::to_string(::getpid()) + "-" + makeUUID());
    // Unlike create_directories, mkdir fails when the name already exists, so the folder is new
    // and belongs to this feed.
    if (::mkdir(m_directory.c_str(), 0700) != 0)
        throw std::filesystem::filesystem_error(
            "cannot create the live microphone folder", m_directory, std::error_code(errno, std::generic_category()));
    // The process umask may have taken bits away from the mode given to mkdir; this sets the
    // owner's access exactly.
    std::filesystem::permissions(m_directory, std::filesystem::perms::owner_all);
    m_path = (m_directory / "microphone.fifo").string();
    if (::mkfifo(m_path.c_str(), 0600) != 0) {
        // A constructor that throws gets no destructor call, so the folder has to be removed here.
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
        throw PublishError(std::string(createFailure));
    }
    // Has to be set before the ring is anchored, because origin() is computed from it.
    m_scheduleStart = m_clock.steadyNow();
    m_ring->anchor(std::chrono::duration<double>(origin().time_since_epoch()).count());
}

// Lies playoutDelay before the first tick: with a delay of 0.2 s and a schedule start at 10.0 s
// the origin is 9.8 s. The ring and the encoder's timeline both use this value and must agree.
std::chrono::steady_clock::time_point LiveAudioFeed::origin() const
{
    return m_scheduleStart
        - std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(playoutDelay));
}

// Whether the folder, named "ostrel-live-audio-<pid>-<id>", belongs to another studio that still
// runs. A folder without a process id in its name belongs to none.
static bool isHeldByARunningStudio(std::string_view name)
{
    // The caller must have checked the prefix already; a shorter name would make this undefined.
    name.remove_prefix(folderPrefix.size());
    pid_t owner = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), owner);
    // "ostrel-live-audio-812-ab" gives owner 812, while "ostrel-live-audio-ab" has no number and
    // gives false. This process's own id also gives false, so a sweep has to come before this
    // process creates a feed in the same root.
    if (error != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-' || owner <= 0
        || owner == ::getpid())
        return false;
    // Signal 0 delivers nothing and just tests for the process; EPERM means that it exists but
    // belongs to another user.
    return ::kill(owner, 0) == 0 || errno == EPERM;
}

void LiveAudioFeed::sweepLeftovers(const std::filesystem::path& root)
{
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(root, error); !error && entry != std::filesystem::directory_iterator();
         entry.increment(error)) {
        std::error_code ignored;
        const std::string name = entry->path().filename().string();
        // is_directory() follows links, so a link to a folder has to be excluded separately. The
        // prefix test comes first because the owner check depends on it.
        if (name.starts_with(folderPrefix) && entry->is_directory(ignored) && !entry->is_symlink(ignored)
            && !isHeldByARunningStudio(name))
            std::filesystem::remove_all(entry->path(), ignored);
    }
}

LiveAudioFeed::~LiveAudioFeed()
{
    stop();
}

void LiveAudioFeed::start(double connectionTimeout, std::function<void()> onFailure)
{
    std::lock_guard lock(m_lock);
    // A feed starts once; after a stop or failure a new feed is needed.
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_onFailure = std::move(onFailure);
    // Without this a write after the encoder closed its end could end the process with SIGPIPE;
    // drain() needs the error code instead.
    ignoreBrokenPipes();
    // The wait for the encoder counts from this call, not from whenever a busy machine first runs
    // the writer.
    const auto connectDeadline = m_clock.steadyNow()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(connectionTimeout));
    m_writer = std::thread(&LiveAudioFeed::run, this, connectDeadline);
}

void LiveAudioFeed::stop()
{
    {
        // Released before the join, because the writer takes m_lock on its way out and the two
        // would otherwise wait for each other.
        std::lock_guard lock(m_lock);
        m_stopped = true;
        m_onFailure = nullptr;
    }
    {
        // The session and the encoder's failure path may stop the feed at once; one joins. A stop
        // from the writer itself (its failure callback) cannot wait for itself.
        std::lock_guard join(m_joinLock);
        if (m_writer.joinable()) {
            if (m_writer.get_id() == std::this_thread::get_id())
                m_writer.detach();
            else
                m_writer.join();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

void LiveAudioFeed::fail(const std::string& sentence)
{
    std::function<void()> callback;
    {
        std::lock_guard lock(m_lock);
        // The first failure wins, and one that comes after a stop is neither stored nor reported
        // here.
        if (m_stopped)
            return;
        m_storedFailure = sentence;
        m_stopped = true;
        // Moved out and called without the lock, since the callback may call stop(), which takes
        // m_lock again.
        callback = std::move(m_onFailure);
        m_onFailure = nullptr;
    }
    if (callback)
        callback();
}

std::string LiveAudioFeed::failure() const
{
    std::lock_guard lock(m_lock);
    return m_storedFailure;
}

bool LiveAudioFeed::connected() const
{
    std::lock_guard lock(m_lock);
    return m_descriptor >= 0;
}

void LiveAudioFeed::append(const MicAudioBuffer& buffer)
{
    // The refusal is noted under the lock and acted on after it, because fail() takes m_lock
    // itself.
    bool refused = false;
    {
        std::lock_guard lock(m_lock);
        if (m_stopped || buffer.samples.empty() || !std::isfinite(buffer.sampleRate) || buffer.sampleRate <= 0)
            return;
        // The fraction lost by rounding is carried into the next buffer so that the stream keeps
        // its length. If each buffer comes to 441.6 samples, the first gives 442 and leaves -0.4,
        // and the second comes to 441.2, gives 441 and leaves 0.2.
        const double expected = double(buffer.samples.size()) * rate / buffer.sampleRate + m_resampleRemainder;
        // Keeps the conversion to std::size_t within range; a count that cannot be represented
        // ends the feed.
        if (!std::isfinite(expected) || expected < -0.5 || !(expected < 0x1p63)) {
            refused = true;
        } else {
            const double count = std::max(std::round(expected), 0.0);
            m_resampleRemainder = expected - count;
            const auto samples = AudioResampler::convert(buffer.samples, buffer.sampleRate, rate, std::size_t(count));
            if (samples.empty())
                return;
            refused = !m_ring->append(samples, buffer.capturedAt);
        }
    }
    if (refused)
        fail(std::string(clockFailure));
}

// Writes each mono sample twice, left and right, as little-endian 16-bit values, four bytes per
// sample: 0.5 becomes 16384, hex 4000, and the bytes 00 40 00 40.
std::string LiveAudioFeed::stereoPCM(const std::vector<float>& samples)
{
    std::string bytes;
    bytes.reserve(samples.size() * 4);
    for (const float x : samples) {
        double v = 0;
        // Tested first so that NaN and infinities become silence and do not reach the integer
        // conversion.
        if (!std::isfinite(x))
            v = 0;
        else if (x < -1)
            v = -32768;
        else
            v = double(std::min(x, 1.0f)) * 32768;
        // 1.0 scales to 32768, one more than 16 bits can hold, and is clamped to 32767. Going
        // through int16 keeps the sign pattern, so -1 becomes hex FFFF.
        const auto value = std::uint16_t(std::int16_t(std::clamp(std::round(v), -32768.0, 32767.0)));
        const char low = char(value & 0xFF);
        const char high = char(value >> 8);
        bytes.append({low, high, low, high});
    }
    return bytes;
}

void LiveAudioFeed::run(std::chrono::steady_clock::time_point connectDeadline)
{
    // An exception that left the thread function would terminate the process, so it becomes a
    // failure of the feed.
    try {
        while (!m_stopped) {
            // Without a reader the open fails (ENXIO); the encoder opens its end once it starts.
            const int descriptor = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) {
                {
                    std::lock_guard lock(m_lock);
                    // A stop may have come between the open and this lock; the descriptor is then
                    // not published and just closed.
                    if (!m_stopped)
                        m_descriptor = descriptor;
                }
                if (!m_stopped)
                    writeLoop(descriptor);
                {
                    std::lock_guard lock(m_lock);
                    // Cleared before the close, so connected() does not answer for a closed
                    // descriptor. The thread ends after this one connection.
                    m_descriptor = -1;
                }
                ::close(descriptor);
                return;
            }
            // Checked after an attempt, so the pipe is tried at least once even with a timeout of
            // zero.
            if (m_clock.steadyNow() >= connectDeadline) {
                fail(std::string(connectFailure));
                return;
            }
            std::this_thread::sleep_for(connectionRetrySleep);
        }
    } catch (const std::exception& error) {
        fail(error.what());
    }
}

void LiveAudioFeed::writeLoop(int descriptor)
{
    Output output;
    // Counts from construction, not from the connection. An encoder that connects 300 ms late
    // finds about 30 chunks due, and the loop sends one per pass until it has caught up.
    auto next = m_scheduleStart;
    while (!m_stopped) {
        const bool tick = next <= m_clock.steadyNow();
        pump(output, tick, descriptor);
        std::this_thread::sleep_for(idleSleep);
        // Advances from the due time and not from the current time, so sleeping too long does not
        // add up to drift.
        if (tick)
            next += tickPeriod;
    }
    // After a failure the remaining bytes are dropped; the drain below is for an ordinary stop.
    if (!failure().empty())
        return;
    const auto drainStart = m_clock.steadyNow();
    while (output.waiting() > 0) {
        try {
            output.drain(descriptor);
        } catch (const PublishError& error) {
            // Stored directly, because fail() returns at once when the feed has already been
            // stopped.
            std::lock_guard lock(m_lock);
            m_storedFailure = error.what();
            return;
        }
        if (output.waiting() > 0 && m_clock.steadyNow() - drainStart >= drainLimit) {
            std::lock_guard lock(m_lock);
            m_storedFailure = drainFailure;
            return;
        }
        if (output.waiting() > 0)
            std::this_thread::sleep_for(idleSleep);
    }
}

void LiveAudioFeed::pump(Output& output, bool tick, int descriptor)
{
    if (m_stopped)
        return;
    if (tick) {
        // Drops just the bytes already sent; the unsent tail stays in front of the new chunk, so a
        // sample cut in half by a partial write is completed in order.
        output.pending.erase(0, output.written);
        output.written = 0;
        output.pending += m_ring->chunk();
    }
    try {
        output.drain(descriptor);
    } catch (const PublishError& error) {
        fail(error.what());
        return;
    }
    // Measured after the drain, so it counts only what the pipe would not take.
    if (output.waiting() > backlogLimit)
        fail(std::string(behindFailure));
}

std::shared_ptr<LiveAudioFeed> LiveAudioSource::replace()
{
    std::shared_ptr<LiveAudioFeed> old;
    {
        // The old feed is taken out under the lock but stopped outside it, since stopping can wait
        // for the writer. Until the new feed is in place, microphone buffers are dropped.
        std::lock_guard lock(m_lock);
        old = std::move(m_feed);
    }
    if (old)
        old->stop();
    try {
        auto feed = std::make_shared<LiveAudioFeed>(std::filesystem::temp_directory_path());
        std::lock_guard lock(m_lock);
        m_feed = feed;
        m_storedFailure.clear();
        return feed;
    } catch (const std::exception&) {
        std::lock_guard lock(m_lock);
        // Kept for failure() as well as thrown, so the session can still report the reason later.
        m_storedFailure = createFailure;
        throw;
    }
}

std::string LiveAudioSource::failure() const
{
    std::lock_guard lock(m_lock);
    // The current feed's own failure comes before one kept from an earlier feed.
    if (m_feed) {
        if (auto text = m_feed->failure(); !text.empty())
            return text;
    }
    return m_storedFailure;
}

void LiveAudioSource::appendMicrophone(const MicAudioBuffer& buffer)
{
    // A shared copy lets the append run without this lock and keeps the feed alive if another
    // thread replaces it meanwhile.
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
        feed = std::move(m_feed);
    }
    if (!feed)
        return;
    // The failure is read after the stop, because the writer's final drain can still store one
    // while stop() waits for it.
    feed->stop();
    // The session still reports why its microphone pipe ended after the feed is gone.
    if (auto text = feed->failure(); !text.empty()) {
        std::lock_guard lock(m_lock);
        m_storedFailure = std::move(text);
    }
}

AudioEncoderPipe::AudioEncoderPipe(std::shared_ptr<PublishPipe> pipe, std::shared_ptr<LiveAudioFeed> feed)
    : m_pipe(std::move(pipe)), m_feed(std::move(feed))
{
}

bool AudioEncoderPipe::isRunning()
{
    // A failed microphone feed makes the whole encoder count as stopped, so write() refuses
    // further bytes as well.
    return m_pipe->isRunning() && m_feed->failure().empty();
}

bool AudioEncoderPipe::write(std::string_view bytes)
{
    if (!isRunning())
        return false;
    return m_pipe->write(bytes);
}

std::optional<std::chrono::steady_clock::time_point> AudioEncoderPipe::timelineOrigin() const
{
    return m_feed->origin();
}

void AudioEncoderPipe::terminate()
{
    // The feed goes first, so that its last bytes can drain while the encoder is still there to
    // read them.
    m_feed->stop();
    m_pipe->terminate();
}

} // namespace ostrel
