/*
 * Checks that CameraMirrorDesk reads the mirror flag stored for the display on the board and
 * passes it on to the compositor, moving the preview's revision only when the value differs. The
 * test applies the same desk repeatedly and changes the stored flag or the picked display in
 * between, so each revision count depends on the steps before it.
 */
#include "Capture/CameraMirrorDesk.hpp"

#include "Capture/DisplayPreview.hpp"
#include "Capture/SourceBoard.hpp"
#include "Composite/Compositor.hpp"
#include "Platform/CaptureDevices/FakeCaptureDevices.hpp"
#include "Platform/Displays/FakeMainDisplay.hpp"
#include "Platform/ShareableContent/FakeShareableContent.hpp"
#include "Studio/CameraMirrorStore.hpp"
#include "Support/FakeFileManager.hpp"

#include "TestHome.hpp"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::TestHome;
using Picture = CaptureChoice::Picture;

TEST(CameraMirrorDesk, HandsTheStoredFlagToTheCompositorOnlyWhenItChanges)
{
    FakeFileManager files;
    FakeMainDisplay main(5);
    auto compositor = std::make_shared<Compositor>();
    DisplayPreview preview(compositor);
    FakeShareableContent content;
    FakeCaptureDevices devices;
    SourceBoard board(content, devices, files);
    board.setDisplays({{.displayID = 5, .stableKey = "A"}, {.displayID = 6, .stableKey = "B"}});

    CameraMirrorDesk::apply(board, preview, TestHome::path(), main, files);
    // Nothing is stored yet and the compositor starts unmirrored, so the flag already matches and
    // the revision stays at 0.
    EXPECT_FALSE(compositor->isCameraMirrored());
    EXPECT_EQ(preview.studioRevision(), 0);

    // The flag is saved for display 5 only, the main one; an empty result means that the save
    // succeeded.
    ASSERT_EQ(CameraMirrorStore::save(true, 5, TestHome::path(), files), std::nullopt);
    (void)compositor->claimEmptyRecording(testing::TestHome::path() / "take.mp4", RecordCodec::h264); // the mirror follows even while recording
    CameraMirrorDesk::apply(board, preview, TestHome::path(), main, files);
    EXPECT_TRUE(compositor->isCameraMirrored());
    EXPECT_EQ(preview.studioRevision(), 1);
    // Applying an unchanged flag must cost nothing, so the revision stays at 1.
    CameraMirrorDesk::apply(board, preview, TestHome::path(), main, files);
    EXPECT_EQ(preview.studioRevision(), 1);

    board.setPicture(Picture::display(6));
    CameraMirrorDesk::apply(board, preview, TestHome::path(), main, files);
    // Display 6 has no stored flag of its own and does not inherit the one of display 5, so the
    // mirror goes off and this counts as a change.
    EXPECT_FALSE(compositor->isCameraMirrored());
    EXPECT_EQ(preview.studioRevision(), 2);
}

} // namespace
} // namespace ostrel
