/*
 * Drives the alerts of live sessions through a rig that supplies the executor, the timer and the
 * notification service, so each poll happens when the test asks for it. A controller begun for a
 * session polls its state, keeps the alert list in its monitor and posts notifications through its
 * notifier while the studio is in the background. Answers travel back by the notifier's route and
 * end up as entries in the rig's calls. Queued work must be drained before its results are
 * checked.
 */
#include "Live/LiveAlerts.hpp"

#include "Live/FreedesktopLiveNotifier.hpp"
#include "Live/SimulcastSession.hpp"

#include "LiveAlertsRig.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace ostrel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Studio = testing::LiveAlertsRig;

TEST(LiveAlerts, OneControllerPerSessionNotifiesOnlyInTheBackground)
{
    Studio studio;
    studio.background = false;
    auto session = studio.session();
    const auto controller = studio.begin(session);
    int redraws = 0;
    controller->addObserver([&] { ++redraws; });
    // Beginning the same session again returns the existing controller, so the session is not
    // polled twice.
    EXPECT_EQ(studio.begin(session), controller);
    studio.executor.drain();
    // One pending timer is the next poll; two would mean that a second loop had started.
    EXPECT_EQ(studio.timer.pending(), 1u);
    ASSERT_EQ(controller->monitor().state().alerts().size(), 1u);
    EXPECT_EQ(controller->monitor().state().alerts()[0].id, "no-microphone");
    // The alert is in the list while the studio is in front, but no notification goes out for it.
    EXPECT_THAT(studio.notifications.posted(), IsEmpty());
    EXPECT_GE(redraws, 1);

    studio.background = true;
    // The alert already existed before the switch to the background; the next poll still posts it.
    studio.poll();
    ASSERT_EQ(studio.notifications.posted().size(), 1u);
    const auto posted = studio.notifications.posted()[0];
    const std::string route = controller->notifier()->route();
    // The route in front of the alert id keeps equal alerts of different sessions apart.
    EXPECT_EQ(posted.identifier, route + ":no-microphone");
    EXPECT_EQ(posted.title, "Ostrel Live");
    EXPECT_EQ(posted.body, "No microphone in this stream.");
    EXPECT_THAT(posted.actions, ElementsAre(DesktopNotificationAction {"show", "Show Live"}));
    EXPECT_EQ(posted.userInfo,
        (std::map<std::string, std::string> {
            {"category", "live-show"}, {"destination", ""}, {"restartLive", "false"}, {"route", route}}));
    EXPECT_EQ(studio.timer.pending(), 1u);

    controller->dismiss("no-microphone");
    EXPECT_THAT(controller->monitor().state().alerts(), IsEmpty());
    // The session still has no microphone, so this poll shows that a dismissed alert does not come
    // back.
    studio.poll();
    EXPECT_THAT(controller->monitor().state().alerts(), IsEmpty());
    studio.stop(session);
}

TEST(LiveAlerts, CleanStopEndsTheLoopAndClosesOnlyThisSessionsNotifications)
{
    Studio studio;
    auto first = studio.session();
    auto second = studio.session();
    const auto one = studio.begin(first);
    const auto two = studio.begin(second);
    studio.executor.drain();
    // Both sessions raise the same alert, and the two notifications live side by side because
    // their routes differ.
    ASSERT_EQ(studio.notifications.delivered().size(), 2u);

    first->stop();
    // The stop is noticed by the next poll, which then ends the loop and cleans up.
    studio.poll();
    EXPECT_FALSE(one->isPolling());
    // The lookup by session and the route registration must both be gone, or a late answer could
    // still reach the ended session.
    EXPECT_EQ(LiveAlerts::of(first.get()), nullptr);
    EXPECT_TRUE(one->notifier()->ended());
    EXPECT_FALSE(FreedesktopLiveNotifier::isRegistered(one->notifier()->route()));
    ASSERT_EQ(studio.notifications.delivered().size(), 1u);
    EXPECT_EQ(studio.notifications.delivered()[0].identifier, two->notifier()->route() + ":no-microphone");
    // The timer that is left belongs to the second session.
    EXPECT_EQ(studio.timer.pending(), 1u);

    studio.stop(second);
    EXPECT_THAT(studio.notifications.delivered(), IsEmpty());
    EXPECT_EQ(studio.timer.pending(), 0u);
}

