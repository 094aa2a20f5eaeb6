/*
 * Queues the relay's deliveries under a lock and lets a detached worker start the child, write to
 * it and judge when the destination is live. A join opens the queue, tags follow it, and a reset
 * or failure closes it until the next join. Each stop, reset and retry raises the generation, and
 * work begun under an older one is discarded when it reports back. Failures after the destination
 * has been live lead to a back-off and a request for a new join; otherwise the destination goes
 * down.
 */
#include "Live/DestinationForwarder.hpp"

#include "Live/Publisher.hpp"
#include "Support/Log.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

namespace ostrel {

using namespace std::chrono_literals;

// The clock is kept by reference and must outlive the forwarder. A queue limit of 0 becomes 1;
// maxRetries of 0 becomes 1 and 50 becomes 20.
DestinationForwarder::DestinationForwarder(DestinationTarget target, std::string program, std::size_t queueLimit,
    double readyDelay, double stallAfter, int maxRetries, const Clock& clock, Sleep sleep, RequestJoin requestJoin,
    Launch launch)
    : m_target(std::move(target))
    , m_program(std::move(program))
    , m_launch(std::move(launch))
    , m_clock(clock)
    , m_sleep(std::move(sleep))
    , m_requestJoin(std::move(requestJoin))
    , m_readyDelay(readyDelay)
    , m_stallAfter(stallAfter)
    , m_queueLimit(std::max<std::size_t>(queueLimit, 1))
    , m_maxRetries(std::clamp(maxRetries, 1, 20))
    , m_since(m_clock.wallNow())
{
}

void DestinationForwarder::start()
{
    {
        std::lock_guard lock(m_lock);
        // A destination that went down is not stopped, so start() does nothing for it until stop()
        // has been called.
        if (!m_stopped)
            return;
        m_stopped = false;
        ++m_generation;
        m_retries = 0;
        m_outageRetries = 0;
        m_everLive = false;
        m_stalledSince.reset();
        m_since = m_clock.wallNow();
        m_health = DestinationHealth::connecting();
    }
    // The worker gets only a weak reference, so a running thread does not keep the forwarder alive
    // by itself.
    std::thread(&DestinationForwarder::loop, weak_from_this()).detach();
}

void DestinationForwarder::stop()
{
    std::shared_ptr<PublishPipe> child;
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        // Makes a launch in progress, a pending retry and late progress output recognise that
        // their run is over.
        ++m_generation;
        child = std::move(m_active);
        m_queue.clear();
        m_queuedBytes = 0;
        m_health = DestinationHealth::idle();
        m_wake.notify_all();
    }
    if (child)
        child->terminate();
}

