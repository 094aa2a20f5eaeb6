/*
 * Checks the provider, which publishes the camera through the host and passes client disconnects
 * on to the sink. A refused publication must surface as an exception and leave no camera behind,
 * and only the admitted client's departure may clear the sink.
 */
#include "OstrelCamera/CameraProvider.hpp"

#include "CameraTestRig.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::CameraRig;
using testing::sinkFrame;
using testing::studioClient;

TEST(CameraProvider, APlatformRefusalFailsConfigurationAndLeavesNoCamera)
{
    FakeCameraHost host;
    FakeClock clock;
    host.refuseDevice("The camera could not be published.");
    CameraProvider provider(host, clock);
    EXPECT_THROW(
        {
            try {
                provider.configure();
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "The camera could not be published.");
                // Rethrown so that the outer EXPECT_THROW still sees it once the text has been
                // checked.
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(provider.camera(), nullptr);
}

TEST(CameraProvider, OnlyTheAdmittedClientsDisconnectClearsTheSink)
{
    CameraRig rig;
    rig.admit(studioClient(1));
    rig.startReader(1);
    rig.host.fireTimer();
    SinkSample frame = sinkFrame(1);
    const PixelBufferRef pixels = frame.sample->pixels;
    rig.deliver(std::move(frame));

    // This client was never admitted, so both the stored frame and the sink's client must survive.
    rig.provider.disconnect(CameraClient{7, std::nullopt});
    rig.host.fireTimer();
    EXPECT_EQ(rig.lastSent(), pixels);
    EXPECT_EQ(rig.sink().client(), studioClient(1));

    rig.provider.disconnect(studioClient(1));
    rig.host.fireTimer();
    // No time has passed, so the idle picture comes from the disconnect and not from the frame's
    // age.
    EXPECT_EQ(rig.lastSent(), rig.device().idlePicture());
    EXPECT_FALSE(rig.sink().client());
}

TEST(CameraProvider, NamesItselfWithTheCamerasNameAndMaker)
{
    CameraRig rig;
    EXPECT_EQ(rig.provider.providerProperties(), (ProviderProperties{"Ostrel Camera", "Corvane LLC"}));
    // Compared by address: the host refers to this very provider.
    EXPECT_EQ(rig.host.provider(), &rig.provider);
}

} // namespace
} // namespace ostrel
