/*
 * Checks that the picture remembered for a source returns when it is applied, and that a running
 * recording or broadcast holds it back. The desk is handed the preview and reaches the shared
 * compositor through it. The studio revision tells an apply that changed the picture from one that
 * did not.
 */
#include "Live/FakeLiveFrameSink.hpp"
#include "Capture/FrameFitDesk.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Studio/FrameFitStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;
using Picture = CaptureChoice::Picture;

TEST(FrameFitDesk, AppliesTheRememberedPictureUnlessRecordingOrLive)
{
    FakeFileManager files;
    const auto home = TestHome::path();
    auto compositor = std::make_shared<Compositor>();
    DisplayPreview preview(compositor);
    FakeShareableContent content;
    FakeCaptureDevices devices;
    SourceBoard board(content, devices, files);

    // Nothing is remembered yet, so the default picture stays and the revision does not move.
    FrameFitDesk::apply(board, preview, home, files);
    EXPECT_EQ(compositor->framePicture(), FramePicture {});
    EXPECT_EQ(preview.studioRevision(), 0);

    const FramePicture fitted {FrameFit::fit, FillCrop::center, FillAspect::source};
    compositor->setFrame(fitted);
    EXPECT_EQ(FrameFitDesk::remember(board, preview, home, files), std::nullopt);
    // Resetting the compositor directly does not count as a revision; the apply below takes it
    // from 0 to 1.
    compositor->setFrame(FramePicture {});
    FrameFitDesk::apply(board, preview, home, files);
    EXPECT_EQ(compositor->framePicture(), fitted);
    EXPECT_EQ(preview.studioRevision(), 1);

    // Window 8 has no remembered picture, so an apply would now bring back the default. Without
    // this switch the blocked applies below would prove nothing.
    board.setPicture(Picture::window(8));
    for (const auto& [recording, publishing] : {std::pair {true, false}, std::pair {false, true}}) {
        if (recording)
            (void)compositor->claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264);
        else
            (void)compositor->stopRecording();
        if (publishing)
            (void)compositor->startPublishing(std::make_shared<FakeLiveFrameSink>());
        else
            compositor->stopPublishing();
        FrameFitDesk::apply(board, preview, home, files);
        EXPECT_EQ(compositor->framePicture(), fitted);
        EXPECT_FALSE(FrameFitDesk::allowsChange(recording, publishing));
    }
    // With both outputs ended the same apply takes effect, and a revision of 2 shows the blocked
    // ones were not counted.
    compositor->stopPublishing();
    FrameFitDesk::apply(board, preview, home, files);
    EXPECT_EQ(compositor->framePicture(), FramePicture {});
    EXPECT_EQ(preview.studioRevision(), 2);
}

} // namespace
} // namespace ostrel
