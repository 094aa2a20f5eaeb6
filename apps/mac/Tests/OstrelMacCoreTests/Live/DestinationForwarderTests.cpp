/*
 * Drives a destination's forwarder through its life: joining a stream, going live, dropping tags
 * when its queue is full, retrying with back-off, and stopping. Tags are handed in as the program
 * encoder's relay would send them, a join with the decoder setup first and then a key frame. Child
 * process, sleep, clock and rejoin request are passed in, so a test can script a failure or hold a
 * step still. The forwarder works on threads of its own, so the tests poll its health and counters
 * with a time limit instead of reading them once.
 */
#include "Live/DestinationForwarder.hpp"

#include "FLVFixtures.hpp"
#include "FakePipes.hpp"
#include "Support/Log.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace ostrel {
namespace {

using fakes::ScriptedPipe;
using testing::TestHome;

// Parses real bytes instead of building a tag by hand. The header is fed first because a stream
// starts with it; it yields event 0, so the tag is event 1. Incomplete bytes make at() throw.
FLVTag tagOf(const std::string& bytes)
{
    FLVParser parser;
    auto events = parser.feed(flv::header() + bytes);
    return std::get<FLVTag>(events.at(1));
}

// The first address is the plain one and the second ends in the stream key, which the stall test
// searches the log for.
const DestinationTarget target("d1", "Main", StreamPlatform::custom, "rtmp://h/app", "rtmp://h/app/k3yvalue", DestinationTarget::Kind::rtmp);

// Builds forwarders on fakes and records what they did. The default launch and sleep capture
// `this`, so the harness has to outlive the forwarder's use of them; the mutex is there because
// they run off the test's thread.
struct Harness {
    std::mutex mutex;
    std::vector<double> delays;
    std::vector<std::shared_ptr<ScriptedPipe>> pipes;
    // The number of the write that fails, counted from 1 for each child. With 1 the join itself
    // fails; with 3 the join and a key frame pass and the next tag fails.
    int failFrom = 0;
    // Answers the forwarder's request to be joined again. The function it receives tells whether
    // that request still holds, and must be asked before tags are sent. When unset, the request
    // goes unanswered.
    std::function<void(std::function<bool()>)> onJoin;