TEST(LiveAlerts, RetryOnTheStopNotificationRestartsOnceAndTheRouteIsGone)
{
    Studio studio;
    auto session = studio.session(/*encoderStarts=*/false);
    // Waits for the failed start to take effect, so that the first poll already finds a stopped
    // session.
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    const auto controller = studio.begin(session);
    studio.executor.drain();
    ASSERT_EQ(studio.notifications.posted().size(), 1u);
    const auto stop = studio.notifications.posted()[0];
    EXPECT_EQ(stop.body, "Go Live stopped: ffmpeg did not start");
    EXPECT_EQ(stop.userInfo.at("category"), "live-retry");
    EXPECT_EQ(stop.userInfo.at("restartLive"), "true");
    // A terminal alert ends the polling by itself, without a call to stop the session.
    EXPECT_TRUE(controller->notifier()->terminal());
    EXPECT_FALSE(controller->isPolling());
    // The banner keeps the last list after the loop ended.
    ASSERT_EQ(controller->monitor().state().alerts().size(), 1u);

    EXPECT_TRUE(studio.notifications.respond(stop.identifier, "retry"));
    studio.executor.drain();
    // The order matters here: the studio is brought forward and shown before the restart.
    EXPECT_THAT(studio.calls, ElementsAre("activate", "show", "restart"));
    EXPECT_THAT(studio.notifications.delivered(), IsEmpty());
    // The route was used up by the first answer, so neither a second retry nor a show adds a call.
    FreedesktopLiveNotifier::handle("retry", controller->notifier()->route(), "", true);
    FreedesktopLiveNotifier::handle("show", controller->notifier()->route(), "", false);
    EXPECT_EQ(studio.calls.size(), 3u);
}

TEST(LiveAlerts, AnswersRouteToShowOrToTheDestinationRetry)
{
    Studio studio;
    auto session = studio.session(/*encoderStarts=*/true, /*refused=*/true);
    const auto controller = studio.begin(session);
    studio.executor.drain();
    const auto posted = studio.notifications.posted();
    // Other alerts may be posted as well, so the one for destination r is found by the end of its
    // identifier.
    const auto down = std::find_if(posted.begin(), posted.end(),
        [](const DesktopNotification& notification) { return notification.identifier.ends_with(":down:r"); });
    ASSERT_NE(down, posted.end());
    EXPECT_THAT(down->actions, ElementsAre(DesktopNotificationAction {"retry", "Retry"},
                                   DesktopNotificationAction {"show", "Show Live"}));
    EXPECT_EQ(down->userInfo.at("destination"), "r");
    EXPECT_EQ(down->userInfo.at("category"), "live-retry");

    // A destination retry while on air leaves the studio in the background.
    ASSERT_TRUE(studio.notifications.respond(down->identifier, "retry"));
    studio.executor.drain();
    EXPECT_THAT(studio.calls, IsEmpty());
    ASSERT_TRUE(studio.notifications.respond(down->identifier, DesktopNotifications::defaultAction));
    // Closing a notification is an answer too, but it adds nothing: the two calls below come from
    // the default action.
    ASSERT_TRUE(studio.notifications.respond(down->identifier, "dismissed"));
    studio.executor.drain();
    EXPECT_THAT(studio.calls, ElementsAre("activate", "show"));
    // An unknown route is ignored without an error.
    FreedesktopLiveNotifier::handle("show", "not-a-route", "", false);
    EXPECT_EQ(studio.calls.size(), 2u);
    studio.stop(session);
}

TEST(LiveAlerts, RefusedNotificationsPostNothingAndAreRemembered)
{
    Studio studio;
    studio.notifications.setRefusing(true);
    auto session = studio.session();
    const auto controller = studio.begin(session);
    studio.executor.drain();
    EXPECT_TRUE(controller->notifier()->denied());
    // The refusal is stored in the defaults and not just in this notifier.
    EXPECT_EQ(studio.defaults.value(FreedesktopLiveNotifier::deniedKey), nlohmann::json(true));
    EXPECT_THAT(studio.notifications.posted(), IsEmpty());
    // The alert still reaches the list, so a refusal costs only the desktop notification.
    EXPECT_EQ(controller->monitor().state().alerts().size(), 1u);
    studio.stop(session);
}

} // namespace
} // namespace ostrel
