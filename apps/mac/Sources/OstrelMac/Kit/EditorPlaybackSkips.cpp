#include "Kit/EditorPlaybackSkips.hpp"

#include <QMetaObject>
#include <QPointer>

#include <cmath>
#include <limits>

namespace ostrel {

EditorPlaybackSkips::EditorPlaybackSkips(QObject* parent) : QObject(parent) {}

EditorPlaybackSkips::~EditorPlaybackSkips()
{
    stop();
}

void EditorPlaybackSkips::stop()
{
    ++m_generation;
    ++navigationSerial;
    if (m_token && m_player)
        m_player->removeObserver(*m_token);
    m_token.reset();
    m_player = nullptr;
    navigating = false;
    scrubbing = false;
}

void EditorPlaybackSkips::follow(MediaPlayer& player)
{
    stop();
    m_player = &player;
    const std::int64_t noted = m_generation;
    const QPointer<EditorPlaybackSkips> self(this);
    // Hopping once more keeps a jump's seek from running inside the player's own walk of its observers.
    m_token = player.addPeriodicObserver([self, noted](MediaPlayer::ItemId, double) {
        if (!self)
            return;
        QMetaObject::invokeMethod(self, [self, noted] {
            if (self && self->m_generation == noted)
                self->tick();
        }, Qt::QueuedConnection);
    });
}

void EditorPlaybackSkips::tick()
{
    if (!enabled || scrubbing || navigating || !m_player || !(m_player->rate() > 0))
        return;
    const double seconds = m_player->currentTime();
    constexpr double largest = static_cast<double>(std::numeric_limits<std::uint64_t>::max()) / 1000.0;
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= largest)
        return;
    const auto playhead = static_cast<std::uint64_t>(std::floor(seconds * 1000));
    const auto target = skips.skipTarget(playhead);
    if (!target)
        return;
    const std::int64_t serial = ++navigationSerial;
    navigating = true;
    const std::int64_t noted = m_generation;
    const QPointer<EditorPlaybackSkips> self(this);
    m_player->seek(static_cast<double>(*target) / 1000.0, [self, noted, serial](MediaPlayer::ItemId, bool) {
        if (self && self->m_generation == noted && self->navigationSerial == serial)
            self->navigating = false;
    });
}

} // namespace ostrel
