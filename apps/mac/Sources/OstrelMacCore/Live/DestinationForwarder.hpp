// Carries the program's FLV stream to one destination: a bounded queue of relay tags, one ffmpeg
// child that copies its input to the ingest, written by a worker of its own, and the destination's
// health (connecting, live, reconnecting with back-off after it had been live, or down with a
// reason). A slow or broken destination only affects its own forwarder: receive() only queues.
// A live destination whose child has taken nothing for `stallAfter` seconds has stalled (its
// ingest stopped reading): that is logged once when a tag arrives meanwhile, and once more, with
// what was dropped, when the child has taken all that waited (it moves again); its failure, a
// reset or a stop ends a stall without that line.
// The ready delay and the back-off run on the monotonic clock; the wall clock only dates the
// statistics, so a clock set back while live neither holds a destination off air nor skips a retry.
//
// Create with std::make_shared; receive() runs on the relay's thread with the relay lock held; the
// rest on any thread. The lock is never held while a child is started, written or ended.
#pragma once

#include "Live/DestinationTarget.hpp"
#include "Live/FLVRelay.hpp"
#include "Live/ForwarderProgress.hpp"
#include "Live/PublishPipe.hpp"
#include "Support/Clock.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ostrel {

class DestinationForwarder : public std::enable_shared_from_this<DestinationForwarder> {
public:
    using Launch = std::function<std::shared_ptr<PublishPipe>(const std::string&, const std::vector<std::string>&)>;
    using Sleep = std::function<void(double seconds)>;
    using RequestJoin = std::function<void(std::function<bool()> when)>;

    // How long a live destination's child may take nothing before it counts as stalled.
    static constexpr double stallSeconds = 5.0;

    DestinationForwarder(DestinationTarget target, std::string program, std::size_t queueLimit, double readyDelay,
        double stallAfter, int maxRetries, const Clock& clock, Sleep sleep, RequestJoin requestJoin, Launch launch);

    void start();
    void stop();
    void receive(const FLVDelivery& delivery);

    [[nodiscard]] DestinationHealth health() const;
    [[nodiscard]] std::int64_t droppedTags() const;
    [[nodiscard]] int retryCount() const;
    [[nodiscard]] DestinationStats stats() const;
    [[nodiscard]] const DestinationTarget& target() const { return m_target; }

private:
    struct Chunk {
        std::shared_ptr<const std::string> data;
        bool keyframe = false;
        bool tag = false;
    };

    static void loop(std::weak_ptr<DestinationForwarder> weak);
    void failed(std::uint64_t epoch);
    void resetProgress();
    void receiveProgress(std::string_view data, std::uint64_t epoch);
    // The line for a stall that has just come to `stallAfter`; empty otherwise. With the lock held.
    [[nodiscard]] std::string stallLine();

    const DestinationTarget m_target;
    const std::string m_program;
    const Launch m_launch;
    const Clock& m_clock;
    const Sleep m_sleep;
    const RequestJoin m_requestJoin;
    const double m_readyDelay;
    const double m_stallAfter;
    const std::size_t m_queueLimit;
    const int m_maxRetries;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Chunk> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_backoffPending = false;
    bool m_awaitingJoin = true;
    bool m_dropping = false;
    std::int64_t m_drops = 0;
    DestinationHealth m_health;
    std::shared_ptr<PublishPipe> m_active;
    bool m_stopped = true;
    std::uint64_t m_generation = 0;
    int m_retries = 0;
    // Retries spent since the destination was last live: those of the failure it recovers from.
    int m_outageRetries = 0;
    ForwarderProgress m_progress;
    std::int64_t m_previousDrops = 0;
    std::optional<std::string> m_lastError;
    std::chrono::system_clock::time_point m_since;
    bool m_everLive = false;
    std::optional<std::chrono::steady_clock::time_point> m_firstKeyframe;
    // Since when the worker's write to the child is in flight, and since when it counts as stalled;
    // the drops counted when each began.
    std::optional<std::chrono::steady_clock::time_point> m_writingSince;
    std::optional<std::chrono::steady_clock::time_point> m_stalledSince;
    std::int64_t m_dropsAtWrite = 0;
    std::int64_t m_dropsAtStall = 0;
};

} // namespace ostrel
