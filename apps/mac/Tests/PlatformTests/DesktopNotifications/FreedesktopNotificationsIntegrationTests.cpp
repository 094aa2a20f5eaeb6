#include "Platform/DesktopNotifications/FreedesktopNotifications.hpp"

#include "NotificationServerStandIn.hpp"
#include "TestHome.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace ostrel {
namespace {

using fakes::NotificationServerStandIn;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Upper limit for one wait; a condition that is met sooner lets the test go on.
constexpr auto deadline = std::chrono::seconds(10);

// Summary, actions and info are the same for each alert, so the tests tell notifications apart by
// identifier and body alone.
DesktopNotification alert(const std::string& identifier, const std::string& body)
{
    return {identifier, "Ostrel Live", body, {{"retry", "Retry"}, {"show", "Show Live"}},
        {{"route", "R"}, {"destination", "a"}}};
}

// What the server answered, seen from the thread the backend calls back on.
struct Answers {
    std::mutex mutex;
    std::vector<DesktopNotificationResponse> responses;
    void add(const DesktopNotificationResponse& response)
    {
        const std::lock_guard lock(mutex);
        responses.push_back(response);
    }
    // Returns a copy made under the lock, so the caller can inspect it while further answers
    // arrive.
    std::vector<DesktopNotificationResponse> all()
    {
        const std::lock_guard lock(mutex);
        return responses;
    }
};

TEST(FreedesktopNotificationsIntegrationTests, ShowsReplacesAnswersAndClosesByIdentifier)
{
    NotificationServerStandIn server;
    FreedesktopNotifications notifications(server.busAddress());
    // -1 stands for no answer yet, which keeps a refusal (0) distinct from a callback that has not
    // run.
    std::atomic<int> granted = -1;
    notifications.authorize([&](bool answer) { granted = answer ? 1 : 0; });
    ASSERT_TRUE(testing::until([&] { return granted != -1; }, deadline));
    EXPECT_EQ(granted, 1);

    Answers answers;
    notifications.setResponseHandler([&](const DesktopNotificationResponse& response) { answers.add(response); });
    notifications.post(alert("R:down:a", "A is down."));
    notifications.post(alert("R:silent", "Silent."));
    ASSERT_TRUE(testing::until([&] { return server.open().size() == 2; }, deadline));
    const auto first = server.shown().front();
    EXPECT_EQ(first.summary, "Ostrel Live");
    EXPECT_EQ(first.body, "A is down.");
    // Actions travel as a flat list of key and label pairs. The backend puts "default" with an
    // empty label in front of the two that the alert names.
    EXPECT_THAT(first.actions, ElementsAre("default", "", "retry", "Retry", "show", "Show Live"));

    // A repeat under the same identifier replaces the one shown instead of stacking a second.
    notifications.post(alert("R:down:a", "A is down again."));
    ASSERT_TRUE(testing::until([&] { return server.shown().size() == 3; }, deadline));
    EXPECT_EQ(server.shown().back().replacesID, first.id);
    EXPECT_EQ(server.open().size(), 2u);

    // Both clicks go to the id of the first showing, which the replacement kept. The answers must
    // carry the caller's identifier and info rather than that id.
    server.click(first.id, "retry");
    server.click(first.id, "default");
    ASSERT_TRUE(testing::until([&] { return answers.all().size() == 2; }, deadline));
    const std::map<std::string, std::string> info {{"route", "R"}, {"destination", "a"}};
    EXPECT_THAT(answers.all(), ElementsAre(DesktopNotificationResponse {"retry", "R:down:a", info},
                                   DesktopNotificationResponse {"default", "R:down:a", info}));

    // The unknown identifier must be passed over: one notification closes and "R:silent" stays.
    notifications.remove({"R:down:a", "unknown"});
    ASSERT_TRUE(testing::until([&] { return server.open().size() == 1; }, deadline));
    EXPECT_THAT(server.closed(), ElementsAre(first.id));
    ASSERT_EQ(notifications.delivered().size(), 1u);
    EXPECT_EQ(notifications.delivered().front().identifier, "R:silent");
}

TEST(FreedesktopNotificationsIntegrationTests, ARepeatPostedBeforeTheServerAnsweredStillReplaces)
{
    NotificationServerStandIn server;
    FreedesktopNotifications notifications(server.busAddress());
    notifications.post(alert("R:down:a", "A is down."));
    notifications.post(alert("R:down:a", "A is down again."));
    notifications.post(alert("R:down:a", "A is down for the third time."));
    // Waits for the last body rather than for three showings, because repeats posted this quickly
    // may reach the server as fewer than three.
    ASSERT_TRUE(testing::until([&] {
        const auto shown = server.shown();
        return !shown.empty() && shown.back().body == "A is down for the third time.";
    }, deadline));
    const auto shown = server.shown();
    ASSERT_LE(shown.size(), 3u);
    // Starts at 1 because the first showing has nothing to replace. The later ones must name its
    // id, even though they were posted before that id was known.
    for (std::size_t index = 1; index < shown.size(); ++index)
        EXPECT_EQ(shown[index].replacesID, shown.front().id);
    EXPECT_EQ(server.open().size(), 1u);
    ASSERT_EQ(notifications.delivered().size(), 1u);
    EXPECT_EQ(notifications.delivered().front().body, "A is down for the third time.");
}

TEST(FreedesktopNotificationsIntegrationTests, ForgetsWhatTheServerClosedAndRefusesWithoutServer)
{
    {
        NotificationServerStandIn server;
        FreedesktopNotifications notifications(server.busAddress());
        notifications.post(alert("R:silent", "Silent."));
        ASSERT_TRUE(testing::until([&] { return server.open().size() == 1; }, deadline));
        server.dismiss(server.open().front().id);
        EXPECT_TRUE(testing::until([&] { return notifications.delivered().empty(); }, deadline));
    }
    // Here the bus exists but no notification server is on it, so authorization must answer false
    // rather than leave the caller waiting.
    NotificationServerStandIn bus(/*serving=*/false);
    FreedesktopNotifications notifications(bus.busAddress());
    std::atomic<int> granted = -1;
    notifications.authorize([&](bool answer) { granted = answer ? 1 : 0; });
    ASSERT_TRUE(testing::until([&] { return granted != -1; }, deadline));
    EXPECT_EQ(granted, 0);
    notifications.post(alert("R:silent", "Silent."));
    EXPECT_TRUE(testing::until([&] { return notifications.delivered().empty(); }, deadline));

    FreedesktopNotifications nowhere(std::string("unix:path=/nonexistent/bus"));
    // Without this reset the 0 from the previous refusal would end the next wait before the new
    // callback had run.
    granted = -1;
    nowhere.authorize([&](bool answer) { granted = answer ? 1 : 0; });
    ASSERT_TRUE(testing::until([&] { return granted != -1; }, deadline));
    EXPECT_EQ(granted, 0);
}

} // namespace
} // namespace ostrel
