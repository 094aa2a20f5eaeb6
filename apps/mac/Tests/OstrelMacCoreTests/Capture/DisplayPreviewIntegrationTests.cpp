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

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include <unistd.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

class Painter {
public:
    Painter()
    {
        // The test server now and then drops a connection during its setup.
        for (int attempt = 0; attempt < 3 && m_root == XCB_NONE; ++attempt) {
            if (m_connection)
                xcb_disconnect(m_connection);
            m_connection = xcb_connect(nullptr, nullptr);
            if (!xcb_connection_has_error(m_connection))
                m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        }
    }
    ~Painter() { xcb_disconnect(m_connection); }
    [[nodiscard]] bool usable() const { return m_root != XCB_NONE; }

    // A solid window; with an application class it carries this process's id, as the studio's
    // own windows and an application's would.
    xcb_window_t window(xcb_window_t parent, std::int16_t x, std::int16_t y, std::uint16_t width, std::uint16_t height,
        std::uint32_t colour, const std::string& appClass = {})
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {colour};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent == XCB_NONE ? m_root : parent, x, y, width,
            height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, values);
        if (!appClass.empty()) {
            const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                1, &pid);
            const std::string wmClass = appClass + '\0' + appClass + '\0';
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
        }
        xcb_map_window(m_connection, window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return window;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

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
    template<typename Done>
    bool runUntil(Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + 8s;
        while (std::chrono::steady_clock::now() < deadline) {
            main.drain();
            if (done())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // The picture after `more` further frames.
    std::shared_ptr<const Compositor::PreviewImage> pictureAfter(std::int64_t more)
    {
        const std::int64_t target = preview->frameCount() + more;
        if (!runUntil([&] { return preview->frameCount() >= target; }))
            return nullptr;
        return preview->image();
    }
};

TEST(DisplayPreviewIntegration, HidingAnApplicationTakesItsWindowOutOfThePicture)
{
    Painter painter;
    ASSERT_TRUE(painter.usable()) << "needs the X server of scripts/test-services";
    painter.window(XCB_NONE, 200, 200, 800, 600, 0x0000FF);
    const xcb_window_t pattern = painter.window(XCB_NONE, 400, 300, 400, 300, 0xFF0000, "Patterned");
    painter.window(pattern, 100, 100, 100, 80, 0x00FF00);

    LiveStudio studio;
    CaptureChoice choice;
    choice.hidesSelf = false;
    studio.preview->use(choice);
    ASSERT_TRUE(studio.preview->isCapturing()) << studio.preview->status();

    auto shown = studio.pictureAfter(2);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->width, 960);
    EXPECT_EQ(colourAt(*shown, 275, 220), 0x00FF00u);
    EXPECT_EQ(colourAt(*shown, 350, 250), 0xFF0000u);
    EXPECT_EQ(studio.preview->frameWidth(), 960);

    choice.hiddenAppNames = {"patterned"};
    studio.preview->use(choice);
    auto hidden = studio.pictureAfter(3);
    ASSERT_TRUE(hidden);
    EXPECT_EQ(colourAt(*hidden, 275, 220), 0x0000FFu) << "what lies beneath shows";
    EXPECT_EQ(colourAt(*hidden, 350, 250), 0x0000FFu);
    studio.preview->stop();
}

TEST(DisplayPreviewIntegration, ATonePlayedIntoTheSoundServerShowsAsSystemAudio)
{
    const std::filesystem::path tone = testing::TestHome::path() / "tone.wav";
    const ProcessResult made = runProcess({.program = "/usr/bin/ffmpeg",
                                              .arguments = {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                  "aevalsrc=0.5*sin(2*PI*440*t)|0.5*sin(2*PI*440*t):s=48000:d=3",
                                                  "-c:a", "pcm_s16le", tone.string()}},
        30s);
    ASSERT_EQ(made.exit, (ProcessExit {0, false})) << made.error;

    LiveStudio studio;
    CaptureChoice choice;
    choice.systemAudio = true;
    studio.preview->use(choice);
    ASSERT_TRUE(studio.preview->isCapturing()) << studio.preview->status();
    EXPECT_EQ(studio.preview->audioStatus(), "System audio · waiting");
    const auto player = ChildProcess::launch({.program = "/usr/bin/paplay", .arguments = {"--device=ostrel_null", tone.string()}});
    EXPECT_TRUE(studio.runUntil([&] { return studio.compositor->systemAudioLevel().peak > 0.3F; }));
    EXPECT_TRUE(studio.runUntil([&] { return studio.preview->audioStatus().rfind("System audio · peak 0.", 0) == 0
                                          && studio.preview->audioStatus() != "System audio · peak 0.00"; }))
        << studio.preview->audioStatus();
    studio.preview->stop();
}

} // namespace
} // namespace ostrel
