/*
 * Runs a SimulcastSession against scripted pipes in place of real child processes. The fixture
 * hands the session launch callbacks that record what was started, and the test plays the
 * children: it emits FLV bytes as the encoder, or ends a pipe to imitate a crash. The session
 * reacts on other threads, so results that take time are polled with a five-second limit. A test
 * has to see an encoder launch before it emits, because the output callback arrives with that
 * launch.
 */
#include "Live/SimulcastSession.hpp"

#include "FLVFixtures.hpp"
#include "FakePipes.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace ostrel {
namespace {

using fakes::ScriptedPipe;
using Kind = DestinationTarget::Kind;

DestinationTarget target(std::string id, Kind kind = Kind::rtmp)
{
    const std::string url = kind == Kind::rtmp ? "rtmp://" + id + ".example/app/key" : "https://" + id + ".example/whip";
    return DestinationTarget(id, id, StreamPlatform::custom, url, url, kind);
}

// An encoder whose FLV output the test writes through the session's own output callback.
struct Encoder {
    // Held while a launch replaces output and pipe, and while emit copies output.
    std::mutex mutex;
    std::function<void(std::string_view)> output;
    std::atomic<int> launches = 0; // read by the test while the session launches
    std::shared_ptr<ScriptedPipe> pipe;

    SimulcastSession::EncoderLaunch launch()
    {
        // The callback keeps a plain pointer to this encoder, so the encoder must outlive the
        // session. The tests get that by declaring the fixture before the session.
        return [this](const std::string&, const std::vector<std::string>&, std::function<void(std::string_view)> onOutput) {
            std::lock_guard lock(mutex);
            // The count rises before output is stored. A test that sees the new count at once is
            // still served correctly, since emit waits on the mutex until this launch has
            // finished.
            ++launches;
            output = std::move(onOutput);
            pipe = std::make_shared<ScriptedPipe>();
            return pipe;
        };
    }
    void emit(const std::string& bytes)
    {
        std::function<void(std::string_view)> sink;
        {
            std::lock_guard lock(mutex);
            // Copied so that the session's callback runs without the mutex; a launch that happens
            // meanwhile can then take it.
            sink = output;
        }
        sink(bytes);
    }
};

struct Fixture {
    Encoder encoder;
    std::mutex mutex;
    // Both maps are keyed by the last launch argument, which the tests look up as the
    // destination's address. A further launch for one address raises its count and replaces its
    // pipe.
    std::map<std::string, int> forwarderLaunches;
    std::map<std::string, std::shared_ptr<ScriptedPipe>> forwarders;

