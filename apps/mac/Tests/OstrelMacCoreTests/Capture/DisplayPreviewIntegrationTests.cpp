// The screen feed end to end on the Xvfb and PulseAudio of the test services: the X11 listing
// and capture, the sink's own draw queue and the compositor. A window painted here shows in the
// preview picture until its application is hidden, and a tone played into the null sink shows as
// the system-audio level.
#include "Capture/DisplayPreview.hpp"

#include "Platform/Displays/MainDisplay.hpp"
#include "Platform/Permissions/FakePermissions.hpp"
#include "Platform/ScreenCapture/XcbScreenCapture.hpp"
#include "Platform/ShareableContent/XcbShareableContent.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/Clock.hpp"
#include "Support/FakeMainExecutor.hpp"
#include "Support/FakeMainTimer.hpp"
#include "TestHome.hpp"
#include "TestTone.hpp"
#include "Wait.hpp"
#include "XPainter.hpp"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <functional>
#include <thread>

#include <unistd.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

std::uint32_t colourAt(const Compositor::PreviewImage& image, int x, int y)
{
    const std::uint8_t* pixel = image.bgra.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return (std::uint32_t {pixel[2]} << 16) | (std::uint32_t {pixel[1]} << 8) | pixel[0];
}

struct LiveStudio {
    XcbScreenCapture capture;
    XcbShareableContent content;
    FakePermissions permissions;
    FakeMainExecutor main;
    FakeMainTimer timer;
    std::shared_ptr<Compositor> compositor = std::make_shared<Compositor>();
    std::shared_ptr<DisplayPreview> preview;

    LiveStudio()
    {
        permissions.setStates({AccessState::granted});
        preview = std::make_shared<DisplayPreview>(compositor,
            DisplayPreview::Services {capture, content, MainDisplay::standard(), permissions, main, timer,
                Clock::system(), {}, {}});
    }

    // Runs the main thread until `done` holds, at most 8 s.
    bool runUntil(const std::function<bool()>& done) { return testing::until(done, 8s, &main); }

    // The first picture of a size the preview shows for which `holds` holds; a still screen sends
    // one picture and no more, so a picture is waited for by what it shows.
    std::shared_ptr<const Compositor::PreviewImage> pictureWhere(
        const std::function<bool(const Compositor::PreviewImage&)>& holds)
    {
        std::shared_ptr<const Compositor::PreviewImage> shown;
        runUntil([&] {
            shown = preview->image();
            return shown && shown->width == 960 && holds(*shown);
        });
        return shown;
    }
};

TEST(DisplayPreviewIntegration, HidingAnApplicationTakesItsWindowOutOfThePicture)
{
    testing::XPainter painter;
    ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test-services";
    painter.window({.x = 200, .y = 200, .width = 800, .height = 600, .colour = 0x0000FF});
    // It carries this process's id, as the studio's own windows and an application's would.
    const xcb_window_t pattern = painter.window({.x = 400, .y = 300, .width = 400, .height = 300, .colour = 0xFF0000,
        .processID = ::getpid(), .appClass = "Patterned"});
    painter.window({.x = 100, .y = 100, .width = 100, .height = 80, .parent = pattern, .colour = 0x00FF00});

    LiveStudio studio;
    CaptureChoice choice;
    choice.hidesSelf = false;
    studio.preview->use(choice);
    ASSERT_TRUE(studio.preview->isCapturing()) << studio.preview->status();

    auto shown = studio.pictureWhere([](const auto& image) { return colourAt(image, 275, 220) == 0x00FF00u; });
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 960);
    EXPECT_EQ(colourAt(*shown, 275, 220), 0x00FF00u);
    EXPECT_EQ(colourAt(*shown, 350, 250), 0xFF0000u);
    EXPECT_EQ(studio.preview->frameWidth(), 960);

    choice.hiddenAppNames = {"patterned"};
    studio.preview->use(choice);
    auto hidden = studio.pictureWhere([](const auto& image) { return colourAt(image, 275, 220) != 0x00FF00u; });
    ASSERT_TRUE(hidden);
    EXPECT_EQ(colourAt(*hidden, 275, 220), 0x0000FFu) << "what lies beneath shows";
    EXPECT_EQ(colourAt(*hidden, 350, 250), 0x0000FFu);
    studio.preview->stop();
}

TEST(DisplayPreviewIntegration, ATonePlayedIntoTheSoundServerShowsAsSystemAudio)
{
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = testing::writeTone(tone, /*sampleRate=*/48000, /*channels=*/2, /*seconds=*/3);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;

    LiveStudio studio;
    CaptureChoice choice;
    choice.systemAudio = true;
    studio.preview->use(choice);
    ASSERT_TRUE(studio.preview->isCapturing()) << studio.preview->status();
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · waiting");
    const auto player = testing::playSound(tone);
    EXPECT_TRUE(studio.runUntil([&] { return studio.compositor->systemAudioLevel().peak > 0.3F; }));
    EXPECT_TRUE(studio.runUntil([&] { return studio.preview->audioStatus().rfind("System audio · peak 0.", 0) == 0
                                          && studio.preview->audioStatus() != "System audio · peak 0.00"; }))
        << studio.preview->audioStatus();
    studio.preview->stop();
}

} // namespace
} // namespace ostrel
