/*
 * Records the files opened and counts the playbacks running, without making a sound. Playbacks
 * share the factory's state, which keeps the events of the last one opened only; finishLatest()
 * and failLatestDecoding() call those on the test's calling thread.
 */
#include "Platform/AudioPlayback/FakeAudioPlayers.hpp"

#include "Platform/Media/MonoSampleReader.hpp"

namespace ostrel {
namespace {

class FakeAudioPlayback final : public AudioPlayback {
public:
    FakeAudioPlayback(std::shared_ptr<FakeAudioPlayers::Shared> shared, bool refuse)
        : m_shared(std::move(shared)), m_refuse(refuse)
    {
    }
    // A playback destroyed while playing still leaves the count.
    ~FakeAudioPlayback() override { stop(); }

    bool play() override
    {
        if (m_refuse)
            return false;
        std::lock_guard lock(m_shared->lock);
        m_playing = true;
        ++m_shared->playing;
        return true;
    }

    void stop() override
    {
        std::lock_guard lock(m_shared->lock);
        // Makes a repeated stop, or the destructor after a stop, harmless to the count, which
        // would otherwise fall twice.
        if (!m_playing)
            return;
        m_playing = false;
        --m_shared->playing;
    }

private:
    std::shared_ptr<FakeAudioPlayers::Shared> m_shared;
    bool m_refuse;
    bool m_playing = false;
};

} // namespace

std::unique_ptr<AudioPlayback> FakeAudioPlayers::open(const std::filesystem::path& file, AudioPlaybackEvents events)
{
    if (refuseOpen)
        throw MediaReadError(file.string() + " cannot be opened");
    std::lock_guard lock(m_shared->lock);
    m_shared->opened.push_back(file);
    m_shared->latest = std::move(events);
    // refusePlay is copied here, so changing it later affects only playbacks opened afterwards.
    return std::make_unique<FakeAudioPlayback>(m_shared, refusePlay);
}

std::vector<std::filesystem::path> FakeAudioPlayers::opened() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->opened;
}

int FakeAudioPlayers::playing() const
{
    std::lock_guard lock(m_shared->lock);
    return m_shared->playing;
}

void FakeAudioPlayers::finishLatest(bool successfully)
{
    AudioPlaybackEvents events;
    {
        std::lock_guard lock(m_shared->lock);
        // Copied under the lock but called after its release: a handler that calls stop() or
        // open() takes this same mutex and would deadlock. The playing count stays as it is until
        // stop().
        events = m_shared->latest;
    }
    if (events.finished)
        events.finished(successfully);
}

void FakeAudioPlayers::failLatestDecoding()
{
    AudioPlaybackEvents events;
    {
        std::lock_guard lock(m_shared->lock);
        events = m_shared->latest;
    }
    if (events.decodeError)
        events.decodeError();
}

} // namespace ostrel