void DestinationForwarder::receive(const FLVDelivery& delivery)
{
    std::shared_ptr<PublishPipe> toEnd;
    {
        std::lock_guard lock(m_lock);
        if (m_stopped || m_health.state == DestinationHealth::State::down) {
        } else if (const auto* join = std::get_if<FLVJoin>(&delivery)) {
            // The prefix is never dropped to make room, so one larger than the whole limit could
            // not be carried and ends the destination at once.
            if (join->prefix.size() > m_queueLimit) {
                m_health = DestinationHealth::down("Decoder setup exceeds the destination queue limit.");
            } else {
                m_awaitingJoin = false;
                // A join replaces whatever waited: the stream starts afresh with the prefix, which
                // is marked as no tag so that an overflow leaves it in place.
                m_queue.clear();
                m_queue.push_back({std::make_shared<const std::string>(join->prefix), false, false});
                m_queuedBytes = join->prefix.size();
                m_dropping = false;
            }
        } else if (std::holds_alternative<FLVReset>(delivery)) {
            // A reset is no failure of the destination: it uses up no retry and cancels a pending
            // back-off, whose generation no longer matches.
            ++m_generation;
            resetProgress();
            m_backoffPending = false;
            m_awaitingJoin = true;
            toEnd = std::move(m_active);
            m_firstKeyframe.reset();
            m_stalledSince.reset();
            m_queue.clear();
            m_queuedBytes = 0;
            m_dropping = false;
            m_health = DestinationHealth::connecting();
        } else {
            const FLVTag& tag = std::get<FLVTag>(delivery);
            const std::size_t size = tag.data->size();
            bool queue = !m_awaitingJoin;
            // After a gap, frames that build on dropped ones cannot be decoded, so everything up
            // to the next video keyframe is dropped too.
            if (queue && m_dropping && !tag.isVideoKeyframe) {
                ++m_drops;
                queue = false;
            }
            // With a limit of 1000, a prefix of 200 and tags of 700 waiting, a tag of 150 would
            // make 1050. The waiting tags go and 200 remain; a keyframe is then queued, giving
            // 350, while any other tag is dropped and dropping goes on until a keyframe fits.
            if (queue && m_queuedBytes + size > m_queueLimit) {
                const auto before = m_queue.size();
                std::erase_if(m_queue, [](const Chunk& chunk) { return chunk.tag; });
                m_drops += static_cast<std::int64_t>(before - m_queue.size());
                m_queuedBytes = 0;
                for (const auto& chunk : m_queue)
                    m_queuedBytes += chunk.data->size();
                m_dropping = true;
                if (!(tag.isVideoKeyframe && m_queuedBytes + size <= m_queueLimit)) {
                    ++m_drops;
                    queue = false;
                }
            }
            if (queue) {
                m_dropping = false;
                m_queue.push_back({tag.data, tag.isVideoKeyframe, true});
                m_queuedBytes += size;
            }
        }
    }
    // The child is ended only after the lock is released, so health() and the worker need not wait
    // for it.
    if (toEnd)
        toEnd->terminate();
    std::string stalled;
    {
        std::lock_guard lock(m_lock);
        m_wake.notify_all();
        stalled = stallLine();
    }
    if (!stalled.empty())
        Log::write(m_target.redact(stalled));
}

std::string DestinationForwarder::stallLine()
{
    // Reports a stall once: m_stalledSince stays set until the stall ends. Without a write in
    // flight the child is not holding anything up, however long ago the last tag came.
    if (m_stopped || m_stalledSince || !m_writingSince || m_health.state != DestinationHealth::State::live)
        return {};
    const double waited = std::chrono::duration<double>(m_clock.steadyNow() - *m_writingSince).count();
    if (waited < m_stallAfter)
        return {};
    // The stall is dated from the start of the blocked write, not from its detection, and the
    // drops are counted from that same moment.
    m_stalledSince = m_writingSince;
    m_dropsAtStall = m_dropsAtWrite;
    return "Live: " + m_target.description() + " stalled: its ingest has taken nothing for "
        + std::to_string(std::lround(waited)) + " s.";
}

