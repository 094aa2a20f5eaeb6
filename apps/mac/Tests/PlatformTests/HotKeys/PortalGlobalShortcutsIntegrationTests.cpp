// The portal's global shortcuts against a stand-in portal on a private bus: what is offered for
// binding, which presses come through, the sessions closed behind each new set, and the sentences
// of a portal without global shortcuts or a desktop that declines them.
#include "Platform/HotKeys/PortalGlobalShortcuts.hpp"

#include "PortalShortcutsStandIn.hpp"
#include "Wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Shortcut = fakes::PortalShortcutsStandIn::Shortcut;

constexpr std::uint32_t f5 = 0xffc2;

const std::vector<HotKeyAction> studioActions {
    {"record", "Start or stop recording", {'r', true, false, true, false}},
    {"hide", "Hide or show the camera bubble", {'h', true, false, true, false}},
    {"pause-prompter", "Pause the prompter", {f5, false, true, false, true}},
};

struct Presses {
    std::mutex mutex;
    std::vector<std::uint32_t> ids;

    HotKeys::Handler handler()
    {
        return [this](std::uint32_t id) {
            std::lock_guard lock(mutex);
            ids.push_back(id);
        };
    }
    std::vector<std::uint32_t> seen()
    {
        std::lock_guard lock(mutex);
        return ids;
    }
};

TEST(PortalGlobalShortcutsIntegrationTests, BindsTheChordsAsPreferredTriggersAndDeliversTheirActivations)
{
    fakes::PortalShortcutsStandIn portal;
    Presses presses;
    std::vector<std::string> closed;
    {
        PortalGlobalShortcuts hotKeys(portal.busAddress());
        ASSERT_TRUE(testing::until([&] { return hotKeys.answered(); }, 5s));
        ASSERT_TRUE(hotKeys.offered());
        EXPECT_EQ(hotKeys.limit(), std::nullopt);
        hotKeys.setHandler(presses.handler());
        const std::vector<std::optional<std::uint32_t>> ids = hotKeys.hold(studioActions);
        ASSERT_EQ(ids.size(), 3u);
        ASSERT_TRUE(ids[0] && ids[1] && ids[2]);

        ASSERT_TRUE(testing::until([&] { return portal.bindings().size() == 1; }, 5s));
        EXPECT_THAT(portal.bindings()[0].shortcuts,
            ElementsAre(Shortcut {"record", "Start or stop recording", "CTRL+SHIFT+r"},
                Shortcut {"hide", "Hide or show the camera bubble", "CTRL+SHIFT+h"},
                Shortcut {"pause-prompter", "Pause the prompter", "ALT+LOGO+F5"}));

        portal.press("hide");
        portal.press("record");
        portal.press("unknown");
        ASSERT_TRUE(testing::until([&] { return presses.seen().size() == 2; }, 5s));
        EXPECT_THAT(presses.seen(), ElementsAre(*ids[1], *ids[0]));

        // A portal binds a session once: a new set closes the old session and binds in a new one.
        const std::string first = portal.bindings()[0].session;
        const std::vector<std::optional<std::uint32_t>> again = hotKeys.hold({studioActions[0]});
        ASSERT_TRUE(testing::until([&] { return portal.bindings().size() == 2; }, 5s));
        EXPECT_THAT(portal.closed(), ElementsAre(first));
        EXPECT_NE(portal.bindings()[1].session, first);
        EXPECT_THAT(portal.bindings()[1].shortcuts, ElementsAre(Shortcut {"record", "Start or stop recording", "CTRL+SHIFT+r"}));
        portal.press("record");
        ASSERT_TRUE(testing::until([&] { return presses.seen().size() == 3; }, 5s));
        EXPECT_EQ(presses.seen().back(), *again[0]);
        closed = {first, portal.bindings()[1].session};
    }
    // The close is sent, not waited for: the portal may hear it a little after the hot keys went.
    EXPECT_TRUE(testing::until([&] { return portal.closed().size() >= closed.size(); }, 10s));
    EXPECT_EQ(portal.closed(), closed) << "the session is closed when the hot keys go";
}

TEST(PortalGlobalShortcutsIntegrationTests, APortalWithoutShortcutsOrADesktopThatDeclinesSaysWhy)
{
    {
        fakes::PortalShortcutsStandIn portal(/*offering=*/false);
        PortalGlobalShortcuts hotKeys(portal.busAddress());
        ASSERT_TRUE(testing::until([&] { return hotKeys.answered(); }, 5s));
        EXPECT_FALSE(hotKeys.offered());
        EXPECT_THAT(hotKeys.hold(studioActions), ElementsAre(std::nullopt, std::nullopt, std::nullopt));
        EXPECT_EQ(hotKeys.limit(), "This desktop's portal offers no global shortcuts, so the record, bubble and "
                                   "prompter chords work only while an Ostrel window has the focus.");
    }
    {
        PortalGlobalShortcuts hotKeys(std::string("unix:path=/nonexistent/bus"));
        ASSERT_TRUE(testing::until([&] { return hotKeys.answered(); }, 5s));
        EXPECT_FALSE(hotKeys.offered()) << "no bus at all reads as no portal";
    }
    fakes::PortalShortcutsStandIn portal;
    portal.declineBinds();
    PortalGlobalShortcuts hotKeys(portal.busAddress());
    (void)hotKeys.hold(studioActions);
    const std::string declined = "The desktop did not bind Ostrel's global shortcuts, so the record, bubble and "
                                 "prompter chords work only while an Ostrel window has the focus.";
    EXPECT_TRUE(testing::until([&] { return hotKeys.limit() == declined; }, 5s)) << hotKeys.limit().value_or("(none)");
}

