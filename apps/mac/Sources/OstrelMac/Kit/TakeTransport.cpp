/*
 * Moves a take by two different means: forward play sets the player's rate, while reverse play
 * keeps the player paused and issues one seek per timer tick from a position held here. Starting
 * reverse arms a ticker and a rate observer that live and end together, and forward play or a stop
 * tears both down first. A frame step first needs the item's frame interval, read on a worker and
 * posted back to this thread, and then moves either the reverse position or the step clock. Player
 * observers only post queued calls, which recheck the current state before they act.
 */
#include "Kit/TakeTransport.hpp"

#include "Playback/TakeFrame.hpp"
#include "Playback/TakeSpeed.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <utility>

namespace ostrel {

namespace {

constexpr int tickMilliseconds = 50;

// A NaN or infinite player time would otherwise get into the reverse position or the step clock
// and stay in every sum made from it.
double finiteOrZero(double seconds)
{
    return std::isfinite(seconds) ? seconds : 0;
}

// Started by other means (its own controls, the space bar of another view): our player reads
// "waiting" while a paused seek lands, so only a forward rate counts.
bool playsForward(const MediaPlayer& player)
{
    return player.rate() > 0;
}

void seekExactly(MediaPlayer& player, double seconds)
{
    player.seek(seconds, [](MediaPlayer::ItemId, bool) {});
}

} // namespace

TakeTransport::TakeTransport(QObject* parent) : QObject(parent), m_ticker(new QTimer(this))
{
    m_ticker->setInterval(tickMilliseconds);
    m_ticker->setTimerType(Qt::PreciseTimer);
    connect(m_ticker, &QTimer::timeout, this, &TakeTransport::tick);
    // With one thread, interval reads for quick presses run one after the other in the order they
    // were asked.
    m_reads.setMaxThreadCount(1);
}

// Both observers come off while their players still live. Waiting here, in the destructor's body,
// means a worker still has a live object to post its interval to.
TakeTransport::~TakeTransport()
{
    stopTicker();
    disarmSteps();
    m_reads.waitForDone();
}

bool TakeTransport::isTicking() const
{
    return m_ticker->isActive();
}

// Emits only on a real change, so the call made on each reverse tick is silent while the speed
// stays the same.
void TakeTransport::setShuttle(TakeShuttle shuttle)
{
    if (shuttle == m_shuttle)
        return;
    m_shuttle = shuttle;
    emit shuttleChanged(shuttle);
}

void TakeTransport::stopTicker()
{
    m_ticker->stop();
    if (m_playbackWatch && m_reversingPlayer)
        m_reversingPlayer->removeObserver(*m_playbackWatch);
    // The player pointer is cleared last because removing the observer needs it; a null pointer
    // also makes queued rate checks do nothing.
    m_playbackWatch.reset();
    m_reversingPlayer = nullptr;
}

void TakeTransport::disarmSteps()
{
    if (m_stepWatch && m_stepWatch->player)
        m_stepWatch->player->removeObserver(m_stepWatch->token);
    m_stepWatch.reset();
}

void TakeTransport::forgetStepInline()
{
    m_stepClock = {};
    // Reports already queued carry the old number, so noteStep drops them even though removing the
    // observer cannot recall them.
    ++m_stepGeneration;
    disarmSteps();
}

void TakeTransport::forgetStep()
{
    forgetStepInline();
}

void TakeTransport::pause(MediaPlayer& player)
{
    setShuttle(TakeShuttle::stopped());
    stopTicker();
    player.pause();
}

void TakeTransport::play(float rate, MediaPlayer& player)
{
    stopTicker();
    forgetStepInline();
    setShuttle(TakeShuttle{rate});
    // The rewind goes out before the rate is set, or play would begin at the end with nothing left
    // to show.
    if (TakeSpeed::reachedEnd(player))
        seekExactly(player, 0);
    player.setRate(rate);
}

TakeSpeedStep TakeTransport::pressSpace(float menuRate, MediaPlayer& player)
{
    // In reverse play the player itself is paused at rate 0, so the reversing flag is passed
    // along; by rate alone, space would take it for stopped.
    const TakeSpeedStep step = TakeSpeed(menuRate).pressingSpace(TakeShuttle::engaged(player.rate(), m_shuttle.reversing()));
    if (step.playing)
        play(step.rate(), player);
    else
        pause(player);
    return step;
}

float TakeTransport::shuttleForward(MediaPlayer& player)
{
    const float rate = m_shuttle.pressingForward(!TakeSpeed::isPlaying(player.status())).value;
    play(rate, player);
    return rate;
}

void TakeTransport::reverse(MediaPlayer& player)
{
    stopTicker();
    forgetStepInline();
    setShuttle(m_shuttle.pressingReverse());
    player.pause();
    // Read once after the pause as the starting point; from here on the ticks count from
    // m_reverseAt, not from the player.
    m_reverseAt = finiteOrZero(player.currentTime());
    m_reversingPlayer = &player;
    watchStatus(player);
    m_ticker->start();
}

// The reversing player started by its own controls takes over: the observer runs at 30 Hz, and
// hops once more so that it never removes itself while the player walks its observers.
void TakeTransport::watchStatus(MediaPlayer& player)
{
    const QPointer<TakeTransport> self(this);
    MediaPlayer* watched = &player;
    m_playbackWatch = player.addPeriodicObserver([self, watched](MediaPlayer::ItemId, double) {
        if (!self)
            return;
        QMetaObject::invokeMethod(self, [self, watched] {
            // Tested when the queued call runs, since reverse may have ended or moved to another
            // player by then. The pointer comparison comes first, so `watched` is used only while
            // it is still the reversing player.
            if (self && self->m_reversingPlayer == watched && self->m_shuttle.reversing() && playsForward(*watched))
                self->releaseReverse();
        }, Qt::QueuedConnection);
    });
}

void TakeTransport::releaseReverse()
{
    if (!m_shuttle.reversing())
        return;
    setShuttle(TakeShuttle::stopped());
    stopTicker();
}

void TakeTransport::halt()
{
    stopTicker();
    if (m_shuttle.reversing())
        setShuttle(TakeShuttle::stopped());
}

void TakeTransport::tick()
{
    MediaPlayer* player = m_reversingPlayer;
    if (!player) {
        stopTicker();
        return;
    }
    if (playsForward(*player)) {
        releaseReverse();
        return;
    }
    // A seek may not have landed within one tick, so the player's time can lag behind m_reverseAt.
    // It replaces the held position only when `borrowed` accepts it.
    const double observed = finiteOrZero(player->currentTime());
    if (std::isfinite(m_reverseAt) && TakeShuttle::borrowed(observed, m_reverseAt, m_shuttle.magnitude()))
        m_reverseAt = observed;
    const TakeShuttle::Tick next = m_shuttle.steppingReverse(m_reverseAt);
    m_reverseAt = next.time;
    setShuttle(next.shuttle);
    seekExactly(*player, next.time);
    // The last seek has already gone out, so the picture still reaches the final position before
    // the ticker ends.
    if (m_shuttle == TakeShuttle::stopped())
        stopTicker();
}

// Runs at the first step on an item, not when the player loads it. The old interval and the open
// run of steps belong to the previous item and go together.
void TakeTransport::newItem(MediaPlayer::ItemId item)
{
    m_framedItem = item;
    m_frameReady = false;
    m_frameInterval = TakeFrame::fallback;
    ++m_intervalRead;
    forgetStepInline();
}

void TakeTransport::step(bool forward, MediaPlayer& player, StepDone done)
{
    const MediaPlayer::ItemId item = player.item();
    if (item != m_framedItem)
        newItem(item);
    if (m_frameReady) {
        finishStep(forward, player, item, done);
        return;
    }
    // The path is taken on this thread, so the worker never touches the player.
    const std::optional<std::filesystem::path> movie = player.movie();
    const std::uint64_t read = m_intervalRead;
    const QPointer<TakeTransport> self(this);
    MediaPlayer* stepped = &player;
    m_reads.start([self, movie, read, item, forward, stepped, done = std::move(done)] {
        const double interval = movie ? TakeFrame::interval(*movie) : TakeFrame::fallback;
        QMetaObject::invokeMethod(self, [self, interval, read, item, forward, stepped, done] {
            if (!self)
                return;
            // Two quick presses on a first item both carry read 1 and both may store. If a step on
            // another item has raised the count to 2, the late result is not stored, and
            // finishStep answers none for it.
            if (read == self->m_intervalRead) {
                self->m_frameInterval = interval;
                self->m_frameReady = true;
            }
            self->finishStep(forward, *stepped, item, done);
        }, Qt::QueuedConnection);
    });
}

void TakeTransport::finishStep(bool forward, MediaPlayer& player, MediaPlayer::ItemId item, const StepDone& done)
{
    const auto answer = [&done](std::optional<double> seconds) {
        if (done)
            done(seconds);
    };
    if (player.item() != item) {
        answer(std::nullopt);
        return;
    }
    // Without an item there is no length to ask for, so NaN stands for an unknown duration.
    const double duration = item ? player.duration() : std::nan("");
    // During reverse the step shifts the held position and the ticker carries on from there; the
    // step clock is not involved.
    if (m_shuttle.reversing()) {
        m_reverseAt = TakeFrame::step(m_reverseAt, duration, m_frameInterval, forward);
        seekExactly(player, m_reverseAt);
        answer(m_reverseAt);
        return;
    }
    if (playsForward(player)) {
        answer(std::nullopt);
        return;
    }
    const double target = m_stepClock.advance(finiteOrZero(player.currentTime()), duration, m_frameInterval, forward);
    seekExactly(player, target);
    // Must follow `advance`, because the anchor it leaves decides whether an observer is needed.
    watchSteps(player);
    answer(target);
}

void TakeTransport::watchSteps(MediaPlayer& player)
{
    if (!m_stepClock.anchor) {
        ++m_stepGeneration;
        disarmSteps();
        return;
    }
    // A further step on the same player keeps its observer and generation, so a run at generation
    // 3 stays at 3. Another player raises it to 4, and reports tagged 3 are dropped.
    if (m_stepWatch && m_stepWatch->player == &player)
        return;
    if (m_stepWatch) {
        ++m_stepGeneration;
        disarmSteps();
    }
    const std::int64_t generation = m_stepGeneration;
    const QPointer<TakeTransport> self(this);
    const auto token = player.addPeriodicObserver([self, generation](MediaPlayer::ItemId, double seconds) {
        if (!self)
            return;
        // Queued because noteStep may remove this very observer, which must not happen inside the
        // player's own callback.
        QMetaObject::invokeMethod(self, [self, seconds, generation] {
            if (self)
                self->noteStep(seconds, generation);
        }, Qt::QueuedConnection);
    });
    m_stepWatch = StepWatch{&player, token};
}

void TakeTransport::noteStep(double seconds, std::int64_t generation)
{
    if (generation != m_stepGeneration || !m_stepClock.anchor)
        return;
    m_stepClock.note(seconds);
    // The clock has closed the run on this report, so the observer goes and reports still queued
    // become void.
    if (!m_stepClock.anchor) {
        ++m_stepGeneration;
        disarmSteps();
    }
}

} // namespace ostrel