// Each pass takes a strong reference and gives it up at the end, so the thread ends soon after the
// last owner lets go. The epoch read at the top is compared again after every stretch without the
// lock.
void DestinationForwarder::loop(std::weak_ptr<DestinationForwarder> weak)
{
    for (;;) {
        auto self = weak.lock();
        if (!self)
            return;
        // Declared after the strong reference, so the mutex is unlocked before that reference,
        // possibly the last, is released.
        std::unique_lock lock(self->m_lock);
        if (self->m_stopped || self->m_health.state == DestinationHealth::State::down)
            return;
        const std::uint64_t epoch = self->m_generation;
        std::shared_ptr<PublishPipe> child = self->m_active;
        // A child is launched only when there is something to write and no back-off is running, so
        // an idle destination opens no connection.
        const bool ready = !self->m_queue.empty() && !self->m_backoffPending;
        if (!child && !ready) {
            self->m_wake.wait_for(lock, 100ms);
            continue;
        }
        if (!child) {
            lock.unlock();
            auto started = self->m_launch(self->m_program, Publisher::forwarderArguments(self->m_target));
            lock.lock();
            // A stop or reset may have come during the launch. The new child then belongs to no
            // current run and is ended here, as m_active never held it.
            if (self->m_stopped || self->m_generation != epoch) {
                lock.unlock();
                if (started)
                    started->terminate();
                continue;
            }
            self->m_active = started;
            self->m_firstKeyframe.reset();
            lock.unlock();
            if (!started) {
                self->failed(epoch);
                continue;
            }
            if (auto progress = std::dynamic_pointer_cast<ForwarderProgressPipe>(started)) {
                // The observer holds a weak reference, so the pipe and the forwarder do not keep
                // each other alive, and its epoch lets output from a replaced child be ignored.
                std::weak_ptr<DestinationForwarder> owner = self;
                progress->observeProgress([owner, epoch](std::string_view data) {
                    if (auto forwarder = owner.lock())
                        forwarder->receiveProgress(data, epoch);
                });
            }
            continue;
        }
        lock.unlock();
        // Checked on every pass, so a child that exits while the queue is empty is noticed too.
        if (!child->isRunning()) {
            self->failed(epoch);
            continue;
        }
        lock.lock();
        if (self->m_generation != epoch || self->m_stopped || self->m_active != child)
            continue;
        // Live means that the child is still running m_readyDelay seconds after it took its first
        // keyframe. With a delay of 3, a keyframe taken at 10 s makes it live at 13 s at the
        // earliest.
        if (self->m_firstKeyframe && self->m_health.state != DestinationHealth::State::live
            && std::chrono::duration<double>(self->m_clock.steadyNow() - *self->m_firstKeyframe).count() >= self->m_readyDelay) {
            self->m_health = DestinationHealth::live();
            // Back after its own retries, or after the program encoder restarted without one.
            if (self->m_outageRetries > 0)
                Log::write("Live: " + self->m_target.description() + " is live again after retry "
                    + std::to_string(self->m_outageRetries) + ".");
            else if (self->m_everLive)
                Log::write("Live: " + self->m_target.description() + " is live again.");
            self->m_outageRetries = 0;
            self->m_everLive = true;
        }
        if (self->m_queue.empty()) {
            // A stalled ingest that has taken all that waited, with nothing dropped since, moves
            // again; one that takes a little now and then, as its connection's buffers are
            // squeezed, has not.
            if (self->m_stalledSince && !self->m_dropping) {
                const double stalled = std::chrono::duration<double>(self->m_clock.steadyNow() - *self->m_stalledSince).count();
                const std::string line = "Live: " + self->m_target.description() + " moves again after "
                    + std::to_string(std::lround(stalled)) + " s stalled (" + std::to_string(self->m_drops - self->m_dropsAtStall)
                    + " packets dropped).";
                self->m_stalledSince.reset();
                lock.unlock();
                Log::write(self->m_target.redact(line));
                continue;
            }
            // The wait is bounded because the ready delay and the child's exit have to be noticed
            // without a new delivery.
            self->m_wake.wait_for(lock, 100ms);
            continue;
        }
        Chunk chunk = std::move(self->m_queue.front());
        self->m_queue.pop_front();
        // The chunk being written no longer counts against the queue limit.
        self->m_queuedBytes -= chunk.data->size();
        self->m_writingSince = self->m_clock.steadyNow();
        self->m_dropsAtWrite = self->m_drops;
        lock.unlock();
        // This may block for as long as the ingest stops reading. Without the lock, receive() can
        // go on queueing and stallLine() can see the write in flight.
        const bool written = child->write(*chunk.data);
        lock.lock();
        self->m_writingSince.reset();
        // The run changed during the write, so its result says nothing about the present child;
        // failed() ignores the old epoch.
        if (self->m_generation != epoch || self->m_stopped) {
            lock.unlock();
            if (!written)
                self->failed(epoch);
        } else if (written) {
            if (chunk.keyframe && !self->m_firstKeyframe)
                self->m_firstKeyframe = self->m_clock.steadyNow();
        } else {
            lock.unlock();
            self->failed(epoch);
        }
    }
}

