// The go-live page's state over a studio of fakes and broadcasts of stand-in pipes: the move of
// the older destination, a damaged destinations file and its repair, the on-air clock across a
// page switch, the controller's change counter, and a stream that ends by itself.
#include "Composite/Compositor.hpp"
#include "Live/Chat/LiveChatStore.hpp"
#include "Live/Chat/ChatSession.hpp"
#include "Live/StreamPresetEdit.hpp"
#include "Pages/Live/GoLivePageModel.hpp"
#include "Platform/Keychain/FakeKeychain.hpp"
#include "Platform/Network/FakeNetworkProbe.hpp"
#include "LiveAlertsRig.hpp"
#include "QtTestApplication.hpp"
#include "StudioRig.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;

struct Page {
    testing::StudioRig rig;
    WindowStudio studio = rig.window();
    StudioMenu menu {rig.services()};
    FakeKeychain keychain;
    FakeNetworkProbe probe;
    LiveChatStore chats {[this](const std::filesystem::path&) {
        return std::make_shared<ChatSession>(nullptr, rig.main);
    }};
    std::chrono::steady_clock::time_point clock {std::chrono::seconds(1000)};

    Page() { menu.attach("A", studio); }

    std::unique_ptr<GoLivePageModel> model()
    {
        return std::make_unique<GoLivePageModel>(studio, "A",
            GoLivePageModel::Services {menu.captures(), menu.looks(), menu.pages(), menu, chats, keychain, FileManager::standard(), TestHome::path(),
                [this] { return clock; }, rig.defaults, rig.background, rig.main, probe, {}, {},
                std::chrono::milliseconds(20000), rig.notifications, nullptr, nullptr, {}});
    }
    std::filesystem::path presets() const { return TestHome::path() / ".ostrel" / "stream-presets.json"; }
};

TEST(GoLivePageModelTests, MovesTheOlderDestinationOnceAndShowsADamagedFileUntilRepaired)
{
    Page page;
    testing::writeText(TestHome::path() / ".ostrel" / "live-endpoint.json", R"({"url":"rtmp://live.example.com/app"})");
    page.keychain.write("live-stream-key", "legacykey1");
    auto model = page.model();
    model->show();
    page.rig.settle();
    ASSERT_EQ(model->presets().size(), 1u);
    EXPECT_EQ(model->presets()[0].name, "live.example.com");
    EXPECT_EQ(page.keychain.read("live-stream-key." + model->presets()[0].id), "legacykey1");
    EXPECT_EQ(page.keychain.read("live-stream-key"), std::nullopt);
    EXPECT_EQ(model->liveLabel(), "Idle");
    EXPECT_TRUE(model->presetProblem().empty());

    const std::string damaged = "{ not json";
    testing::writeText(page.presets(), damaged);
    // Read again only every 8th pass.
    for (int pass = 1; pass < GoLivePageModel::reloadEvery; ++pass)
        model->refreshPass();
    page.rig.settle();
    EXPECT_EQ(model->presets().size(), 1u);
    model->refreshPass();
    page.rig.settle();
    EXPECT_TRUE(model->presets().empty());
    EXPECT_FALSE(model->presetProblem().empty());
    EXPECT_EQ(testing::readText(page.presets()), damaged);

    std::filesystem::remove(page.presets());
    (void)StreamPresetEdit::save(page.presets(), "B", "rtmp://b.example/app");
    model->reload();
    EXPECT_EQ(model->presets().size(), 1u);
    EXPECT_TRUE(model->presetProblem().empty());
    model->leave();
}

TEST(GoLivePageModelTests, TheOnAirClockSurvivesAPageSwitchAndTheCounterRisesOnce)
{
    Page page;
    testing::LiveAlertsRig live;
    auto session = live.session();
    Compositor& compositor = page.studio.preview->compositor();
    ASSERT_EQ(compositor.startPublishing(session), "");

    auto first = page.model();
    first->show();
    EXPECT_EQ(first->liveSince(), page.clock);
    EXPECT_EQ(first->liveLabel(), compositor.publishLabel());
    EXPECT_EQ(first->destinationHealth().size(), 1u);
    const auto afterStart = page.menu.tick();
    first->refreshPass();
    EXPECT_EQ(page.menu.tick(), afterStart);
    first->leave();
    first.reset();

    // Another page, then back: the clock keeps the session's start.
    page.clock += std::chrono::seconds(30);
    auto second = page.model();
    second->show();
    EXPECT_EQ(second->liveSince(), page.clock - std::chrono::seconds(30));

    // The stream ends by itself without a live take: Idle, the clock gone, its reason shown.
    session->stop();
    const auto before = page.menu.tick();
    second->refreshPass();
    // The controller's counter rises once for the change, not at every pass.
    EXPECT_EQ(page.menu.tick(), before + 1);
    second->refreshPass();
    EXPECT_EQ(page.menu.tick(), before + 1);
    EXPECT_EQ(second->liveLabel(), "Idle");
    EXPECT_EQ(second->liveSince(), std::nullopt);
    EXPECT_FALSE(compositor.isPublishing());
    second->leave();
}

} // namespace
} // namespace ostrel
