// The live alert banners built offscreen over a broadcast of stand-in pipes: a card per alert,
// Retry only for a destination, Dismiss removing its card at once, the refused-notifications note,
// and text that stays plain.
#include "Kit/KitButton.hpp"
#include "Kit/SettingsLayout.hpp"
#include "Live/SimulcastSession.hpp"
#include "Pages/Live/LiveAlertBanners.hpp"
#include "LiveAlertsRig.hpp"
#include "QtTestApplication.hpp"
#include "Wait.hpp"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel {
namespace {

using testing::render;

// Rows added to a shown view appear at the next turn of the event loop.
QStringList messages(const QWidget& banners)
{
    QApplication::processEvents();
    QStringList shown;
    for (const auto* label : banners.findChildren<QLabel*>("liveAlertMessage"))
        if (label->isVisible())
            shown << label->text();
    return shown;
}

int visible(const QWidget& banners, const char* name)
{
    QApplication::processEvents();
    int count = 0;
    for (const auto* widget : banners.findChildren<QWidget*>(name))
        count += widget->isVisible() ? 1 : 0;
    return count;
}

TEST(LiveAlertBannersTests, ShowsACardPerAlertAndDismissRemovesOnlyItsOwn)
{
    testing::LiveAlertsRig rig;
    rig.background = false;
    auto session = rig.session(/*encoderStarts=*/true, /*refused=*/true);
    const auto controller = rig.begin(session);
    LiveAlertBanners banners(controller);
    render(banners, QSize(420, 0));
    EXPECT_TRUE(messages(banners).isEmpty());

    rig.executor.drain();
    render(banners, QSize(420, 0));
    ASSERT_EQ(messages(banners).size(), 2);
    EXPECT_TRUE(messages(banners)[0].startsWith("r is down. "));
    EXPECT_EQ(messages(banners)[1], "No microphone in this stream.");
    // Only the destination's card offers Retry.
    EXPECT_EQ(visible(banners, "liveAlertRetry"), 1);
    EXPECT_EQ(visible(banners, "liveAlertDismiss"), 2);
    EXPECT_TRUE(banners.findChild<NoteLine*>("liveNotificationsNote")->text().isEmpty());
    const auto dismisses = banners.findChildren<KitButton*>("liveAlertDismiss");
    const auto microphone = std::find_if(dismisses.begin(), dismisses.end(),
        [](const KitButton* button) { return button->accessibleName() == "Dismiss: No microphone in this stream."; });
    ASSERT_NE(microphone, dismisses.end());

    QTest::mouseClick(*microphone, Qt::LeftButton, {}, (*microphone)->rect().center());
    QApplication::processEvents();
    ASSERT_EQ(messages(banners).size(), 1);
    EXPECT_TRUE(messages(banners)[0].startsWith("r is down. "));
    rig.poll();
    EXPECT_EQ(messages(banners).size(), 1);
    rig.stop(session);
    EXPECT_TRUE(messages(banners).isEmpty());
}

TEST(LiveAlertBannersTests, RefusedNotificationsShowTheAmberNoteAndMessagesStayPlain)
{
    testing::LiveAlertsRig rig;
    rig.notifications.setRefusing(true);
    auto session = rig.session(/*encoderStarts=*/false);
    ASSERT_TRUE(testing::until([&] { return !session->isRunning(); }, std::chrono::seconds(5)));
    const auto controller = rig.begin(session);
    LiveAlertBanners banners(controller);
    rig.executor.drain();
    render(banners, QSize(300, 0));
    const auto* note = banners.findChild<NoteLine*>("liveNotificationsNote");
    EXPECT_EQ(note->text(), "Live notifications are off. Alerts still appear in Live.");
    EXPECT_TRUE(note->isVisible());
    // The stop alert has no destination: Dismiss only.
    EXPECT_EQ(visible(banners, "liveAlertRetry"), 0);
    const auto* message = banners.findChild<QLabel*>("liveAlertMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_TRUE(message->wordWrap());
    EXPECT_EQ(message->text(), "Go Live stopped: ffmpeg did not start");
    testing::saveScreenshot(render(banners, QSize(300, 0)), "live-alert-banners");
}

} // namespace
} // namespace ostrel