    std::shared_ptr<DestinationForwarder> make(std::size_t queueLimit, int maxRetries,
        DestinationForwarder::Launch launch = {}, DestinationForwarder::Sleep sleep = {},
        const Clock& clock = Clock::system(), double readyDelay = 0.0, double stallAfter = DestinationForwarder::stallSeconds)
    {
        // An empty function selects the scripted child. Each launch adds a new one at the back, so
        // pipes.front() is the first child.
        if (!launch)
            launch = [this](const std::string&, const std::vector<std::string>&) -> std::shared_ptr<PublishPipe> {
                std::lock_guard lock(mutex);
                pipes.push_back(std::make_shared<ScriptedPipe>(failFrom));
                return pipes.back();
            };
        // The default sleep notes the length and returns at once, so a back-off of many seconds
        // takes no time in a test.
        if (!sleep)
            sleep = [this](double seconds) {
                std::lock_guard lock(mutex);
                delays.push_back(seconds);
            };
        return std::make_shared<DestinationForwarder>(target, "/ffmpeg", queueLimit, readyDelay, stallAfter, maxRetries,
            clock, sleep,
            [this](std::function<bool()> when) {
                if (onJoin)
                    onJoin(std::move(when));
            },
            launch);
    }
};

TEST(DestinationForwarder, QueueDropsWholeGroupsAndResumesAtAKeyFrame)
{
    // The forwarder's thread runs on after stop() until it sees it, so what its launch waits on
    // must outlive this test's frame.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    const auto gate = std::make_shared<Gate>();
    Harness harness;
    const std::string prefix(100, 'p');
    const auto audio = tagOf(flv::audio(1));
    const auto inter = tagOf(flv::interframe(2));
    const auto key = tagOf(flv::keyframe(3));
    // Room for the join and exactly two key frames, so that the next tag, however small,
    // overflows.
    const std::size_t limit = prefix.size() + 2 * key.data->size();
    // The launch blocks until the gate opens, so no child empties the queue and the drop counts
    // below are exact.
    auto forwarder = harness.make(limit, 5, [gate](const std::string&, const std::vector<std::string>&) -> std::shared_ptr<PublishPipe> {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        return nullptr;
    }, [](double) {});
    forwarder->start();
    // A tag before any join is ignored, and is not counted as dropped.
    forwarder->receive(key);
    EXPECT_EQ(forwarder->droppedTags(), 0);
    forwarder->receive(FLVJoin{prefix});
    forwarder->receive(key);
    forwarder->receive(key);
    // The queue is full to the byte, so the audio tag clears the waiting group: two key frames and
    // the audio itself make 3.
    forwarder->receive(audio);
    EXPECT_EQ(forwarder->droppedTags(), 3);
    // An inter frame cannot be decoded without the key frame it builds on, so it is dropped too,
    // making 4, although there is room again.
    forwarder->receive(inter);
    EXPECT_EQ(forwarder->droppedTags(), 4);
    // The key frame ends the dropping, and the inter frame after it is kept, so the count stays at
    // 4.
    forwarder->receive(key);
    forwarder->receive(inter);
    EXPECT_EQ(forwarder->droppedTags(), 4);
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
    forwarder->stop();
    EXPECT_EQ(forwarder->health(), DestinationHealth::idle());
}

TEST(DestinationForwarder, JoinLargerThanTheQueueMakesTheDestinationDown)
{
    Harness harness;
    auto forwarder = harness.make(10, 5);
    forwarder->start();
    // One byte over the limit of 10. Tags are of no use without the decoder setup, so the
    // destination goes down instead of dropping it. The second half shows that exactly 10 still
    // fits.
    forwarder->receive(FLVJoin{std::string(11, 'p')});
    EXPECT_EQ(forwarder->health(), DestinationHealth::down("Decoder setup exceeds the destination queue limit."));
    forwarder->stop();
    auto exact = harness.make(10, 5);
    exact->start();
    exact->receive(FLVJoin{std::string(10, 'p')});
    EXPECT_NE(exact->health().state, DestinationHealth::State::down);
    exact->stop();
}

TEST(DestinationForwarder, ChildEndingBeforeLiveIsDownWithoutRetry)
{
    Harness harness;
    harness.failFrom = 1;
    auto forwarder = harness.make(1 << 20, 5);
    forwarder->start();
    forwarder->receive(FLVJoin{"prefix"});
    ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::down; }, std::chrono::seconds(5)));
    EXPECT_EQ(forwarder->health().reason, "Destination ended before it was live. Check its address and key.");
    // No delay was asked for, so no retry was begun: a child that fails before it was ever live
    // points to a wrong address or key.
    EXPECT_TRUE(harness.delays.empty());
    forwarder->stop();
}

TEST(DestinationForwarder, RetriesWithBackOffAfterBeingLiveThenGivesUp)
{
    Harness harness;
    harness.failFrom = 3; // each child takes the join and a key frame, then fails on the next tag
    std::weak_ptr<DestinationForwarder> weak;
    std::vector<DestinationHealth> seen;
    // Set before the forwarder exists, so it reaches it through `weak`, which also turns a late
    // call into nothing once the forwarder is gone.
    harness.onJoin = [&](std::function<bool()> when) {
        auto forwarder = weak.lock();
        if (!forwarder || !when())
            return;
        // Read before the new join is sent, while the health still carries the number of the
        // retry.
        seen.push_back(forwarder->health());
        forwarder->receive(FLVJoin{"prefix"});
        forwarder->receive(tagOf(flv::keyframe(0)));
        // Waits for live so that each child fails in the same state, on its third write.
        EXPECT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5)));
        forwarder->receive(tagOf(flv::interframe(1)));
    };
    auto forwarder = harness.make(1 << 20, 5);
    weak = forwarder;
    forwarder->start();
    forwarder->receive(FLVJoin{"prefix"});
    forwarder->receive(tagOf(flv::keyframe(0)));
    ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5)));
    // Feeds progress text through the first child, to show below that the bitrate is cleared once
    // the destination is down.
    harness.pipes.front()->progress("bitrate=2500kbits/s\nprogress=continue\n");
    EXPECT_EQ(forwarder->stats().bitrateKbps, 2500.0);
    forwarder->receive(tagOf(flv::interframe(1)));
    ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::down; }, std::chrono::seconds(5)));
    EXPECT_EQ(forwarder->health().reason, "Destination stopped after 5 retries.");
    // Each wait doubles the one before, from 1 s to 16 s. The destination was live between
    // failures, so a short time live does not start the back-off anew.
    EXPECT_EQ(harness.delays, (std::vector<double>{1, 2, 4, 8, 16}));
    ASSERT_EQ(seen.size(), 5U);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(seen[i], DestinationHealth::reconnecting(i + 1));
    EXPECT_EQ(forwarder->retryCount(), 5);
    EXPECT_EQ(forwarder->stats().bitrateKbps, std::nullopt);
    forwarder->stop();
}