// A portal that does not answer holds neither the start nor the end of the hot keys: they say the
// desktop does not answer meanwhile, and bind as usual once it answers again.
TEST(PortalGlobalShortcutsIntegrationTests, ADesktopThatDoesNotAnswerHoldsNothingAndIsBoundOnceItAnswers)
{
    using Clock = std::chrono::steady_clock;
    fakes::PortalShortcutsStandIn portal;
    portal.hang();
    const auto started = Clock::now();
    auto hotKeys = std::make_unique<PortalGlobalShortcuts>(portal.busAddress(), 300ms);
    (void)hotKeys->hold(studioActions);
    EXPECT_LT(Clock::now() - started, 1s) << "the start does not wait for the desktop";
    const std::string unanswered = "The desktop does not answer, so the record, bubble and prompter chords work only "
                                   "while an Ostrel window has the focus. Ostrel binds them as soon as it answers.";
    EXPECT_TRUE(testing::until([&] { return hotKeys->limit() == unanswered; }, 10s)) << hotKeys->limit().value_or("(none)");
    EXPECT_FALSE(hotKeys->answered());
    EXPECT_TRUE(portal.bindings().empty());

    portal.answerAgain();
    ASSERT_TRUE(testing::until([&] { return portal.bindings().size() == 1; }, 10s));
    EXPECT_EQ(portal.bindings()[0].shortcuts.size(), 3u);
    EXPECT_TRUE(testing::until([&] { return hotKeys->limit() == std::nullopt; }, 5s)) << hotKeys->limit().value_or("");

    // Hot keys that go while the desktop does not answer go at once, whatever the call time-out.
    portal.hang();
    hotKeys = std::make_unique<PortalGlobalShortcuts>(portal.busAddress());
    (void)hotKeys->hold(studioActions);
    const auto going = Clock::now();
    hotKeys.reset();
    EXPECT_LT(Clock::now() - going, 1s);
}

// A desktop that lets the person pick the keys answers with triggers of its own and may change
// them later; what it bound is what the studio reports, by action.
TEST(PortalGlobalShortcutsIntegrationTests, KeepsTheTriggersTheDesktopBoundAndFollowsItsChanges)
{
    fakes::PortalShortcutsStandIn portal;
    portal.chooseTriggers({{"record", "Ctrl+Alt+R"}, {"hide", "Super+B"}});
    PortalGlobalShortcuts hotKeys(portal.busAddress());
    EXPECT_TRUE(hotKeys.desktopTriggers().empty()) << "nothing bound yet";
    (void)hotKeys.hold(studioActions);
    const std::map<std::string, std::string> bound {
        {"record", "Ctrl+Alt+R"}, {"hide", "Super+B"}, {"pause-prompter", "ALT+LOGO+F5"}};
    ASSERT_TRUE(testing::until([&] { return hotKeys.desktopTriggers() == bound; }, 5s))
        << ::testing::PrintToString(hotKeys.desktopTriggers());

    portal.changeTriggers({{"record", "Ctrl+Alt+Return"}, {"hide", "Super+B"}});
    const std::map<std::string, std::string> changed {{"record", "Ctrl+Alt+Return"}, {"hide", "Super+B"}};
    EXPECT_TRUE(testing::until([&] { return hotKeys.desktopTriggers() == changed; }, 5s))
        << ::testing::PrintToString(hotKeys.desktopTriggers());
}

// Every key beyond the printable ones that a chord may end on is offered by its keyboard-map name.
TEST(PortalGlobalShortcutsIntegrationTests, OffersEveryChordKeyInTheDesktopsTriggerWords)
{
    const std::pair<std::uint32_t, const char*> keys[] = {{0xff0d, "Return"}, {0xff09, "Tab"}, {0xff1b, "Escape"},
        {0xff08, "BackSpace"}, {0xffff, "Delete"}, {0xff63, "Insert"}, {0xff50, "Home"}, {0xff57, "End"},
        {0xff55, "Page_Up"}, {0xff56, "Page_Down"}, {0xff51, "Left"}, {0xff52, "Up"}, {0xff53, "Right"},
        {0xff54, "Down"}, {'/', "slash"}, {0xffc9, "F12"}};
    std::vector<HotKeyAction> actions;
    std::vector<Shortcut> offered;
    for (const auto& [keysym, name] : keys) {
        actions.push_back({name, name, {keysym, true, false, true, false}});
        offered.push_back({name, name, std::string("CTRL+SHIFT+") + name});
    }
    fakes::PortalShortcutsStandIn portal;
    PortalGlobalShortcuts hotKeys(portal.busAddress());
    (void)hotKeys.hold(actions);
    ASSERT_TRUE(testing::until([&] { return portal.bindings().size() == 1; }, 5s));
    EXPECT_EQ(portal.bindings()[0].shortcuts, offered);
}

} // namespace
} // namespace ostrel