    std::shared_ptr<SimulcastSession> make(const SimulcastPlan& plan, std::optional<std::set<std::string>> enabled = std::nullopt,
        std::optional<std::vector<DestinationTarget>> targets = std::nullopt, DestinationForwarder::Launch forwarderLaunch = {})
    {
        // Leaving enabled or targets out passes nullopt on to the session. The small 64 by 64
        // picture keeps a full frame at 64 * 64 * 4 = 16384 bytes.
        SimulcastSession::Options options;
        options.targets = std::move(targets);
        options.width = 64;
        options.height = 64;
        options.readyDelay = 0;
        options.enabledIDs = std::move(enabled);
        options.encoderLaunch = encoder.launch();
        options.forwarderLaunch = [this](const std::string&, const std::vector<std::string>& arguments) {
            std::lock_guard lock(mutex);
            ++forwarderLaunches[arguments.back()];
            auto pipe = std::make_shared<ScriptedPipe>();
            forwarders[arguments.back()] = pipe;
            return pipe;
        };
        // An empty function leaves the recording launcher in place. When a test passes its own,
        // forwarderLaunches and forwarders stay empty.
        if (forwarderLaunch)
            options.forwarderLaunch = std::move(forwarderLaunch);
        return std::make_shared<SimulcastSession>(plan, options);
    }
};

// A forwarder's child whose ending waits until the test lets it: a session's stop holds there.
struct HeldEnd {
    std::mutex mutex;
    std::condition_variable changed;
    // The two flags form a handshake under the mutex: the pipe sets entered to say that the stop
    // has arrived, and the test sets released to let it go on.
    bool entered = false;
    bool released = false;
};

// Behaves as a healthy child, accepting writes and reporting that it runs, until terminate has
// been released.
class EndHeldPipe final : public PublishPipe {
public:
    explicit EndHeldPipe(std::shared_ptr<HeldEnd> held) : m_held(std::move(held)) {}
    bool write(std::string_view) override { return !m_ended; }
    bool isRunning() override { return !m_ended; }
    void terminate() override
    {
        std::unique_lock lock(m_held->mutex);
        m_held->entered = true;
        m_held->changed.notify_all();
        // Waiting gives up the mutex, so the test can read entered and set released. The predicate
        // also covers a release that comes before the wait and any spurious wakeup.
        m_held->changed.wait(lock, [this] { return m_held->released; });
        m_ended = true;
    }

private:
    const std::shared_ptr<HeldEnd> m_held;
    // Atomic because write and isRunning read it without taking the mutex.
    std::atomic<bool> m_ended = false;
};

SimulcastPlan planFor(std::vector<DestinationTarget> targets, bool baseline = false)
{
    SimulcastPlan plan;
    plan.program = "/ffmpeg";
    plan.targets = std::move(targets);
    plan.baseline = baseline;
    plan.protocolsText = "rtmps";
    return plan;
}

TEST(SimulcastSession, StartsOneEncoderAndOneForwarderPerEnabledDestinationOnce)
{
    Fixture fixture;
    auto plan = planFor({target("a"), target("b"), target("c")});
    // Destination r is enabled but carries a refusal in the plan, so it should be reported as down
    // without getting a forwarder.
    plan.refusals["r"] = "Enter a usable server address without login credentials in the URL.";
    auto session = fixture.make(plan, std::set<std::string>{"a", "b", "c", "r"},
        std::vector<DestinationTarget>{target("a"), target("b"), target("c"), target("r")});
    session->start();
    // Starting again must not bring up a second encoder.
    session->start();
    ASSERT_TRUE(testing::until([&] { return fixture.encoder.launches == 1; }, std::chrono::seconds(5)));
    const std::string frame(64 * 64 * 4, 'x');
    EXPECT_TRUE(session->append(frame, 64, 64));
    // The bytes still describe 64 by 64 pixels, but the stated width of 1 differs from the
    // session's, so the frame is turned away.
    EXPECT_FALSE(session->append(frame, 1, 64));
    EXPECT_EQ(session->label(), "Connecting");

    fixture.encoder.emit(flv::header() + flv::videoSequence() + flv::audioSequence() + flv::keyframe(0));
    ASSERT_TRUE(testing::until([&] {
        const auto health = session->health();
        return health.at("a") == DestinationHealth::live() && health.at("b") == DestinationHealth::live()
            && health.at("c") == DestinationHealth::live();
    }, std::chrono::seconds(5)));
    // The map's size counts distinct addresses: a, b and c, with the refused r absent.
    EXPECT_EQ(fixture.forwarderLaunches.size(), 3U);
    EXPECT_EQ(session->health().at("r").state, DestinationHealth::State::down);

    fixture.forwarders.at("rtmp://c.example/app/key")->exit();
    ASSERT_TRUE(testing::until([&] { return session->health().at("c") == DestinationHealth::reconnecting(1); }, std::chrono::seconds(5)));
    // After c drops, a and b are live, while the total still includes c and the refused r: 2 of 4.
    EXPECT_EQ(session->label(), "LIVE \u00B7 2 of 4");
    EXPECT_TRUE(session->ready());
    EXPECT_TRUE(session->retry("c"));
    EXPECT_FALSE(session->retry("r"));
    // Read without polling: the state has to be connecting by the time retry returns.
    EXPECT_EQ(session->health().at("c"), DestinationHealth::connecting());

    // An unknown id is refused first. Once updateTarget has made w known, it is refused for its
    // WHIP kind instead, and it must not slip into the enabled set.
    EXPECT_EQ(session->setEnabled("w", true), "Save this destination before starting the session.");
    session->updateTarget(target("w", Kind::whip));
    EXPECT_EQ(session->setEnabled("w", true), SimulcastSession::whipRefusal);
    EXPECT_FALSE(session->enabledIDs().contains("w"));
    EXPECT_EQ(session->setEnabled("a", false), "");
    EXPECT_FALSE(session->retry("a"));
    EXPECT_EQ(session->health().at("a"), DestinationHealth::idle());

    // Nothing failed here, so the snapshot must not show an encoder failure. The later stop then
    // meets a session that is already idle.
    session->stopAfterFailure();
    EXPECT_FALSE(session->snapshot().encoder.failure.has_value());
    EXPECT_EQ(session->label(), "Idle");
    EXPECT_FALSE(session->append(frame, 64, 64));
    session->stop();
}

TEST(SimulcastSession, EncoderRelaunchMakesEveryForwarderRejoinWithoutSpendingARetry)
{
    Fixture fixture;
    auto session = fixture.make(planFor({target("a")}));
    session->start();
    ASSERT_TRUE(testing::until([&] { return fixture.encoder.launches == 1; }, std::chrono::seconds(5)));
    session->append(std::string(64 * 64 * 4, 'x'), 64, 64);
    fixture.encoder.emit(flv::header() + flv::videoSequence() + flv::keyframe(0));
    ASSERT_TRUE(testing::until([&] { return session->health().at("a") == DestinationHealth::live(); }, std::chrono::seconds(5)));
    // Kept aside because the rejoin files a new pipe under the same address, and the old one is
    // checked below.
    auto first = fixture.forwarders.at("rtmp://a.example/app/key");
    ASSERT_TRUE(testing::until([&] { return session->frames() > 0; }, std::chrono::seconds(5)));
    // Ends the encoder only once frames have been counted, so the loss falls in mid session and
    // not during the start.
    fixture.encoder.pipe->exit();
    ASSERT_TRUE(testing::until([&] { return fixture.encoder.launches == 2; }, std::chrono::seconds(5)));
    EXPECT_TRUE(testing::until([&] { return first->terminated(); }, std::chrono::seconds(5)));
    // These bytes go to the callback of the second launch. The new stream begins with its own
    // header, sequence and keyframe, which is what brings the destination back to live.
    fixture.encoder.emit(flv::header() + flv::videoSequence() + flv::keyframe(0));
    ASSERT_TRUE(testing::until([&] { return session->health().at("a") == DestinationHealth::live(); }, std::chrono::seconds(5)));
    // The two tallies are separate: the encoder's restart counts as one relaunch, and the
    // destination is not charged a retry for it.
    EXPECT_EQ(session->stats().at("a").retries, 0);
    EXPECT_EQ(session->encoderRelaunchCount(), 1);
    session->stop();
}

TEST(SimulcastSession, AnEncoderThatEndsWhileTheSessionStopsCountsNoRestart)
{
    Fixture fixture;
    const auto held = std::make_shared<HeldEnd>();
    auto session = fixture.make(planFor({target("a")}), std::nullopt, std::nullopt,
        [held](const std::string&, const std::vector<std::string>&) { return std::make_shared<EndHeldPipe>(held); });
    session->start();
    ASSERT_TRUE(testing::until([&] { return fixture.encoder.launches == 1; }, std::chrono::seconds(5)));
    ASSERT_TRUE(session->append(std::string(64 * 64 * 4, 'x'), 64, 64));
    fixture.encoder.emit(flv::header() + flv::videoSequence() + flv::keyframe(0));
    ASSERT_TRUE(testing::until([&] { return session->health().at("a") == DestinationHealth::live(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(testing::until([&] { return session->frames() > 0; }, std::chrono::seconds(5)));

    // Stop lets the destination go first; meanwhile the encoder's child ends on its own.
    std::thread stopping([&session] { session->stop(); });
    {
        std::unique_lock lock(held->mutex);
        // Once entered is set, the stop is known to be under way and stuck at the destination, so
        // the encoder's end below falls inside the stop.
        ASSERT_TRUE(held->changed.wait_for(lock, std::chrono::seconds(5), [&] { return held->entered; }));
    }
    fixture.encoder.pipe->exit();
    // Stored and checked later, because the pipe must be released and the thread joined whatever
    // the outcome.
    const bool relaunched = testing::until([&] { return fixture.encoder.launches == 2; }, std::chrono::seconds(5));
    {
        std::lock_guard lock(held->mutex);
        held->released = true;
    }
    held->changed.notify_all();
    stopping.join();
    EXPECT_TRUE(relaunched) << "the encoder is started again until the stop reaches it";
    // A second launch did take place, yet it fell within the stop and so must not appear as a
    // restart.
    EXPECT_EQ(session->encoderRelaunchCount(), 0);
    EXPECT_FALSE(session->isRunning());
}

} // namespace
} // namespace ostrel