TEST(DestinationForwarder, StopOrResetDuringBackOffCancelsTheRejoin)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "stop");
        Harness harness;
        harness.failFrom = 3;
        std::mutex gateMutex;
        std::condition_variable gate;
        bool sleeping = false, open = false;
        std::atomic<bool> joined = false;
        // Stores the answer itself: a rejoin may still be asked for, but its condition must then
        // be false.
        harness.onJoin = [&](std::function<bool()> when) { joined = when(); };
        // Blocks inside the back-off until the test opens the gate, so stop or reset is sure to
        // arrive during the sleep.
        auto forwarder = harness.make(1 << 20, 5, {}, [&](double) {
            std::unique_lock lock(gateMutex);
            sleeping = true;
            gate.notify_all();
            gate.wait(lock, [&] { return open; });
        });
        forwarder->start();
        forwarder->receive(FLVJoin{"prefix"});
        forwarder->receive(tagOf(flv::keyframe(0)));
        ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5)));
        forwarder->receive(tagOf(flv::interframe(1)));
        {
            std::unique_lock lock(gateMutex);
            // Without this wait the call below could come before the failure was noticed, and the
            // test would miss the back-off.
            ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(5), [&] { return sleeping; }));
        }
        if (reset)
            forwarder->receive(FLVReset{});
        else
            forwarder->stop();
        // A reset keeps the destination in use and waiting for a new join, while stop ends it.
        EXPECT_EQ(forwarder->health(), reset ? DestinationHealth::connecting() : DestinationHealth::idle());
        {
            std::lock_guard lock(gateMutex);
            open = true;
        }
        gate.notify_all();
        // Opening the gate lets the old back-off finish; the 50 ms give a rejoin that was wrongly
        // kept time to show itself.
        EXPECT_TRUE(testing::stillFalseAfter([&] { return joined.load(); }, std::chrono::milliseconds(50)));
        EXPECT_FALSE(joined);
        forwarder->stop();
    }
}

// The monotonic clock as it is, and a wall clock that goes a second back at every reading.
struct WallSteppingBack final : Clock {
    // Mutable because wallNow() is const, and atomic because more than one thread may read the
    // clock.
    mutable std::atomic<std::int64_t> wallSeconds {1'700'000'000};
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wallNow() const override
    {
        // The old value is returned and then lowered: the first reading is 1,700,000,000 s, the
        // next 1,699,999,999 s. A delay measured on this clock would never pass.
        return std::chrono::system_clock::time_point(std::chrono::seconds(wallSeconds--));
    }
};

TEST(DestinationForwarder, GoesLiveAndComesBackAfterARetryWhileTheWallClockStepsBack)
{
    // Outlives the forwarder's detached threads.
    static const WallSteppingBack clock;
    constexpr double readyDelay = 0.2;
    Harness harness;
    harness.failFrom = 3; // the first child takes the join and a key frame, then fails
    std::weak_ptr<DestinationForwarder> weak;
    std::atomic<bool> liveAgain = false;
    harness.onJoin = [&](std::function<bool()> when) {
        auto forwarder = weak.lock();
        if (!forwarder || !when())
            return;
        forwarder->receive(FLVJoin{"prefix"});
        forwarder->receive(tagOf(flv::keyframe(0)));
        // The inner wait of 5 s is shorter than the 10 s the test allows for this flag, so a
        // failure here is seen as one.
        liveAgain = testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5));
    };
    auto forwarder = harness.make(1 << 20, 5, {}, {}, clock, readyDelay);
    weak = forwarder;
    forwarder->start();
    // Read before the join is sent, so the time measured cannot come out shorter than the delay
    // the forwarder counts.
    const auto joined = std::chrono::steady_clock::now();
    forwarder->receive(FLVJoin{"prefix"});
    forwarder->receive(tagOf(flv::keyframe(0)));
    ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5)))
        << "still " << int(forwarder->health().state) << " while the wall clock went back";
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - joined).count(), readyDelay)
        << "live only once its ready delay has passed";
    forwarder->receive(tagOf(flv::interframe(1)));
    ASSERT_TRUE(testing::until([&] { return liveAgain.load(); }, std::chrono::seconds(10)));
    EXPECT_EQ(forwarder->retryCount(), 1);
    EXPECT_EQ(harness.delays, (std::vector<double>{1}));
    forwarder->stop();
}

