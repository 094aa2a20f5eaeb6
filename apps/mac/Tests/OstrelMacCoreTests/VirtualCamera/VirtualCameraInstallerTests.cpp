/*
 * Checks how the installer turns runner events into a state and its sentence, and how the settings
 * switch drives the installer. Requests go from the installer to a scripted runner, which keeps
 * each callback until the test answers it, so answers can come late, out of order or more than
 * once. Case by case the tests fix which request is sent, which is refused and which answer is
 * ignored because a newer request took over. The settings tests add the stored switch value, which
 * has to agree with what the installer managed to do.
 */
#include "VirtualCamera/VirtualCameraInstaller.hpp"
#include "VirtualCamera/VirtualCameraSettings.hpp"

#include "Platform/UserDefaults/FakeUserDefaults.hpp"
#include "TestHome.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace ostrel {
namespace {

using Event = VirtualCameraRequestEvent;
using Kind = VirtualCameraInstallState::Kind;

// Keeps each request's callback so the test answers it.
class ScriptedRunner final : public VirtualCameraRequestRunner {
public:
    // Nothing is answered here, so the installer stays in its in-between state until the test
    // calls answer. Both vectors grow together: requests[i] is the request that answers[i] belongs
    // to.
    void run(VirtualCameraRequest request, std::function<void(Event)> event) override
    {
        requests.push_back(request);
        answers.push_back(std::move(event));
    }
    // A negative index picks the newest request. Callbacks are kept after use, so one request can
    // get needsApproval first and completed later. With no request made, at() throws.
    void answer(Event event, int which = -1) { answers.at(which < 0 ? answers.size() - 1 : static_cast<std::size_t>(which))(event); }
    std::vector<VirtualCameraRequest> requests;
    std::vector<std::function<void(Event)>> answers;
};

// Builds the answer to an inspection. The three flags are all bool, so their order matters at each
// call: enabled, awaiting approval, removing. No version stands for nothing installed.
Event found(bool enabled, bool awaiting, bool removing, std::optional<VirtualCameraVersion> version)
{
    Event event {Event::Kind::found};
    event.enabled = enabled;
    event.awaitingApproval = awaiting;
    event.removing = removing;
    event.version = std::move(version);
    return event;
}

// The version the application brings along; the tests use 6 / 1.1 as the differing installed one.
const VirtualCameraVersion current {"7", "1.2"};
const std::filesystem::path installed = "/opt/ostrel/OstrelMac";

TEST(VirtualCameraInstaller, InstallsWaitsForTheCameraAndCompletes)
{
    auto runner = std::make_shared<ScriptedRunner>();
    VirtualCameraInstaller installer(true, installed, current, runner);
    EXPECT_EQ(installer.state().text(), "Install Ostrel Camera to use the program picture in call apps.");
    installer.install();
    EXPECT_EQ(installer.state().text(), "Installing Ostrel Camera for this user.");
    EXPECT_TRUE(installer.activationOutstanding());
    runner->answer(Event {Event::Kind::needsApproval});
    EXPECT_EQ(installer.state().text(),
        "Load v4l2loopback with the card label \u201cOstrel Camera\u201d so call apps can see it (see the README).");
    // needsApproval does not end the activation, so neither of these two calls may reach the
    // runner.
    installer.refresh();
    installer.install();
    EXPECT_EQ(runner->requests.size(), 1U) << "refused while the activation is outstanding";
    // This goes to the same callback that already took needsApproval: one request may report
    // several events.
    runner->answer(Event {Event::Kind::completed});
    EXPECT_EQ(installer.state().kind(), Kind::installed);
    EXPECT_FALSE(installer.activationOutstanding());
    EXPECT_FALSE(installer.needsUpdate());
}

TEST(VirtualCameraInstaller, InspectionsDecideStateAndUpdate)
{
    struct Case {
        const char* label;
        Event event;
        Kind kind;
        bool needsUpdate;
    };
    // The flags rank: removing and awaiting each override enabled, which is true in both of those
    // rows. Only the first row differs from version 7 / 1.2, and only it asks for an update.
    const Case cases[] = {
        {"another version", found(true, false, false, VirtualCameraVersion {"6", "1.1"}), Kind::installed, true},
        {"the same version", found(true, false, false, current), Kind::installed, false},
        {"uninstalling wins", found(true, false, true, current), Kind::restartRequired, false},
        {"waiting for the camera", found(true, true, false, current), Kind::needsApproval, false},
        {"nothing installed", found(false, false, false, std::nullopt), Kind::notInstalled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto runner = std::make_shared<ScriptedRunner>();
        VirtualCameraInstaller installer(true, installed, current, runner);
        installer.refresh();
        runner->answer(c.event);
        EXPECT_EQ(installer.state().kind(), c.kind);
        EXPECT_EQ(installer.needsUpdate(), c.needsUpdate);
    }
}

TEST(VirtualCameraInstaller, RefusesOutsideItsPlaceAndIgnoresSupersededAnswers)
{
    auto runner = std::make_shared<ScriptedRunner>();
    VirtualCameraInstaller temporary(true, "/tmp/unpacked/OstrelMac", current, runner);
    temporary.install();
    EXPECT_EQ(temporary.state().text(), "Move Ostrel out of the temporary folder, then try again.");
    temporary.refresh();
    // One entry in the list shows two things: the inspection went out, and the refused install
    // before it never reached the runner.
    EXPECT_EQ(runner->requests, (std::vector {VirtualCameraRequest::inspect})) << "inspecting is still allowed";

    VirtualCameraInstaller unbundled(false, installed, std::nullopt, runner);
    unbundled.refresh();
    EXPECT_EQ(unbundled.state().text(), "This build of Ostrel does not include Ostrel Camera.");

    auto second = std::make_shared<ScriptedRunner>();
    VirtualCameraInstaller installer(true, installed, current, second);
    installer.install();
    installer.remove();
    EXPECT_EQ(second->requests.size(), 1U) << "no removal while installing";
    second->answer(Event {Event::Kind::needsApproval}, 0);
    // The same call was refused two lines up. Once the activation merely waits for approval, a
    // removal may replace it, and it becomes request 1 beside activation 0.
    installer.remove();
    EXPECT_EQ(installer.state().text(), "Removing Ostrel Camera.");
    second->answer(Event {Event::Kind::completed}, 0);
    EXPECT_EQ(installer.state().kind(), Kind::removing) << "the waiting activation's answer is ignored";
    second->answer(Event {Event::Kind::restartRequired}, 1);
    EXPECT_EQ(installer.state().text(), "Log out and back in to finish removing Ostrel Camera.");

    Event failed {Event::Kind::failed};
    failed.reason = "Unit file ostrel-camera.service does not exist.";
    // A finished removal that still needs a new login does not block another install; the failure
    // below answers this third request.
    installer.install();
    second->answer(failed);
    EXPECT_EQ(installer.state().text(), "Ostrel Camera could not be installed. Unit file ostrel-camera.service does not exist.");
    EXPECT_EQ(VirtualCameraInstallState::failure("").text(), "Ostrel Camera could not be installed. Try again.");
}

TEST(VirtualCameraInstaller, RequestsMadeBeforeTheVersionCameGoOutAfterItInOrder)
{
    auto runner = std::make_shared<ScriptedRunner>();
    // The bundled version is not known yet at construction. Until bundledVersionRead brings it,
    // requests are held back, though the state already changes.
    VirtualCameraInstaller installer(true, installed, VirtualCameraInstaller::VersionToCome {}, runner);
    installer.refresh();
    installer.install();
    EXPECT_EQ(installer.state().text(), "Installing Ostrel Camera for this user.") << "the state moves at once";
    EXPECT_TRUE(runner->requests.empty()) << "nothing reaches the runner before the version";

    installer.bundledVersionRead(current);
    EXPECT_EQ(runner->requests, (std::vector {VirtualCameraRequest::inspect, VirtualCameraRequest::activate}));
    // Index 0 is the inspection. Were its answer used, nothing installed would replace the
    // installing state of the newer activation.
    runner->answer(found(false, false, false, std::nullopt), 0);
    EXPECT_EQ(installer.state().kind(), Kind::installing) << "the superseded inspection is ignored";
    runner->answer(Event {Event::Kind::completed}, 1);
    EXPECT_EQ(installer.state().kind(), Kind::installed);

    installer.refresh();
    runner->answer(found(true, false, false, VirtualCameraVersion {"6", "1.1"}));
    EXPECT_TRUE(installer.needsUpdate()) << "the version that came is the one compared";
    // A reading without a version must not wipe the first one: 6 / 1.1 is still compared with 7 /
    // 1.2 below.
    installer.bundledVersionRead(std::nullopt);
    installer.refresh();
    runner->answer(found(true, false, false, VirtualCameraVersion {"6", "1.1"}));
    EXPECT_TRUE(installer.needsUpdate()) << "a second reading changes nothing";
}

TEST(VirtualCameraSettings, TheSwitchInstallsUpdatesAndDecidesDelivery)
{
    FakeUserDefaults defaults;
    auto runner = std::make_shared<ScriptedRunner>();
    auto installer = std::make_shared<VirtualCameraInstaller>(true, installed, current, runner);
    VirtualCameraSettings settings(defaults, installer);
    int changes = 0;
    settings.setOnChange([&] { ++changes; });
    EXPECT_FALSE(settings.enabled());
    EXPECT_FALSE(settings.deliversFrames());
    EXPECT_TRUE(runner->requests.empty()) << "nothing is asked at start";

    // One call does two things: it stores the choice and, as the camera is not installed, asks for
    // the activation.
    settings.setEnabled(true);
    EXPECT_EQ(defaults.value(VirtualCameraSettings::enabledKey), nlohmann::json(true));
    EXPECT_EQ(runner->requests.back(), VirtualCameraRequest::activate);
    runner->answer(Event {Event::Kind::needsApproval});
    settings.setEnabled(true);
    EXPECT_EQ(runner->requests.size(), 1U) << "no second request while one waits";
    runner->answer(Event {Event::Kind::completed});
    EXPECT_TRUE(settings.deliversFrames());

    installer->refresh();
    // The test makes no install call here. The inspection reports 6 / 1.1 while the switch is on,
    // and that alone starts the update, during which no frames are delivered.
    runner->answer(found(true, false, false, VirtualCameraVersion {"6", "1.1"}));
    EXPECT_EQ(installer->state().kind(), Kind::updating) << "a stale service is replaced by itself";
    EXPECT_FALSE(settings.deliversFrames());

    settings.remove();
    EXPECT_EQ(defaults.value(VirtualCameraSettings::enabledKey), nlohmann::json(false)) << "even while busy";
    EXPECT_GT(changes, 0);
}

// Covers installs that fail before a request is made and one that the runner itself fails. In
// each, the switch and its stored value must fall back to off while the installer's sentence stays
// for the user to read.
TEST(VirtualCameraSettings, ARefusedInstallTurnsTheSwitchBackOff)
{
    Event failed {Event::Kind::failed};
    failed.reason = "Unit file ostrel-camera.service does not exist.";
    struct Case {
        const char* label;
        std::filesystem::path application;
        bool bundled;
        std::optional<Event> answer; // the runner's answer to the activation, when one is asked
        std::string sentence;
    };
    const std::vector<Case> cases = {
        {"temporary folder", "/tmp/unpacked/OstrelMac", true, std::nullopt,
            "Move Ostrel out of the temporary folder, then try again."},
        {"not bundled", installed, false, std::nullopt, "This build of Ostrel does not include Ostrel Camera."},
        {"failed request", installed, true, failed,
            "Ostrel Camera could not be installed. Unit file ostrel-camera.service does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FakeUserDefaults defaults;
        auto runner = std::make_shared<ScriptedRunner>();
        auto installer = std::make_shared<VirtualCameraInstaller>(c.bundled, c.application,
            c.bundled ? std::optional(current) : std::nullopt, runner);
        VirtualCameraSettings settings(defaults, installer);
        settings.setEnabled(true);
        // The first two cases never ask the runner, so there is no callback to answer and answer()
        // would throw.
        if (c.answer)
            runner->answer(*c.answer);
        EXPECT_EQ(installer->state().text(), c.sentence);
        EXPECT_FALSE(settings.enabled()) << "nothing is sent, so the switch is off";
        EXPECT_EQ(defaults.value(VirtualCameraSettings::enabledKey), nlohmann::json(false));
        EXPECT_FALSE(settings.deliversFrames());
    }
}

} // namespace
} // namespace ostrel
