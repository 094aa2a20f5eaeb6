#include "Live/DestinationForwarder.hpp"

#include "FLVFixtures.hpp"
#include "FakePipes.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace ostrel {
namespace {

using fakes::ScriptedPipe;

FLVTag tagOf(const std::string& bytes)
{
    FLVParser parser;
    auto events = parser.feed(flv::header() + bytes);
    return std::get<FLVTag>(events.at(1));
}

const DestinationTarget target("d1", "Main", StreamPlatform::custom, "rtmp://h/app", "rtmp://h/app/k3yvalue", DestinationTarget::Kind::rtmp);

struct Harness {
    std::mutex mutex;
    std::vector<double> delays;
    std::vector<std::shared_ptr<ScriptedPipe>> pipes;
    int failFrom = 0;
    std::function<void(std::function<bool()>)> onJoin;

    std::shared_ptr<DestinationForwarder> make(std::size_t queueLimit, int maxRetries,
        DestinationForwarder::Launch launch = {}, DestinationForwarder::Sleep sleep = {},
        const Clock& clock = Clock::system(), double readyDelay = 0.0)
    {
        if (!launch)
            launch = [this](const std::string&, const std::vector<std::string>&) -> std::shared_ptr<PublishPipe> {
                std::lock_guard lock(mutex);
                pipes.push_back(std::make_shared<ScriptedPipe>(failFrom));
                return pipes.back();
            };
        if (!sleep)
            sleep = [this](double seconds) {
                std::lock_guard lock(mutex);
                delays.push_back(seconds);
            };
        return std::make_shared<DestinationForwarder>(target, "/ffmpeg", queueLimit, readyDelay, maxRetries, clock, sleep,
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
    const std::size_t limit = prefix.size() + 2 * key.data->size();
    auto forwarder = harness.make(limit, 5, [gate](const std::string&, const std::vector<std::string>&) -> std::shared_ptr<PublishPipe> {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        return nullptr;
    }, [](double) {});
    forwarder->start();
    forwarder->receive(key);
    EXPECT_EQ(forwarder->droppedTags(), 0);
    forwarder->receive(FLVJoin{prefix});
    forwarder->receive(key);
    forwarder->receive(key);
    forwarder->receive(audio);
    EXPECT_EQ(forwarder->droppedTags(), 3);
    forwarder->receive(inter);
    EXPECT_EQ(forwarder->droppedTags(), 4);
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
    EXPECT_TRUE(harness.delays.empty());
    forwarder->stop();
}

TEST(DestinationForwarder, RetriesWithBackOffAfterBeingLiveThenGivesUp)
{
    Harness harness;
    harness.failFrom = 3; // each child takes the join and a key frame, then fails on the next tag
    std::weak_ptr<DestinationForwarder> weak;
    std::vector<DestinationHealth> seen;
    harness.onJoin = [&](std::function<bool()> when) {
        auto forwarder = weak.lock();
        if (!forwarder || !when())
            return;
        seen.push_back(forwarder->health());
        forwarder->receive(FLVJoin{"prefix"});
        forwarder->receive(tagOf(flv::keyframe(0)));
        EXPECT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5)));
        forwarder->receive(tagOf(flv::interframe(1)));
    };
    auto forwarder = harness.make(1 << 20, 5);
    weak = forwarder;
    forwarder->start();
    forwarder->receive(FLVJoin{"prefix"});
    forwarder->receive(tagOf(flv::keyframe(0)));
    ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5)));
    harness.pipes.front()->progress("bitrate=2500kbits/s\nprogress=continue\n");
    EXPECT_EQ(forwarder->stats().bitrateKbps, 2500.0);
    forwarder->receive(tagOf(flv::interframe(1)));
    ASSERT_TRUE(testing::until([&] { return forwarder->health().state == DestinationHealth::State::down; }, std::chrono::seconds(5)));
    EXPECT_EQ(forwarder->health().reason, "Destination stopped after 5 retries.");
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
        harness.onJoin = [&](std::function<bool()> when) { joined = when(); };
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
            ASSERT_TRUE(gate.wait_for(lock, std::chrono::seconds(5), [&] { return sleeping; }));
        }
        if (reset)
            forwarder->receive(FLVReset{});
        else
            forwarder->stop();
        EXPECT_EQ(forwarder->health(), reset ? DestinationHealth::connecting() : DestinationHealth::idle());
        {
            std::lock_guard lock(gateMutex);
            open = true;
        }
        gate.notify_all();
        EXPECT_TRUE(testing::stillFalseAfter([&] { return joined.load(); }, std::chrono::milliseconds(50)));
        EXPECT_FALSE(joined);
        forwarder->stop();
    }
}

// The monotonic clock as it is, and a wall clock that goes a second back at every reading.
struct WallSteppingBack final : Clock {
    mutable std::atomic<std::int64_t> wallSeconds {1'700'000'000};
    std::chrono::steady_clock::time_point steadyNow() const override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point wallNow() const override
    {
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
        liveAgain = testing::until([&] { return forwarder->health().state == DestinationHealth::State::live; }, std::chrono::seconds(5));
    };
    auto forwarder = harness.make(1 << 20, 5, {}, {}, clock, readyDelay);
    weak = forwarder;
    forwarder->start();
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
    const auto count = [&log](const std::string& text) {
        std::size_t found = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("app is live again after retry 1."), 2u) << log;
    EXPECT_EQ(count("app is live again."), 1u) << log;
    EXPECT_EQ(count("after retry 2"), 0u) << log;
}

} // namespace
} // namespace ostrel
