/*
 * Takes the second camera from a chosen id to an open session, and back, on a rig whose queued
 * work the tests advance by hand. Between a call to use and its result, step moves the work on a
 * little and settle lets it finish, which makes it possible to interrupt an opening at a chosen
 * point. Frames pass through the main queue to the compositor, where an epoch tells the current
 * session's frames from those of an earlier one. The last test checks the token rules on plain
 * numbers, without a rig.
 */
#include "Capture/SecondCameraFeed.hpp"

#include "Capture/SecondCameraPresetResume.hpp"
#include "Capture/SecondCameraTurn.hpp"

#include "CaptureFeedRig.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace ostrel {
namespace {

using testing::CaptureFeedRig;

// The device ids stay the same whatever the name, so a test can blank the desk camera's name and
// still open it by id.
void plugIn(CaptureFeedRig& rig, const std::string& deskName = "Desk Cam")
{
    rig.cameras.setCameras({{"usb-Desk_Cam-video-index0", deskName}, {"usb-Side_Cam-video-index0", "Side Cam"}});
}

// Shared ownership lets a test drop its feed while an opening is still under way.
std::shared_ptr<SecondCameraFeed> makeFeed(CaptureFeedRig& rig)
{
    return std::make_shared<SecondCameraFeed>(rig.services());
}

// A program camera frame in the compositor, so that retiring the second camera redraws a picture.
void presentProgramCamera(CaptureFeedRig& rig)
{
    const auto layout = PixelLayout::of(pixelFormatBGRA, 64, 48);
    const PixelBufferRef buffer = PixelBuffer::allocate(*layout, false);
    ASSERT_TRUE(rig.compositor->presentCamera(*buffer, "default", "Camera"));
}

TEST(SecondCameraFeed, ShowsTheChosenCameraAndClearsItWithoutAnId)
{
    CaptureFeedRig rig;
    plugIn(rig);
    presentProgramCamera(rig);
    const auto feed = makeFeed(rig);
    EXPECT_EQ(feed->cameraStatus(), "");
    bool done = false;
    feed->use("usb-Desk_Cam-video-index0", rig.compositor, rig.preview, [&done] { done = true; });
    rig.settle();
    EXPECT_TRUE(done);
    ASSERT_TRUE(feed->isRunning());
    EXPECT_EQ(feed->cameraStatus(), "Second camera · Desk Cam");

    const auto running = rig.cameras.lastFeed();
    ASSERT_TRUE(running->deliver(rig.clock.steadyNow()));
    // A delivered frame waits on the main queue; until it is drained, the compositor has no second
    // camera to report.
    rig.main.drain();
    EXPECT_EQ(rig.compositor->secondCameraDeviceID(), "usb-Desk_Cam-video-index0");
    EXPECT_EQ(rig.preview->frameCount(), 3);
    // Kept so that a late frame can be presented below under the epoch it belonged to.
    const std::uint64_t boundEpoch = rig.compositor->secondCameraEpoch();

    // Nothing is settled before the next checks, so the picture, the epoch and the status must all
    // change within this call.
    feed->use(std::nullopt, rig.compositor, rig.preview);
    EXPECT_FALSE(rig.compositor->hasSecondCameraFrame());
    EXPECT_EQ(rig.compositor->secondCameraEpoch(), boundEpoch + 1);
    EXPECT_EQ(feed->cameraStatus(), "");
    EXPECT_EQ(rig.preview->frameCount(), 4) << "the preview loses the second camera at once";

    // The old session is still stopping: its frames are refused by its sink and by the epoch.
    EXPECT_TRUE(running->deliver(rig.clock.steadyNow()));
    // The sink drops the late frame before any work for the main queue is made.
    EXPECT_EQ(rig.main.pending(), 0U);
    const auto layout = PixelLayout::of(pixelFormatBGRA, 64, 48);
    // Presenting directly goes around the sink and shows that the outdated epoch alone is enough
    // for a refusal.
    EXPECT_FALSE(rig.compositor->presentSecondCamera(*PixelBuffer::allocate(*layout, false), boundEpoch,
        "usb-Desk_Cam-video-index0", "Desk Cam"));
    rig.settle();
    EXPECT_TRUE(running->isStopped());
    EXPECT_FALSE(feed->isRunning());
}

TEST(SecondCameraFeed, QuickSuccessiveUsesOpenOnlyTheLastCamera)
{
    // The steps set how far the first opening gets before the second use. With 0, the desk camera
    // is never opened; with 1 or 2 it is, and the side camera follows.
    for (const int stepsBeforeSecondUse : {0, 1, 2}) {
        SCOPED_TRACE(stepsBeforeSecondUse);
        CaptureFeedRig rig;
        plugIn(rig);
        const auto feed = makeFeed(rig);
        int done = 0;
        feed->use("usb-Desk_Cam-video-index0", rig.compositor, rig.preview, [&done] { ++done; });
        for (int step = 0; step < stepsBeforeSecondUse; ++step)
            rig.step();
        feed->use("usb-Side_Cam-video-index0", rig.compositor, rig.preview, [&done] { ++done; });
        rig.settle();
        // The replaced use reports completion too, so a caller waiting on it isn't left hanging.
        EXPECT_EQ(done, 2);
        EXPECT_EQ(feed->cameraStatus(), "Second camera · Side Cam");
        EXPECT_EQ(rig.cameras.openedIDs().back(), "usb-Side_Cam-video-index0");
        // The desk camera is opened only when its open was already under way.
        EXPECT_EQ(rig.cameras.openedIDs().size(), stepsBeforeSecondUse == 0 ? 1U : 2U);
        EXPECT_TRUE(rig.cameras.lastFeed()->isStarted());
    }
}

TEST(SecondCameraFeed, NamesWhyTheCameraDidNotOpen)
{
    // Two causes share one message: access refused beforehand and access refused by the device
    // node on opening. A busy device and an unplugged one have their own.
    const struct {
        const char* label;
        std::string cameraID;
        bool denied;
        std::optional<CameraCaptureFailure> failure;
        std::string status;
    } cases[] = {
        {"not connected", "usb-Gone-video-index0", false, std::nullopt, "That camera is unplugged."},
        {"camera access refused", "usb-Desk_Cam-video-index0", true, std::nullopt, "Camera is off for OstrelMac."},
        {"the node refuses this user", "usb-Desk_Cam-video-index0", false, CameraCaptureFailure::accessDenied,
            "Camera is off for OstrelMac."},
        {"another program holds it", "usb-Desk_Cam-video-index0", false, CameraCaptureFailure::deviceBusy,
            "No camera is available."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CaptureFeedRig rig;
        plugIn(rig);
        rig.deny(c.denied, false);
        rig.cameras.setOpenFailure("usb-Desk_Cam-video-index0", c.failure);
        const auto feed = makeFeed(rig);
        feed->use(c.cameraID, rig.compositor, rig.preview);
        rig.settle();
        EXPECT_EQ(feed->cameraStatus(), c.status);
        EXPECT_FALSE(feed->isRunning());
        // A failed opening must not stay pending, so both states are checked.
        EXPECT_FALSE(feed->isStarting());
    }
}

TEST(SecondCameraFeed, ABlankDeviceNameIsLabelledSecondCamera)
{
    CaptureFeedRig rig;
    // The name holds nothing but white space, so the fallback label takes its place and the status
    // reads "Second camera" twice, once as prefix and once as name.
    plugIn(rig, " \t");
    const auto feed = makeFeed(rig);
    feed->use("usb-Desk_Cam-video-index0", rig.compositor, rig.preview);
    rig.settle();
    ASSERT_TRUE(rig.cameras.lastFeed()->deliver(rig.clock.steadyNow()));
    rig.main.drain();
    EXPECT_EQ(feed->cameraStatus(), "Second camera · Second camera");
}

TEST(SecondCameraFeed, AFeedThatIsGoneStopsWhatItOpened)
{
    CaptureFeedRig rig;
    plugIn(rig);
    auto feed = makeFeed(rig);
    feed->use("usb-Desk_Cam-video-index0", rig.compositor, rig.preview);
    rig.step();
    // One step has begun the work, and the feed is dropped before the rest of it runs.
    feed.reset();
    rig.settle();
    // The camera may not have been opened at all, which is fine; if it was started, it must have
    // been stopped as well.
    if (const auto camera = rig.cameras.lastFeed()) {
        EXPECT_FALSE(camera->isStarted() && !camera->isStopped());
    }
}

TEST(SecondCameraRules, OnlyTheCurrentTokenWithAnIdOpensAndAPresetKeepsAMovedChoice)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    EXPECT_TRUE(SecondCameraTurn::mayOpen(3, 3, "usb-Cam"));
    EXPECT_FALSE(SecondCameraTurn::mayOpen(2, 3, "usb-Cam"));
    EXPECT_FALSE(SecondCameraTurn::mayOpen(3, 3, ""));
    // Unsigned addition wraps, so largest + 1 is 0 and equals the current token.
    EXPECT_TRUE(SecondCameraTurn::mayOpen(largest + 1, 0, "usb-Cam")) << "a wrapped token still compares";
    EXPECT_TRUE(SecondCameraPresetResume::keepsCapturedChoice(7, 7));
    EXPECT_FALSE(SecondCameraPresetResume::keepsCapturedChoice(7, 8));
}

} // namespace
} // namespace ostrel
