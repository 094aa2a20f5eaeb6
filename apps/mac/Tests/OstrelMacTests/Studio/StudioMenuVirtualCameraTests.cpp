// Which window the virtual camera shows: the focused one while the switch delivers, a new feed on a
// new output each time it moves, nothing once the switch or the window is gone.
#include "Controllers/StudioMenu.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Composite/Compositor.hpp"
#include "StudioRig.hpp"
#include "VirtualCamera/VirtualCameraInstaller.hpp"
#include "VirtualCamera/VirtualCameraOutput.hpp"
#include "VirtualCamera/VirtualCameraSettings.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// The service manager of a machine without the service: a look finds nothing installed (or what
// `found` says), and an install completes at once (or as `activated` says, or, without `answers`,
// when the test says so).
class InstallingRunner final : public VirtualCameraRequestRunner {
public:
    void run(VirtualCameraRequest request, std::function<void(VirtualCameraRequestEvent)> event) override
    {
        requests.push_back(request);
        if (request == VirtualCameraRequest::inspect)
            event(found);
        else if (answers)
            event(VirtualCameraRequestEvent {activated});
        else
            pending = std::move(event);
    }
    bool answers = true;
    VirtualCameraRequestEvent found {VirtualCameraRequestEvent::Kind::found};
    // needsApproval: the service runs, but no v4l2loopback device is there for call apps.
    VirtualCameraRequestEvent::Kind activated = VirtualCameraRequestEvent::Kind::completed;
    std::function<void(VirtualCameraRequestEvent)> pending;
    std::vector<VirtualCameraRequest> requests;
};

class QuietOutput final : public VirtualCameraOutput {
public:
    void start() override {}
    void stop() override {}
    bool hasSpace() override { return true; }
    bool enqueue(const MediaSample&) override { return true; }
};

struct VirtualCameraRig {
    testing::StudioRig rig;
    std::shared_ptr<InstallingRunner> runner = std::make_shared<InstallingRunner>();
    VirtualCameraSettings settings {rig.defaults,
        std::make_shared<VirtualCameraInstaller>(true, "/opt/ostrel/OstrelMac", VirtualCameraVersion {"1", "1"}, runner)};
    int outputs = 0;
    StudioMenu menu {services()};
    WindowStudio a = rig.window();
    WindowStudio b = rig.window();

    StudioMenu::Services services()
    {
        StudioMenu::Services made = rig.services();
        made.virtualCamera = &settings;
        made.makeVirtualCameraOutput = [this] {
            ++outputs;
            return std::make_shared<QuietOutput>();
        };
        return made;
    }
};

TEST(StudioMenuVirtualCameraTests, TheFocusedWindowDeliversAndDeliveryMovesWithTheFocus)
{
    VirtualCameraRig vc;
    vc.menu.attach("A", vc.a);
    vc.menu.attach("B", vc.b);
    EXPECT_FALSE(vc.menu.virtualCamera().window()) << "the switch is off";
    EXPECT_EQ(vc.runner->requests.size(), 1u) << "one look at the service, however many windows attach";

    vc.settings.setEnabled(true);
    EXPECT_EQ(vc.menu.virtualCamera().window(), std::optional<std::string>("A"));
    EXPECT_TRUE(vc.a.preview->compositor().isVirtualCameraRunning());
    EXPECT_EQ(vc.outputs, 1);

    vc.menu.focus("A");
    EXPECT_EQ(vc.outputs, 1) << "focusing the delivering window makes no new feed";
    vc.menu.focus("B");
    EXPECT_EQ(vc.menu.virtualCamera().window(), std::optional<std::string>("B"));
    EXPECT_FALSE(vc.a.preview->compositor().isVirtualCameraRunning());
    EXPECT_TRUE(vc.b.preview->compositor().isVirtualCameraRunning());
    EXPECT_EQ(vc.outputs, 2);

    vc.menu.detach("B");
    EXPECT_FALSE(vc.b.preview->compositor().isVirtualCameraRunning());
    EXPECT_EQ(vc.menu.virtualCamera().window(), std::optional<std::string>("A")) << "the window focused next delivers";
    EXPECT_EQ(vc.outputs, 3);

    vc.settings.setEnabled(false);
    EXPECT_FALSE(vc.menu.virtualCamera().window());
    EXPECT_FALSE(vc.a.preview->compositor().isVirtualCameraRunning());
}

TEST(StudioMenuVirtualCameraTests, DeliveryWaitsForTheInstallAndStartsWhenItFinishes)
{
    VirtualCameraRig vc;
    vc.runner->answers = false;
    vc.menu.attach("A", vc.a);
    vc.settings.setEnabled(true);
    EXPECT_FALSE(vc.menu.virtualCamera().window()) << "no feed while the service is not installed";
    ASSERT_TRUE(vc.runner->pending);
    vc.runner->pending(VirtualCameraRequestEvent {VirtualCameraRequestEvent::Kind::completed});
    EXPECT_EQ(vc.menu.virtualCamera().window(), std::optional<std::string>("A"));
}

// Without the v4l2loopback module the service still runs and relays to the readers of its socket,
// so the program picture goes to it: right after the install, and when a look finds it so.
TEST(StudioMenuVirtualCameraTests, TheRunningServiceIsDeliveredToWhileTheCameraModuleIsMissing)
{
    for (const bool installedEarlier : {false, true}) {
        SCOPED_TRACE(installedEarlier ? "found at the start" : "just installed");
        VirtualCameraRig vc;
        vc.runner->activated = VirtualCameraRequestEvent::Kind::needsApproval;
        vc.runner->found.enabled = installedEarlier;
        vc.runner->found.awaitingApproval = installedEarlier;
        vc.runner->found.version = VirtualCameraVersion {"1", "1"};
        vc.menu.attach("A", vc.a);
        vc.settings.setEnabled(true);
        EXPECT_EQ(vc.settings.installer().state().kind(), VirtualCameraInstallState::Kind::needsApproval);
        EXPECT_EQ(vc.menu.virtualCamera().window(), std::optional<std::string>("A"));
        EXPECT_TRUE(vc.a.preview->compositor().isVirtualCameraRunning());
        EXPECT_EQ(vc.runner->requests.back(), installedEarlier ? VirtualCameraRequest::inspect : VirtualCameraRequest::activate)
            << "a running service is not installed again";
    }
}

} // namespace
} // namespace ostrel