TEST(DestinationForwarder, LiveAgainNamesTheRetriesOfTheFailureItCameBackFrom)
{
    Harness harness;
    harness.failFrom = 3; // each child takes the join and a key frame, then fails on the next tag
    std::weak_ptr<DestinationForwarder> weak;
    harness.onJoin = [&](std::function<bool()> when) {
        auto forwarder = weak.lock();
        if (!forwarder || !when())
            return;
        forwarder->receive(FLVJoin{"prefix"});
        forwarder->receive(tagOf(flv::keyframe(0)));
    };
    auto forwarder = harness.make(1 << 20, 5);
    weak = forwarder;
    // Asks for both at once: right after a failing tag the health can still read live from the old
    // child, and the retry count tells the two apart.
    const auto liveAfter = [&](int retries) {
        return testing::until([&] {
            return forwarder->retryCount() == retries && forwarder->health().state == DestinationHealth::State::live;
        }, std::chrono::seconds(5));
    };
    ::testing::internal::CaptureStderr();
    forwarder->start();
    forwarder->receive(FLVJoin{"prefix"});
    forwarder->receive(tagOf(flv::keyframe(0)));
    EXPECT_TRUE(liveAfter(0));
    forwarder->receive(tagOf(flv::interframe(1)));
    EXPECT_TRUE(liveAfter(1)) << "back after one retry";
    // The program encoder restarts: the destination joins its new stream without a retry.
    forwarder->receive(FLVReset{});
    forwarder->receive(FLVJoin{"prefix"});
    forwarder->receive(tagOf(flv::keyframe(0)));
    EXPECT_TRUE(liveAfter(1));
    // A later failure, again mended by one retry of its own.
    forwarder->receive(tagOf(flv::interframe(1)));
    EXPECT_TRUE(liveAfter(2));
    forwarder->stop();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Counts the places where the text occurs, moving on one character after each hit.
    const auto count = [&log](const std::string& text) {
        std::size_t found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    // Both failures were mended by their first retry, so each line says 1, although retryCount()
    // has added up to 2.
    EXPECT_EQ(count("app is live again after retry 1."), 2u) << log;
    // The full stop matters: it matches the plain line after the reset and not the two that go on
    // with "after retry 1".
    EXPECT_EQ(count("app is live again."), 1u) << log;
    EXPECT_EQ(count("after retry 2"), 0u) << log;
}

// A child that takes writes at once until the test holds it; then each write waits until the test
// lets one through or releases it.
class GatePipe final : public PublishPipe {
public:
    bool write(std::string_view) override
    {
        std::unique_lock lock(m_mutex);
        if (m_held) {
            // Counted before the wait and announced, so the test can tell that a write is really
            // stuck and not merely on its way.
            ++m_waits;
            m_changed.notify_all();
            // A held write leaves in three ways: the hold is lifted, a pass is there, or the child
            // is ended. In the last case it returns false.
            m_changed.wait(lock, [this] { return !m_held || m_passes > 0 || !m_running; });
            // A pass is used up only while the hold lasts; a write freed by lifting the hold
            // leaves it.
            if (m_held && m_passes > 0)
                --m_passes;
        }
        return m_running;
    }
    bool isRunning() override
    {
        std::lock_guard lock(m_mutex);
        return m_running;
    }
    void terminate() override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        // Wakes a blocked write, which would otherwise keep the forwarder's thread waiting on a
        // child that has ended.
        m_changed.notify_all();
    }
    void hold(bool held)
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
        m_changed.notify_all();
    }
    void passOne()
    {
        std::lock_guard lock(m_mutex);
        // Passes add up, so one given before a write arrives lets that later write through.
        ++m_passes;
        m_changed.notify_all();
    }
    // Until `count` writes in all have waited.
    bool waitForWaits(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_waits >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_running = true;
    int m_passes = 0;
    int m_waits = 0;
};

