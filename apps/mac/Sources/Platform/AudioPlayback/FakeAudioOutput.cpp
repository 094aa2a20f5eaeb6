/*
 * Imitates a sound device with a vector of samples and a count of the frames heard from it; the
 * backlog is the difference between the two. A writer appends until the backlog reaches the
 * capacity, then sleeps on a condition variable that advance(), flush() and interrupt() signal.
 * Streams and their factory share one state, guarded by one mutex, so a test can drive and read it
 * through the factory even after the stream is destroyed.
 */
#include "Platform/AudioPlayback/FakeAudioOutput.hpp"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

class FakeAudioOutputStream final : public AudioOutputStream {
public:
    explicit FakeAudioOutputStream(std::shared_ptr<FakeAudioOutputs::Shared> shared) : m_shared(std::move(shared)) {}

    bool write(const float* interleaved, std::size_t frames) override
    {
        std::unique_lock lock(m_shared->lock);
        auto& shared = *m_shared;
        const auto channels = static_cast<std::size_t>(shared.channels);
        std::size_t done = 0;
        while (done < frames) {
            // Waiting releases the mutex, without which advance() could never get in to make room.
            shared.room.wait(lock, [&] {
                return shared.interrupted || shared.samples.size() / channels - shared.heardFrames < shared.capacityFrames;
            });
            // Pieces copied in before the interrupt stay in the vector, so false does not mean
            // that nothing was queued.
            if (shared.interrupted)
                return false;
            // With a capacity of 12000, 15000 frames written and 5000 heard, the backlog is 10000
            // and the room 2000: a write of 3000 frames adds 2000 and waits to add the other 1000.
            const auto room = shared.capacityFrames - (shared.samples.size() / channels - shared.heardFrames);
            const auto count = std::min(room, frames - done);
            shared.samples.insert(shared.samples.end(), interleaved + done * channels, interleaved + (done + count) * channels);
            done += count;
            shared.room.notify_all();
        }
        return true;
    }

    std::uint64_t heardFrames() const override
    {
        std::lock_guard lock(m_shared->lock);
        return m_shared->heardFrames;
    }

    void flush() override
    {
        std::lock_guard lock(m_shared->lock);
        m_shared->samples.clear();
        m_shared->heardFrames = 0;
        m_shared->carry = 0;
        // Lowering the flag makes the stream writable again; until then each non-empty write
        // returns false.
        m_shared->interrupted = false;
        m_shared->room.notify_all();
    }

    void interrupt() override
    {
        std::lock_guard lock(m_shared->lock);
        m_shared->interrupted = true;
        m_shared->room.notify_all();
    }

private:
    std::shared_ptr<FakeAudioOutputs::Shared> m_shared;
};

} // namespace

FakeAudioOutputs::FakeAudioOutputs(std::size_t capacityFrames) : m_shared(std::make_shared<Shared>())
{
    m_shared->capacityFrames = capacityFrames;
}

std::unique_ptr<AudioOutputStream> FakeAudioOutputs::open(int sampleRate, int channels, const std::string&)
{
    if (refuseOpen)
        return nullptr;
    std::lock_guard lock(m_shared->lock);
    m_shared->sampleRate = sampleRate;
    m_shared->channels = channels;
    m_shared->samples.clear();
    m_shared->heardFrames = 0;
    m_shared->interrupted = false;
    ++m_shared->opened;
    return std::make_unique<FakeAudioOutputStream>(m_shared);
}

void FakeAudioOutputs::advance(std::chrono::nanoseconds duration)
{
    std::lock_guard lock(m_shared->lock);
    auto& shared = *m_shared;
    // The fraction is carried so that many short steps do not lose time. At 48000 Hz, steps of
    // 10.01 ms want 480.48 frames each: the first two hear 480 and the third 481, leaving 0.44.
    const double wanted = std::chrono::duration<double>(duration).count() * shared.sampleRate + shared.carry;
    const auto whole = static_cast<std::uint64_t>(std::floor(wanted));
    shared.carry = wanted - static_cast<double>(whole);
    const auto written = shared.samples.size() / static_cast<std::size_t>(shared.channels);
    // Whole frames beyond what was written are discarded, not owed: advancing by 480 with 100
    // queued hears 100, and frames written later wait for the next advance.
    shared.heardFrames = std::min<std::uint64_t>(written, shared.heardFrames + whole);
    shared.room.notify_all();
}

std::size_t FakeAudioOutputs::queuedFrames() const
{
    std::lock_guard lock(m_shared->lock);
    // heardFrames is capped at the frames written, so this unsigned subtraction cannot wrap.
    return m_shared->samples.size() / static_cast<std::size_t>(m_shared->channels) - m_shared->heardFrames;
}

std::vector<float> FakeAudioOutputs::heard() const
{
    std::lock_guard lock(m_shared->lock);
    const auto count = static_cast<std::size_t>(m_shared->heardFrames) * static_cast<std::size_t>(m_shared->channels);
    return {m_shared->samples.begin(), m_shared->samples.begin() + static_cast<std::ptrdiff_t>(count)};
}

int FakeAudioOutputs::channels() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->channels;
}

int FakeAudioOutputs::opened() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->opened;
}

} // namespace ostrel