// Acts once per epoch: a retry raises the generation, so a second report of the same failure
// returns early.
void DestinationForwarder::failed(std::uint64_t epoch)
{
    std::shared_ptr<PublishPipe> old;
    std::string line;
    {
        std::lock_guard lock(m_lock);
        if (m_stopped || epoch != m_generation)
            return;
        old = std::move(m_active);
        // Tags are ignored until a join brings the decoder setup again, since a new child cannot
        // start in mid-stream.
        m_awaitingJoin = true;
        m_firstKeyframe.reset();
        // Its failure says what became of a stall.
        m_stalledSince.reset();
        m_queue.clear();
        m_queuedBytes = 0;
        // What its ffmpeg said last, for the log: the health keeps only the studio's sentence.
        const std::string reason = m_progress.lastError.value_or(m_lastError.value_or("its connection ended"));
        // m_retries is not cleared when the destination is live again, only by start(), so the
        // limit covers the whole run. A destination that was never live gets no retry.
        if (m_everLive && m_retries < m_maxRetries) {
            ++m_retries;
            ++m_outageRetries;
            const std::uint64_t next = ++m_generation;
            resetProgress();
            // Doubles from 1 s and stays at 16 s: retries 1 to 6 wait 1, 2, 4, 8, 16 and 16 s.
            const double delay = std::pow(2.0, std::min(m_retries - 1, 4));
            m_health = DestinationHealth::reconnecting(m_retries);
            line = "Live: " + m_target.description() + " failed (" + reason + "); retry " + std::to_string(m_retries)
                + " of " + std::to_string(m_maxRetries) + " in " + std::to_string(int(delay)) + " s.";
            m_backoffPending = true;
            std::weak_ptr<DestinationForwarder> weak = weak_from_this();
            std::thread([weak, delay, next] {
                std::function<void(double)> sleep;
                // Only the sleep function is copied out; no strong reference is held during the
                // wait, so the forwarder can go away meanwhile.
                if (auto self = weak.lock())
                    sleep = self->m_sleep;
                if (!sleep)
                    return;
                sleep(delay);
                auto self = weak.lock();
                if (!self)
                    return;
                {
                    std::lock_guard lock(self->m_lock);
                    if (self->m_stopped || self->m_generation != next)
                        return;
                    self->m_backoffPending = false;
                    self->m_wake.notify_all();
                }
                // Called without the lock: receive() takes it with the relay's lock held, and the
                // predicate takes it as well. The predicate lets the retry be checked again at the
                // time of joining.
                self->m_requestJoin([weak, next] {
                    auto forwarder = weak.lock();
                    if (!forwarder)
                        return false;
                    std::lock_guard lock(forwarder->m_lock);
                    return !forwarder->m_stopped && forwarder->m_generation == next;
                });
            }).detach();
        } else {
            const std::string text = m_everLive
                ? "Destination stopped after " + std::to_string(m_maxRetries) + " retries."
                : "Destination ended before it was live. Check its address and key.";
            m_health = DestinationHealth::down(m_target.redact(text));
            line = "Live: " + m_target.description() + " is down (" + reason + "): " + text;
        }
        m_wake.notify_all();
    }
    Log::write(m_target.redact(line));
    if (old)
        old->terminate();
}

// Called with the lock held, before a new child reports. The frames dropped so far are added to
// the total, as the fresh progress starts without them, and the last error is kept.
void DestinationForwarder::resetProgress()
{
    m_previousDrops += m_progress.dropFrames.value_or(0);
    if (m_progress.lastError)
        m_lastError = m_progress.lastError;
    m_progress = ForwarderProgress();
    m_since = m_clock.wallNow();
}

void DestinationForwarder::receiveProgress(std::string_view data, std::uint64_t epoch)
{
    std::lock_guard lock(m_lock);
    if (!m_stopped && epoch == m_generation)
        m_progress.feed(data, m_target);
}

DestinationHealth DestinationForwarder::health() const
{
    std::lock_guard lock(m_lock);
    return m_health;
}

std::int64_t DestinationForwarder::droppedTags() const
{
    std::lock_guard lock(m_lock);
    return m_drops;
}

int DestinationForwarder::retryCount() const
{
    std::lock_guard lock(m_lock);
    return m_retries;
}

DestinationStats DestinationForwarder::stats() const
{
    std::lock_guard lock(m_lock);
    // Combines the tags dropped from the queue with the frames dropped by earlier children; a
    // bitrate is given only while live.
    DestinationStats stats = m_progress.stats(m_drops, m_previousDrops, m_retries, m_since);
    if (m_health.state != DestinationHealth::State::live)
        stats.bitrateKbps.reset();
    if (!stats.lastError)
        stats.lastError = m_lastError;
    return stats;
}

} // namespace ostrel