TEST(DestinationForwarder, LogsAStallOnceAndItsEndOnlyWhenTheChildHasTakenAllThatWaited)
{
    const auto file = TestHome::path() / "forwarder.log";
    ASSERT_TRUE(Log::openFile(file));
    const auto said = [&](const std::string& text) { return testing::readText(file).find(text) != std::string::npos; };
    const auto pipe = std::make_shared<GatePipe>();
    const auto key = tagOf(flv::keyframe(0));
    const auto inter = tagOf(flv::interframe(1));
    Harness harness;
    // Six bytes for "prefix" and room for four key frames: small enough that the tags sent during
    // the stall overflow it.
    auto forwarder = harness.make(6 + 4 * key.data->size(), 5,
        [pipe](const std::string&, const std::vector<std::string>&) -> std::shared_ptr<PublishPipe> { return pipe; }, {},
        Clock::system(), 0.0, /*stallAfter=*/1.0);
    forwarder->start();
    forwarder->receive(FLVJoin{"prefix"});
    forwarder->receive(key);
    ASSERT_TRUE(testing::until([&] { return forwarder->health() == DestinationHealth::live(); }, std::chrono::seconds(5)));

    pipe->hold(true);
    forwarder->receive(inter);
    ASSERT_TRUE(pipe->waitForWaits(1));
    const std::string where = "Live: Main \u00B7 rtmp://h/***";
    // Tags keep coming and overflow the queue while the child takes nothing.
    ASSERT_TRUE(testing::until([&] {
        // Sends a tag at each poll, so the queue overflows while the log is watched for the stall
        // line.
        forwarder->receive(inter);
        return said(where + " stalled: its ingest has taken nothing for 1 s.");
    }, std::chrono::seconds(10))) << testing::readText(file);
    EXPECT_GT(forwarder->droppedTags(), 0);
    // A little taken while more waits is no end of the stall.
    forwarder->receive(key);
    forwarder->receive(inter);
    pipe->passOne();
    // The second wait proves that the child took one write and is stuck on the next, so the stall
    // has been eased but not ended.
    ASSERT_TRUE(pipe->waitForWaits(2));
    forwarder->receive(inter);
    EXPECT_FALSE(said("moves again")) << testing::readText(file);

    pipe->hold(false);
    const std::string back = where + " moves again after ";
    ASSERT_TRUE(testing::until([&] { return said(back); }, std::chrono::seconds(5))) << testing::readText(file);
    const std::string text = testing::readText(file);
    // The stall is the only time tags were dropped, so the number in the line equals the
    // forwarder's total.
    EXPECT_NE(text.find(" s stalled (" + std::to_string(forwarder->droppedTags()) + " packets dropped)."), std::string::npos) << text;
    // First and last place being the same means the line stands once; that it is there was shown
    // above.
    EXPECT_EQ(text.find("stalled: its ingest"), text.rfind("stalled: its ingest")) << "said once\n" << text;
    EXPECT_EQ(text.find("k3yvalue"), std::string::npos) << text;
    EXPECT_EQ(forwarder->health(), DestinationHealth::live());
    forwarder->stop();
    Log::closeFile();
}

} // namespace
} // namespace ostrel
