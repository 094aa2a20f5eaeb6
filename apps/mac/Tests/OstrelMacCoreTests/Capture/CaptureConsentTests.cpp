/*
 * Checks how CaptureConsent turns the machine's access states into an authorization status and
 * what that status permits. A capture starts only when authorized and prompts only when undecided,
 * and prepare() reads the state of the one medium it is asked for.
 */
#include "Capture/CaptureConsent.hpp"

#include "Platform/Permissions/FakePermissions.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(CaptureConsent, MapsWhatTheMachineAllowsAndStartsOnlyWhenAuthorized)
{
    const struct {
        const char* label;
        AccessState state;
        AuthorizationStatus status;
    } cases[] = {
        {"granted", AccessState::granted, AuthorizationStatus::authorized},
        {"refused", AccessState::denied, AuthorizationStatus::denied},
        {"undecided", AccessState::notDetermined, AuthorizationStatus::notDetermined},
        {"no such device on this machine", AccessState::unsupported, AuthorizationStatus::authorized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CaptureConsent::status(c.state), c.status);
    }
    EXPECT_TRUE(CaptureConsent::mayStart(AuthorizationStatus::authorized));
    // No access state in the table maps to restricted, so its handling is checked here directly:
    // it blocks the start like a refusal and asks nothing.
    for (const AuthorizationStatus refused :
        {AuthorizationStatus::restricted, AuthorizationStatus::denied, AuthorizationStatus::notDetermined}) {
        EXPECT_FALSE(CaptureConsent::mayStart(refused));
        EXPECT_EQ(CaptureConsent::needsPrompt(refused), refused == AuthorizationStatus::notDetermined);
    }
    EXPECT_FALSE(CaptureConsent::needsPrompt(AuthorizationStatus::authorized));
    // Either flag alone is enough to make the result unwanted.
    EXPECT_TRUE(CaptureConsent::stillWanted(false, false));
    EXPECT_FALSE(CaptureConsent::stillWanted(true, false));
    EXPECT_FALSE(CaptureConsent::stillWanted(false, true));
}

TEST(CaptureConsent, PrepareReadsTheCameraAndTheMicrophoneApart)
{
    FakePermissions permissions;
    AccessStates states;
    // The two states differ on purpose, so reading the wrong medium would give the other answer.
    states.camera = AccessState::denied;
    states.microphone = AccessState::granted;
    permissions.setStates(states);
    EXPECT_EQ(CaptureConsent::prepare(CaptureMedia::video, permissions), AuthorizationStatus::denied);
    EXPECT_EQ(CaptureConsent::prepare(CaptureMedia::audio, permissions), AuthorizationStatus::authorized);
}

} // namespace
} // namespace ostrel
