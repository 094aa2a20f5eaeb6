/*
 * Follows trouble in a live session from the health snapshot, through the alerts derived from it,
 * to the notices posted for them. The snapshot and alert state tests pass in their own values and
 * times, so the one-minute rule is checked without waiting. The monitor test runs a real session
 * with scripted launches and polls it after it has ended. A recording notifier stands at the end
 * of the path and shows what was posted and how it was ended.
 */
#include "Live/LiveHealthSnapshot.hpp"
#include "Live/LiveWatchdog.hpp"
#include "Live/SimulcastSession.hpp"
#include "Platform/UserDefaults/FakeUserDefaults.hpp"

#include "FakePipes.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace ostrel {
namespace {

// Keeps only the alert ids and the end flags, in call order, so tests can check both what was
// posted and how often.
class RecordingNotifier final : public LiveWatchdogNotifier {
public:
    void post(const LiveWatchdogAlert& alert) override { posted.push_back(alert.id); }
    void end(bool removingDelivered) override { ended.push_back(removingDelivered); }
    std::vector<std::string> posted;
    std::vector<bool> ended;
};

LiveWatchdogAlert alert(std::string id)
{
    return {id, id + " message", std::nullopt, false};
}

// The second address is the first plus a key segment. The snapshot test expects secretkey9 to come
// out as *** both inside an address and as a bare word.
const DestinationTarget first("a", "First", StreamPlatform::custom, "rtmp://h/app", "rtmp://h/app/secretkey9", DestinationTarget::Kind::rtmp);
const DestinationTarget second("b", "Second", StreamPlatform::custom, "rtmp://h2/app", "rtmp://h2/app/otherkey9", DestinationTarget::Kind::rtmp);

TEST(LiveHealthSnapshot, CleansEveryTextAndDerivesAlerts)
{
    DestinationStats stats{.since = {}};
    stats.lastError = "rtmp://h/app/secretkey9 refused secretkey9";
    // Destination c has no health entry and is therefore reported as idle. Only a has stats, so
    // only a has a last error.
    const LiveHealthSnapshot snapshot({}, "LIVE", 3, 1, {true, false, true, false}, {first, second, DestinationTarget("c", "C", StreamPlatform::custom, "rtmp://c/app", "rtmp://c/app", DestinationTarget::Kind::rtmp)},
        {{"a", DestinationHealth::down("gone secretkey9")}, {"b", DestinationHealth::down("no route")}}, {{"a", stats}}, std::nullopt);
    EXPECT_TRUE(snapshot.frozen);
    ASSERT_EQ(snapshot.destinations.size(), 3U);
    EXPECT_EQ(snapshot.destinations[0].state, "Down \u00B7 gone ***");
    EXPECT_EQ(snapshot.destinations[0].lastError, "rtmp://h/*** refused ***");
    EXPECT_EQ(snapshot.destinations[2].state, "Idle");
    const std::string json = snapshot.toJSON().dump();
    EXPECT_EQ(json.find("secretkey9"), std::string::npos);
    // Values that are not set are left out of the JSON, and reading it back must still give equal
    // destinations.
    EXPECT_EQ(json.find("failure"), std::string::npos);
    EXPECT_EQ(json.find("bitrateKbps"), std::string::npos);
    EXPECT_EQ(LiveHealthSnapshot::fromJSON(snapshot.toJSON()).destinations, snapshot.destinations);

    // Down destinations come first, in their own order, then the session-wide alerts; the idle one
    // adds none. The message uses the last error where there is one, as for a, and otherwise the
    // state text, as for b.
    const auto alerts = snapshot.alerts();
    ASSERT_EQ(alerts.size(), 4U);
    EXPECT_EQ(alerts[0].id, "down:a");
    EXPECT_EQ(alerts[0].message, "First is down. rtmp://h/*** refused ***");
    EXPECT_EQ(alerts[1].message, "Second is down. Down \u00B7 no route");
    EXPECT_EQ(alerts[2].id, "silent");
    EXPECT_EQ(alerts[3].id, "frozen");

    LiveHealthFile file(ostrel::testing::TestHome::path());
    file.write(snapshot);
    EXPECT_EQ(nlohmann::json::parse(ostrel::testing::readText(file.file()))["destinations"].size(), 3U);
    file.stop();
    // A second stop must do no harm when the file is already removed.
    file.stop();
    EXPECT_FALSE(std::filesystem::exists(file.file()));
}

TEST(LiveAlertState, NotifiesInTheBackgroundOnceAMinuteAndKeepsDismissals)
{
    LiveAlertState state;
    RecordingNotifier notifier;
    // In the foreground the alert is kept but not posted. It is still there at 100 in the
    // background, and is posted then.
    state.update({alert("silent")}, false, 0, &notifier);
    EXPECT_TRUE(notifier.posted.empty());
    state.update({alert("silent"), alert("frozen")}, true, 100, &notifier);
    EXPECT_EQ(notifier.posted, (std::vector<std::string>{"silent", "frozen"}));
    // Leaving frozen out ends it, so its return at 130 is a new occurrence. It was last posted at
    // 100, so 159 is one second too early and 160 is the first time it may be posted again.
    state.update({alert("silent")}, true, 110, &notifier);
    state.update({alert("silent"), alert("frozen")}, true, 130, &notifier);
    state.update({alert("silent"), alert("frozen")}, true, 159, &notifier);
    EXPECT_EQ(notifier.posted.size(), 2U);
    state.update({alert("silent"), alert("frozen")}, true, 160, &notifier);
    EXPECT_EQ(notifier.posted.back(), "frozen");
    // Both alerts have lasted without a break since their last post, so even 140 seconds later
    // nothing is repeated.
    state.update({alert("silent"), alert("frozen")}, true, 300, &notifier);
    EXPECT_EQ(notifier.posted.size(), 3U);

    state.dismiss("silent");
    EXPECT_EQ(state.alerts().size(), 1U);
    state.update({alert("silent"), alert("frozen")}, false, 301, &notifier);
    EXPECT_EQ(state.alerts().size(), 1U);
    // A dismissal holds only while the alert lasts. This update without silent ends it, so silent
    // shows again at 303.
    state.update({alert("frozen")}, false, 302, &notifier);
    state.update({alert("silent"), alert("frozen")}, false, 303, &notifier);
    EXPECT_EQ(state.alerts().size(), 2U);
}

TEST(LiveWatchdogSettings, ClampsAndReadsTheRetrySetting)
{
    // Retries are held between 1 and 20. With nothing stored the default is 5, and a stored 40 is
    // read as 20.
    EXPECT_EQ(LiveWatchdogSettings(0).maxRetries, 1);
    EXPECT_EQ(LiveWatchdogSettings(25).maxRetries, 20);
    FakeUserDefaults defaults;
    EXPECT_EQ(LiveWatchdogSettings::load(defaults).maxRetries, 5);
    defaults.setValue("ostrel.live.maxRetries", 40);
    EXPECT_EQ(LiveWatchdogSettings::load(defaults).maxRetries, 20);
}

TEST(LiveWatchdogMonitor, EncoderFailureEndsWithTheRestartAlert)
{
    SimulcastPlan plan;
    plan.program = "/ffmpeg";
    plan.targets = {first};
    SimulcastSession::Options options;
    options.width = 4;
    options.height = 4;
    // A null pipe stands for an encoder that could not be started. The forwarder launch succeeds,
    // so the encoder is the only cause of the failure.
    options.encoderLaunch = [](const std::string&, const std::vector<std::string>&, std::function<void(std::string_view)>) {
        return std::shared_ptr<PublishPipe>();
    };
    options.forwarderLaunch = [](const std::string&, const std::vector<std::string>&) { return std::make_shared<fakes::ScriptedPipe>(); };
    auto session = std::make_shared<SimulcastSession>(plan, options);
    session->start();
    // The session ends by itself; polling before that could miss the failure.
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    EXPECT_EQ(session->health().at("a"), DestinationHealth::down("Program encoder stopped."));
    LiveWatchdogMonitor monitor;
    RecordingNotifier notifier;
    EXPECT_FALSE(monitor.poll(*session, true, 10, &notifier));
    ASSERT_EQ(monitor.state().alerts().size(), 1U);
    EXPECT_EQ(monitor.state().alerts()[0], (LiveWatchdogAlert{"encoder-stopped", "Go Live stopped: ffmpeg did not start", std::nullopt, true}));
    // The monitor ends the earlier notices without removing those already delivered.
    EXPECT_EQ(notifier.ended, std::vector<bool>{false});
    EXPECT_EQ(session->snapshot().encoder.failure, "ffmpeg did not start");
    // Polling the ended session again must not post the same alert twice.
    EXPECT_FALSE(monitor.poll(*session, true, 11, &notifier));
    EXPECT_EQ(notifier.posted.size(), 1U);
}

} // namespace
} // namespace ostrel
